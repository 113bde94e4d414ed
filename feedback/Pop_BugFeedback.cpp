/*
 * Shows the bug-report popup and turns its two inputs into one FeedBack report. Start fills in the
 * labels, plays the opening animation and launches a routine that waits for the SDK's font.
 * Sending checks the contact first and the description second, then hands both over and closes the
 * popup at once. The outcome therefore arrives through a callback that must not touch the popup.
 */
#include "feedback/Pop_BugFeedback.h"

#include <mutex>
#include <regex>

#include "core/channel_id.h"
#include "core/log.h"
#include "core/tools.h"
#include "facade/Authentication_Flow.h"
#include "facade/KSDK.h"
#include "feedback/FeedBack.h"
#include "platform/engine/application.h"
#include "platform/engine/ease.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/engine/template.h"
#include "platform/engine/tween.h"

namespace K_SDK {

namespace {

// The two English-store channels show every text in English.
bool EnglishStore() {
    const ChannelID ch = Tools::Channel();
    return ch == ChannelID::GooglePlay || ch == ChannelID::IOS_EN;
}

bool SystemChinese() {
    const engine::SystemLanguage l = engine::Application::systemLanguage();
    return l == engine::SystemLanguage::ChineseSimplified ||
           l == engine::SystemLanguage::ChineseTraditional;
}

void SetText(const engine::Ref<engine::Text>& t, const char* text) {
    if (t) t->set_text(text);
}

// libstdc++ matches by recursion, so a very long text could exhaust the stack; no address is
// longer than 254 characters anyway.
constexpr std::size_t kMaxContact = 254;

}  // namespace

void RegisterFeedbackTypes() {
    static std::once_flag once;
    std::call_once(once, [] { engine::TypeRegistry::Get().Register<Pop_BugFeedback>(); });
}

void Pop_BugFeedback::Describe(engine::ClassBuilder<Pop_BugFeedback>& c) {
    c.field("m_PopOpenTweenNode", &Pop_BugFeedback::m_PopOpenTweenNode)
        .field("texts", &Pop_BugFeedback::texts)
        .field("m_btnText", &Pop_BugFeedback::m_btnText)
        .field("m_TitleText", &Pop_BugFeedback::m_TitleText)
        .field("m_NamePlaceholder", &Pop_BugFeedback::m_NamePlaceholder)
        .field("m_BodyPlaceholder", &Pop_BugFeedback::m_BodyPlaceholder)
        .field("m_input1", &Pop_BugFeedback::m_input1)
        .field("m_input2", &Pop_BugFeedback::m_input2)
        .handler("Btn_Send", &Pop_BugFeedback::Btn_Send)
        .handler("Btn_Close", &Pop_BugFeedback::Btn_Close);
}

void Pop_BugFeedback::OpenBugFeedback() {
    auto tpl = engine::Resources::Load<engine::ObjectTemplate>(kResource);
    // A failed load and a failed instantiation both leave o null, so one check covers them.
    engine::SceneObject* o = tpl ? engine::Instantiate(tpl) : nullptr;
    if (!o) {
        Log::e(std::string("overlay: no resource ") + kResource);
        return;
    }
    Authentication_Flow::AddChild(o->transform(), true);
}

void Pop_BugFeedback::Start() {
    SetText(m_btnText, SystemChinese() ? "提交" : "Submit");
    // Runs after the system-language choice above and overrides it: a Chinese device on one of
    // these channels still reads "Submit". On other channels the title and placeholders keep the
    // template's texts.
    if (EnglishStore()) {
        SetText(m_btnText, "Submit");
        SetText(m_TitleText, "BugFeedback");
        SetText(m_NamePlaceholder, "Your email");
        SetText(m_BodyPlaceholder, "Problem description");
    }
    engine::Transform* node = m_PopOpenTweenNode ? m_PopOpenTweenNode.get() : transform();
    // The template's own scale must be read before the node shrinks to a tenth, because it is the
    // value the tween grows back to. OutBack overshoots it slightly before settling.
    const engine::Vector3 target = node->localScale();
    node->set_localScale(engine::Vector3::One() * 0.1f);
    engine::tween::Scale(node, target, 0.5f)
        ->SetDelay(0.06f)
        ->SetEase(engine::Ease::OutBack)
        ->OnComplete([] { engine::LogInfo("Pop Rate anim"); });
    engine::StartRoutine(this, WaitFont());
}

engine::Routine Pop_BugFeedback::WaitFont() {
    // Both the SDK instance and its font may still be absent when the popup starts. The line after
    // the wait uses the instance unchecked, relying on this condition having just held.
    co_await engine::WaitUntil([] {
        KSDK* sdk = KSDK::Instance();
        return sdk && sdk->font();
    });
    const auto font = KSDK::Instance()->font();
    for (const auto& ref : texts) {
        engine::Text* t = ref.get();
        if (!t) continue;
        // The font goes in before the text is enabled, so a text that the template keeps disabled
        // first appears in the right one.
        t->font = font;
        t->set_enabled(true);
    }
}

// regex_match needs the whole text to match, so `$` never stops short of a trailing newline;
// the digits are spelled [0-9] so that no locale widens them.
bool Pop_BugFeedback::IsEmail(const std::string& text) {
    static const std::regex pattern(EMAIL_PATTERN, std::regex::ECMAScript);
    // The length test stands first so that an over-long text never reaches the recursive matcher.
    // The pattern wants a dotted domain ending in two to seven letters.
    return text.size() <= kMaxContact && std::regex_match(text, pattern);
}

bool Pop_BugFeedback::IsQQ(const std::string& text) {
    // Five to fifteen digits: 12345 passes, 1234 is too short and a sixteen-digit number is too
    // long.
    static const std::regex pattern("^[0-9]{5,15}$", std::regex::ECMAScript);
    return text.size() <= kMaxContact && std::regex_match(text, pattern);
}

void Pop_BugFeedback::Btn_Send() {
    if (isSending) return;
    const bool english = EnglishStore();
    const std::string contact = m_input1 ? m_input1->text() : std::string();
    const bool email = IsEmail(contact);
    // No text can pass both checks, since an address needs an "@" and a number allows digits only.
    // The result of the e-mail check can therefore also choose the prefix below.
    if (!email && !IsQQ(contact)) {
        Authentication_Flow::ShowMsg(english ? "Email Error" : "联系方式输入错误");
        return;
    }
    const std::string description = m_input2 ? m_input2->text() : std::string();
    if (description.empty()) {
        Authentication_Flow::ShowMsg("反馈内容不能为空");
        return;
    }
    // Raised only after both checks pass, so a rejected input can be corrected and sent from the
    // same popup.
    isSending = true;
    // The contact 12345 goes out as "QQ:12345". The callback captures just the language flag, by
    // value, because the popup is closed below and the answer may come after it is gone.
    FeedBack::Send((email ? "Email:" : "QQ:") + contact, description, [english](bool suc) {
        if (english)
            Authentication_Flow::ShowMsg(suc ? "send successfully" : "send fail");
        else
            Authentication_Flow::ShowMsg(suc ? "反馈发送成功" : "反馈发送失败");
    });
    Authentication_Flow::ShowMsg(english ? "sending" : "反馈发送中");
    Btn_Close();
}

void Pop_BugFeedback::Btn_Close() {
    Authentication_Flow::RemoveChild(transform());
}

}  // namespace K_SDK
