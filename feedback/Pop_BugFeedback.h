// The bug-report popup on the service overlay: a contact (e-mail address or QQ number) and a
// description, sent through FeedBack with a toast for the outcome. Nothing in this game opens
// it; OpenBugFeedback is the entry point a game calls.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/registry.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui/selectable.h"
#include "platform/engine/ui/ui_types.h"

namespace K_SDK {

// Registers the popup's type, for its template; once per process.
void RegisterFeedbackTypes();

class Pop_BugFeedback : public engine::Component {
    ENGINE_TYPE(Pop_BugFeedback, engine::Component)
  public:
    static constexpr const char* kResource = "Prefab/Pop_BugFeedback";
    static constexpr const char* EMAIL_PATTERN =
        R"(^[a-zA-Z0-9_+&*-]+(?:\.[a-zA-Z0-9_+&*-]+)*@(?:[a-zA-Z0-9-]+\.)+[a-zA-Z]{2,7}$)";
    static void Describe(engine::ClassBuilder<Pop_BugFeedback>& c);

    static void OpenBugFeedback();
    void Start() override;
    void Btn_Send();
    void Btn_Close();
    // Whole-string checks of the contact; digits are the ASCII ones only.
    static bool IsEmail(const std::string& text);
    static bool IsQQ(const std::string& text);

    engine::Ref<engine::Transform> m_PopOpenTweenNode;
    std::vector<engine::Ref<engine::Text>> texts;
    engine::Ref<engine::Text> m_btnText;
    engine::Ref<engine::Text> m_TitleText;
    engine::Ref<engine::Text> m_NamePlaceholder;
    engine::Ref<engine::Text> m_BodyPlaceholder;
    engine::Ref<engine::InputField> m_input1;
    engine::Ref<engine::InputField> m_input2;
    bool isSending = false;

  private:
    engine::Routine WaitFont();
};

}  // namespace K_SDK
