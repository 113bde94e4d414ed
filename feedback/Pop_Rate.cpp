/*
 * Shows the star rating popup and reports the chosen rating. OpenRate creates it and hands it the
 * caller's callback; Start then resets the stars, sets the texts for the system language and plays
 * the opening animation. A tap on a star records the rating and reveals the submit button.
 * Submitting removes the popup, logs the event and calls back, while closing only removes it and
 * leaves the callback uncalled.
 */
#include "feedback/Pop_Rate.h"

#include <string>
#include <utility>

#include "analytics/AnalyticsGA.h"
#include "core/log.h"
#include "facade/Authentication_Flow.h"
#include "facade/OverlayPopups.h"
#include "platform/engine/application.h"
#include "platform/engine/ease.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/engine/template.h"
#include "platform/engine/tween.h"

namespace K_SDK {

namespace {

std::string StarParameter(int stars) {
    std::string name = Pop_Rate::kStarParameter;
    // Four stars give "星级-4". The constant must keep its "{0}" placeholder: without it find
    // returns npos and replace throws.
    name.replace(name.find("{0}"), 3, std::to_string(stars));
    return name;
}

void SetText(const engine::Ref<engine::Text>& text, const char* value) {
    if (engine::Text* t = text.get()) t->set_text(value);
}

}  // namespace

void Pop_Rate::Describe(engine::ClassBuilder<Pop_Rate>& c) {
    c.field("m_PopOpenTweenNode", &Pop_Rate::m_PopOpenTweenNode)
        .field("m_Title", &Pop_Rate::m_Title)
        .field("m_Info", &Pop_Rate::m_Info)
        .field("m_CancelText", &Pop_Rate::m_CancelText)
        .field("m_RateText", &Pop_Rate::m_RateText)
        .field("m_RateBtn", &Pop_Rate::m_RateBtn)
        .field("m_StarImgs", &Pop_Rate::m_StarImgs)
        .field("m_color1", &Pop_Rate::m_color1)
        .field("m_color2", &Pop_Rate::m_color2)
        .handler("Btn_Star", &Pop_Rate::Btn_Star)
        .handler("Btn_Rate", &Pop_Rate::Btn_Rate)
        .handler("Btn_Close", &Pop_Rate::Btn_Close);
}

void Pop_Rate::OpenRate(std::function<void(int)> callBack) {
    auto tpl = engine::Resources::Load<engine::ObjectTemplate>(kResource);
    engine::SceneObject* o = tpl ? engine::Instantiate(tpl) : nullptr;
    if (!o) {
        Log::e(std::string("Pop_Rate: no resource ") + kResource);
        return;
    }
    Authentication_Flow::AddChild(o->transform(), true);
    // The callback is stored after the popup has joined the overlay, so code that runs during
    // AddChild can't count on having it.
    if (auto* pop = o->GetComponent<Pop_Rate>()) pop->callBack = std::move(callBack);
}

void Pop_Rate::Start() {
    for (const auto& star : m_StarImgs)
        if (engine::Image* image = star.get()) image->set_color(m_color1);

    switch (engine::Application::systemLanguage()) {
        case engine::SystemLanguage::ChineseTraditional:
            SetText(m_Title, "為我們評分");
            SetText(m_Info, "您的鼓勵,是我們無限的動力~");
            SetText(m_RateText, "提交");
            break;
        // Simplified Chinese sets just the button label; the title and the info line keep the
        // template's texts.
        case engine::SystemLanguage::Chinese:
        case engine::SystemLanguage::ChineseSimplified:
            SetText(m_RateText, "提交");
            break;
        default:
            SetText(m_Title, "Rate us");
            SetText(m_Info, "Tap a star to rate ~");
            SetText(m_RateText, "Submit");
            break;
    }
    // Without an overlay font the texts keep the one they have. A text the template left unbound
    // is skipped.
    if (auto font = OverlayFont::Get())
        for (const auto* text : {&m_Title, &m_Info, &m_CancelText, &m_RateText})
            if (engine::Text* t = text->get()) t->font = font;

    ShowAnim();
}

void Pop_Rate::ShowAnim() {
    engine::Transform* node = m_PopOpenTweenNode ? m_PopOpenTweenNode.get() : transform();
    if (!node) return;
    // Read before the node shrinks, since this is the size the tween must end at.
    const engine::Vector3 target = node->localScale();
    node->set_localScale({0.1f, 0.1f, 0.1f});
    engine::tween::Scale(node, target, 0.5f)
        ->SetDelay(0.06f)
        ->SetEase(engine::Ease::OutBack)
        ->OnComplete([] { engine::LogInfo("Pop Rate anim"); });
}

void Pop_Rate::Btn_Star(int index) {
    // Every star is recoloured on each tap, so a lower second choice dims the ones above it. Index
    // 2 lights stars 0, 1 and 2 and stores a rating of 3.
    for (int i = 0; i < static_cast<int>(m_StarImgs.size()); ++i)
        if (engine::Image* image = m_StarImgs[i].get())
            image->set_color(i <= index ? m_color2 : m_color1);
    rateVal = index + 1;
    // rateVal is 0 until the first tap. Showing the button here lets the template start with it
    // hidden, so that a submitted rating is 1 to 5.
    if (engine::SceneObject* button = m_RateBtn.get()) button->SetActive(true);
}

void Pop_Rate::Btn_Rate() {
    // Taken first: removing the popup queues its destruction.
    auto action = callBack;
    // Copied to a local along with the callback, so nothing below reads a member once the popup
    // has been removed.
    const int stars = rateVal;
    Authentication_Flow::RemoveChild(transform());
    // The star count is part of the parameter's name and the value is a constant 1, so each rating
    // is tallied under its own name.
    AnalyticsGA::OnEvent(kRateEvent, AnalyticsParameters{{StarParameter(stars), 1}});
    // Called last, when the popup has already been taken off the overlay; an empty callback is
    // allowed.
    if (action) action(stars);
}

void Pop_Rate::Btn_Close() {
    Authentication_Flow::RemoveChild(transform());
}

}  // namespace K_SDK
