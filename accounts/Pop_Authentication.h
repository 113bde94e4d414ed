// The identity popup: name and ID number, submitted to the real-name service, its pending
// answer polled every half second; and the quick confirmation of an identity kept in the user
// record, masked.
#pragma once

#include <functional>
#include <string>

#include "accounts/Authentication.h"
#include "facade/OverlayPopups.h"
#include "platform/engine/object.h"
#include "platform/engine/registry.h"
#include "platform/engine/routine.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/selectable.h"

namespace K_SDK::RealName {

class Pop_Authentication : public AuthenticationPopBase {
    ENGINE_TYPE(Pop_Authentication, AuthenticationPopBase)
  public:
    static constexpr const char* kResource = "Prefab/Pop_Authentication";
    static constexpr int kMaxQueries = 10;
    static constexpr float kQueryInterval = 0.5f;
    static void Describe(engine::ClassBuilder<Pop_Authentication>& c);

    static void IfNeedOpen(std::function<void()> closeAction, bool showQuickService);
    static bool CheckAuthenticationIsLegal(const std::string& name, const std::string& idnumber,
                                           const std::string& pi, std::string& illegalMsg);
    static bool CheckChinaIDCardNumberFormat(const std::string& idCardNumber);
    static Pop_Authentication* instance();

    void OnOpen(std::function<void()> closeAction);
    void Closed();
    void OnBtn_IDcheckClick();
    void OnResponse(const Korvane::Authentication::ResponseData& data);
    void OnBtn_TestAdult();
    void OnBtn_TestMinor();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    engine::Ref<engine::Button> Btn_IDcheck;
    engine::Ref<engine::InputField> Inpt_Name;
    engine::Ref<engine::InputField> Inpt_IDnumber;
    std::vector<engine::Ref<engine::Text>> texts;
    std::string name;
    std::string idNumber;
    int requestCount = 0;

    // The developer buttons' identities, made with the checksum rule: an adult born
    // 1990-01-01 and a minor born 2015-06-01, both of Beijing's Chaoyang district.
    static std::string TestAdultIdNumber();
    static std::string TestMinorIdNumber();

  private:
    engine::Routine QueryLater();
    std::function<void()> closeAction_;
    bool closed_ = false;
};

class Pop_AlreadyRegister : public AuthenticationPopBase {
    ENGINE_TYPE(Pop_AlreadyRegister, AuthenticationPopBase)
  public:
    static constexpr const char* kResource = "Prefab/Pop_AlreadyRegister";
    static void Describe(engine::ClassBuilder<Pop_AlreadyRegister>& c);
    static Pop_AlreadyRegister* Open(std::function<void()> closeAction);
    static std::string GetxxxString(const std::string& input, int startIndex);

    void OnOpen(std::function<void()> closeAction);
    void OnBtn_KnowClick();
    void OnBtn_Cancel();
    void Start() override;

    engine::Ref<engine::Text> cardID;
    std::vector<engine::Ref<engine::Text>> texts;

  private:
    std::function<void()> closeAction_;
};

}  // namespace K_SDK::RealName
