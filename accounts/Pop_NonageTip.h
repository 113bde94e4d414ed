// The minors' play-time rule: under 18, or with no stored ID number, play is allowed only in
// the 20:00 hour of Fridays, weekends and public holidays, and not on working days the public
// calendar moves onto a weekend. Times are the server clock at UTC+8. Outside the hour the
// blocking popup opens; its only button ends the program.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "accounts/IdCardRules.h"
#include "facade/OverlayPopups.h"
#include "platform/engine/object.h"
#include "platform/engine/registry.h"
#include "platform/engine/ui/graphic.h"

namespace K_SDK::RealName {

class Pop_NonageTip : public AuthenticationPopBase {
    ENGINE_TYPE(Pop_NonageTip, AuthenticationPopBase)
  public:
    static constexpr const char* kResource = "Prefab/Pop_NonageTip";
    static constexpr int kAllowedHour = 20;
    static void Describe(engine::ClassBuilder<Pop_NonageTip>& c);

    static void IfNeedOpen(std::function<void()> closeAction);
    static void IsNotNonageTimeOpen(std::function<void()> closeAction);
    static int CalculateAge(const std::string& idNumber);
    static void Open(std::function<void()> closeAction);
    static Pop_NonageTip* instance();
    // The rule's decision on a calendar reply for a moment in the allowed hour.
    static bool IsPlayDay(const std::string& calendarText, const RuleTime& t);

    void OnOpen(std::function<void()> closeAction);
    void Closed();
    void OnBtn_KnowClick();
    void Start() override;

    std::vector<engine::Ref<engine::Text>> texts;

  private:
    std::function<void()> closeAction_;
};

// Repeats the gate when the app comes back from the background, and when the allowed hour of
// an admitted minor ends.
class NonageChecker : public engine::Component {
    ENGINE_TYPE(NonageChecker, engine::Component)
  public:
    static void Describe(engine::ClassBuilder<NonageChecker>&) {}
    static NonageChecker* instance();
    static void Ensure();
    // Runs the gate again once the server clock reaches this moment (0: nothing waits).
    static void RecheckAt(std::int64_t unixSeconds);

    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool pause) override;

  private:
    std::int64_t recheckAt_ = 0;
};

class Pop_AgeTip : public AuthenticationPopBase {
    ENGINE_TYPE(Pop_AgeTip, AuthenticationPopBase)
  public:
    static constexpr const char* kResource = "Prefab/Pop_AgeTip";
    static void Describe(engine::ClassBuilder<Pop_AgeTip>& c);
    static void Open(const std::string& str);
    void Closed();
    void Start() override;
    engine::Ref<engine::Text> m_Text;
    std::vector<engine::Ref<engine::Text>> texts;
};

}  // namespace K_SDK::RealName
