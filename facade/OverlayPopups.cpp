/*
 * Makes the overlay's popups from templates and hands them to Authentication_Flow, which also
 * takes them away again through RemoveChild. The static Show and Open calls copy a template, write
 * the message or callback into its component and only then attach it, so the engine callbacks such
 * as Start find their data in place. Fonts come from one shared source function that the popups
 * ask when they need one. The veil is found again by its object name, while the toast and the exit
 * popup remove themselves through their own transform.
 */
#include "facade/OverlayPopups.h"

#include "core/log.h"
#include "facade/Authentication_Flow.h"
#include "platform/engine/engine.h"
#include "platform/engine/resources.h"
#include "platform/engine/template.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui/canvas.h"

namespace K_SDK {

namespace {

// Held inside a function, the source is built on first use, so SetSource may be called however
// early without depending on static initialisation order.
OverlayFont::Source& FontSource() {
    static OverlayFont::Source source;
    return source;
}

// A copy of an overlay resource, or none (logged) when it is missing.
engine::SceneObject* Make(const char* resource) {
    auto tpl = engine::Resources::Load<engine::ObjectTemplate>(resource);
    engine::SceneObject* o = tpl ? engine::Instantiate(tpl) : nullptr;
    if (!o) Log::e(std::string("overlay: no resource ") + resource);
    return o;
}

// Enables each text even when there is no font, so a text that its template keeps disabled appears
// either way. Empty references are skipped.
void GiveFont(const std::vector<engine::Ref<engine::Text>>& texts,
              const std::shared_ptr<engine::Font>& font) {
    for (const auto& ref : texts) {
        engine::Text* t = ref.get();
        if (!t) continue;
        if (font) t->font = font;
        t->set_enabled(true);
    }
}

}  // namespace

void OverlayFont::SetSource(Source source) {
    FontSource() = std::move(source);
}

bool OverlayFont::HasSource() {
    return static_cast<bool>(FontSource());
}

std::shared_ptr<engine::Font> OverlayFont::Get() {
    // Nothing is cached: a source that has no font now may return one on a later call, which
    // KVLoading::Update relies on.
    return FontSource() ? FontSource()() : nullptr;
}

void AuthenticationPopBase::Describe(engine::ClassBuilder<AuthenticationPopBase>& c) {
    c.field("m_PopOpenTweenNode", &AuthenticationPopBase::m_PopOpenTweenNode);
}

void AuthenticationPopBase::ShowAnim() {
    engine::Transform* node = m_PopOpenTweenNode.get();
    if (!node) return;
    // The template's scale has to be read before the node is shrunk, as it is the value the tween
    // grows back to. A node at scale 1 drops to 0.1, waits 0.06 s and reaches 1 after another 0.3
    // s, with OutBack passing the target slightly before it settles.
    const engine::Vector3 target = node->localScale();
    node->set_localScale(engine::Vector3::One() * 0.1f);
    engine::tween::Scale(node, target, 0.3f)->SetDelay(0.06f)->SetEase(engine::Ease::OutBack);
}

void KVLoading::Describe(engine::ClassBuilder<KVLoading>& c) {
    c.field("m_Text", &KVLoading::m_Text).field("texts", &KVLoading::texts);
}

void KVLoading::Show(const std::string& msg) {
    Log::i("===Loading Show===");
    // A second Show only changes the text of the open veil. This lookup and Hide both depend on
    // the name given on the last line of this method.
    if (engine::SceneObject* open = Authentication_Flow::GetChildByName("KVLoading")) {
        if (auto* veil = open->GetComponent<KVLoading>()) veil->SetMsg(msg);
        return;
    }
    engine::SceneObject* o = Make(kResource);
    if (!o) return;
    auto* veil = o->GetComponent<KVLoading>();
    if (veil) veil->m_msg = msg;
    Authentication_Flow::AddChild(o->transform(), true);
    o->set_name("KVLoading");
}

void KVLoading::Hide() {
    Log::i("===Loading Hide===");
    if (engine::SceneObject* open = Authentication_Flow::GetChildByName("KVLoading"))
        Authentication_Flow::RemoveChild(open->transform());
}

void KVLoading::SetMsg(const std::string& msg) {
    m_msg = msg;
    if (m_Text) m_Text->set_text(msg);
}

void KVLoading::Start() {
    // The template's reference wins; the child called "Text" is a fallback for a template that
    // leaves it unset.
    if (!m_Text)
        if (engine::SceneObject* child = gameObject()->Find("Text"))
            m_Text = child->GetComponent<engine::Text>();
    if (m_Text) m_Text->set_text(m_msg);
    waitingForFont_ = true;
    // Run at once, so texts whose font is already there do not wait for the next frame.
    Update();
}

void KVLoading::Update() {
    if (!waitingForFont_) return;
    auto font = OverlayFont::Get();
    // With a source but no font yet, the question is asked again next frame. Without a source the
    // wait ends here and the texts show in their own font.
    if (!font && OverlayFont::HasSource()) return;
    waitingForFont_ = false;
    GiveFont(texts, font);
}

void KVFloatingToast::Describe(engine::ClassBuilder<KVFloatingToast>& c) {
    c.field("m_FloatingTrans", &KVFloatingToast::m_FloatingTrans)
        .field("m_FloatingBg", &KVFloatingToast::m_FloatingBg)
        .field("m_FloatingText", &KVFloatingToast::m_FloatingText)
        .handler("AnimEnd", &KVFloatingToast::AnimEnd);
}

void KVFloatingToast::Show(const std::string& msg) {
    engine::SceneObject* o = Make(kResource);
    if (!o) return;
    if (auto* toast = o->GetComponent<KVFloatingToast>()) toast->m_msg = msg;
    Authentication_Flow::AddChild(o->transform(), false);
}

void KVFloatingToast::Start() {
    if (!m_FloatingText)
        if (engine::SceneObject* child = gameObject()->Find("FloatingText"))
            m_FloatingText = child->GetComponent<engine::Text>();
    if (!m_FloatingTrans)
        if (engine::SceneObject* child = gameObject()->Find("FloatingTextBg"))
            m_FloatingTrans = child->rectTransform();
    if (m_FloatingText) {
        m_FloatingText->set_text(m_msg);
        // The font is set before the text is measured, since the preferred size depends on it. A
        // text of 200 by 30 gives a background of 250 by 80.
        if (auto font = OverlayFont::Get()) m_FloatingText->font = font;
        if (m_FloatingTrans)
            m_FloatingTrans->set_sizeDelta(
                {m_FloatingText->preferredWidth() + 50, m_FloatingText->preferredHeight() + 50});
    }

    // Rise, stay and fade add up to 0.3 + 1.5 + 0.4 = 2.2 s, well inside the 4 s fallback. Without
    // a CanvasGroup the fade is left out and the toast goes after 1.8 s.
    auto anim = engine::tween::NewSequence();
    if (engine::RectTransform* rect = rectTransform())
        anim->Append(engine::tween::AnchorY(rect, 80, kRiseSeconds)
                         ->SetRelative()
                         ->SetEase(engine::Ease::OutQuad));
    anim->AppendInterval(kStaySeconds);
    if (auto* group = GetComponent<engine::CanvasGroup>())
        anim->Append(engine::tween::Fade(group, 0, kFadeSeconds));
    anim->AppendCallback([this] { AnimEnd(); });
    anim->SetTarget(this);
}

void KVFloatingToast::Update() {
    // Unscaled time keeps this fallback running while the game's time scale is zero.
    alive_ += engine::Engine::Get().time().unscaledDeltaTime;
    if (alive_ >= kFallbackSeconds) AnimEnd();
}

void KVFloatingToast::AnimEnd() {
    // The sequence, the fallback in Update and the template's handler can all arrive here; the
    // flag lets only the first one remove the toast.
    if (ended_) return;
    ended_ = true;
    Authentication_Flow::RemoveChild(transform());
}

void Pop_ExitAccountTip::Describe(engine::ClassBuilder<Pop_ExitAccountTip>& c) {
    c.field("texts", &Pop_ExitAccountTip::texts)
        .handler("Btn_Ok", &Pop_ExitAccountTip::Btn_Ok)
        .handler("Btn_Cancel", &Pop_ExitAccountTip::Btn_Cancel);
}

void Pop_ExitAccountTip::Open(std::function<void()> onExitAction) {
    engine::SceneObject* o = Make(kResource);
    if (!o) return;
    auto* pop = o->GetComponent<Pop_ExitAccountTip>();
    if (pop) pop->onExitAction = std::move(onExitAction);
    Authentication_Flow::AddChild(o->transform(), true);
    // Runs after attaching, so the scale it reads as its target is the one the node has under its
    // parent.
    if (pop) pop->ShowAnim();
}

void Pop_ExitAccountTip::OnEnable() {
    // Asks for the font once and does not wait as the veil does: without one the texts show in the
    // font they have.
    GiveFont(texts, OverlayFont::Get());
}

void Pop_ExitAccountTip::Btn_Ok() {
    Authentication_Flow::ShowMsg("注销成功");
    // Taken first: closing queues this popup's destruction.
    auto action = std::move(onExitAction);
    Closed();
    if (action) action();
}

void Pop_ExitAccountTip::Btn_Cancel() {
    Closed();
}

void Pop_ExitAccountTip::Closed() {
    Authentication_Flow::RemoveChild(transform());
}

}  // namespace K_SDK
