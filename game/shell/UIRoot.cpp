/*
 * Fits the canvas to the screen and runs the overlays the game shares: one veil for both black
 * fades and loading, the pop-up mask and the floating message. Init must run first, as it
 * publishes the instance, works out the full-screen size and builds the tweens that the show
 * methods restart. The veil is a single image moved by two tweens; m_BlackTarget records which end
 * it is heading for, and m_BlackCallBacks holds the callers waiting for it to arrive.
 */
#include "game/shell/UIRoot.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/RunLocal.h"
#include "core/extension.h"
#include "core/hooks.h"
#include "game/shell/MissionManager.h"
#include "game/shell/SoundManager.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace {

constexpr float kLayoutWidth = 640;
constexpr float kLayoutHeight = 1136;
constexpr float kBlackSeconds = 0.5f;
constexpr float kCloseLoadingSeconds = 2;

engine::Ref<UIRoot>& InstanceRef() {
    static Korvane::Core::RunLocal<engine::Ref<UIRoot>> perRun;
    return perRun.get();
}

void SetAlpha(engine::Graphic* g, float a) {
    if (g) g->set_alpha(a);
}

// Keeps the current alpha, so recolouring in the middle of a fade causes no jump.
void SetBlack(engine::Graphic* g) {
    if (!g) return;
    engine::Color c = engine::Color::Black();
    c.a = g->color().a;
    g->set_color(c);
}

}  // namespace

// The strings are the names that templates bind by, so renaming a member must not change them
// unless the templates change too.
void UIRoot::Describe(engine::ClassBuilder<UIRoot>& c) {
    c.field("m_InputMask", &UIRoot::m_InputMask)
        .field("m_LoadingBg", &UIRoot::m_LoadingBg)
        .field("m_LoadingSign", &UIRoot::m_LoadingSign)
        .field("m_FloatingBg", &UIRoot::m_FloatingBg)
        .field("m_FloatingText", &UIRoot::m_FloatingText)
        .field("m_TopMaskBg", &UIRoot::m_TopMaskBg)
        .field("m_TopText", &UIRoot::m_TopText)
        .field("m_AdMask", &UIRoot::m_AdMask)
        .field("m_MissionPanel", &UIRoot::m_MissionPanel)
        .field("m_WindowPanels", &UIRoot::m_WindowPanels)
        .field("m_GraphicRaycast", &UIRoot::m_GraphicRaycast)
        .field("m_PopCloseMask", &UIRoot::m_PopCloseMask)
        .field("m_PopPanel", &UIRoot::m_PopPanel)
        .field("m_PopScaleTrans", &UIRoot::m_PopScaleTrans)
        .handler("Btn_ClosePop", &UIRoot::Btn_ClosePop);
}

UIRoot* UIRoot::Instance() {
    return InstanceRef().get();
}

// A screen narrower than the layout matches width and gets a taller canvas; any other matches
// height and gets a wider one. With a 640 x 1136 reference, 1080 x 2400 gives a canvas of 640 x
// 1422, and 1536 x 2048 gives 852 x 1136.
UIRoot::ScreenFit UIRoot::FitScreen(int width, int height, engine::Vector2 ref) {
    ScreenFit fit;
    const double W = std::max(width, 1);
    const double H = std::max(height, 1);
    // True only for screens taller than 16:9: 1080 x 1920 gives 1.778, just under the bound, while
    // 1080 x 2400 gives 2.22.
    fit.is16Or9 = H / W > 1.779;
    // The canvas as the scaler makes it, in reference units.
    engine::Vector2 canvas;
    if (W / H < static_cast<double>(ref.x) / ref.y) {
        fit.matchHeight = false;
        fit.fullScreenScale = {1, 1, 1};
        fit.fullScreenSize = ref;
        canvas = {ref.x, static_cast<float>(H * ref.x / W)};
    } else {
        fit.matchHeight = true;
        // Screens under 1136 pixels high count as one step, so the scale stays defined.
        const int k = std::max(height / static_cast<int>(kLayoutHeight), 1);
        // k is the number of whole layout heights in the screen, so from 1136 pixels up b stays
        // between 1 and 2: a height of 2048 gives k = 1 and b = 1.80, a height of 2400 gives k = 2
        // and b = 1.06.
        const float b = static_cast<float>(H / (k * kLayoutHeight));
        fit.fullScreenScale = {b, b, 1};
        fit.fullScreenSize = {kLayoutWidth * b, kLayoutHeight * b};
        canvas = {static_cast<float>(W * ref.y / H), ref.y};
    }
    // Full-screen elements must cover the whole canvas, or taps reach what lies under a
    // mask through the strips left at its edges.
    fit.fullScreenSize.x = std::max(fit.fullScreenSize.x, canvas.x);
    fit.fullScreenSize.y = std::max(fit.fullScreenSize.y, canvas.y);
    return fit;
}

void FitToFullScreen(engine::RectTransform* rect) {
    UIRoot* root = UIRoot::Instance();
    if (!rect || !root) return;
    // With both anchors at one point, the size delta is the element's whole size and not a
    // difference from its parent's.
    rect->set_anchorMin({0.5f, 0.5f});
    rect->set_anchorMax({0.5f, 0.5f});
    rect->set_sizeDelta(root->m_FullScreenSize);
}

void UIRoot::Init() {
    // This and m_FullScreenSize must be set before the FitToFullScreen calls below, which reach
    // this object through Instance() and do nothing without it.
    InstanceRef() = this;
    m_isRemoveAllAd = false;
    m_Canvas = GetComponent<engine::Canvas>();
    if (m_FloatingBg) m_FloatingTrans = m_FloatingBg->rectTransform();
    if (m_PopPanel) {
        m_PopCutOutMask = m_PopPanel->GetComponent<engine::RectMask2D>();
        if (!m_PopCutOutMask) {
            // Added switched off; ShowPops enables it for pop-ups that ask to be cut to a size.
            m_PopCutOutMask = m_PopPanel->gameObject()->AddComponent<engine::RectMask2D>();
            m_PopCutOutMask->set_enabled(false);
        }
    }

    engine::Vector2 ref{kLayoutWidth, kLayoutHeight};
    auto* scaler = GetComponent<engine::CanvasScaler>();
    if (scaler) ref = scaler->referenceResolution;
    const int W = engine::Screen::width();
    const int H = engine::Screen::height();
    engine::LogInfo("屏幕宽:" + std::to_string(W) + " 屏幕高:" + std::to_string(H));
    const ScreenFit fit = FitScreen(W, H, ref);
    m_is16Or9 = fit.is16Or9;
    m_FullScreenScale = fit.fullScreenScale;
    m_FullScreenSize = fit.fullScreenSize;
    if (scaler) scaler->matchWidthOrHeight = fit.matchHeight ? 1.0f : 0.0f;
    if (m_Canvas) m_Canvas->Refresh();

    if (m_LoadingSign) {
        m_LoadingSignTweener = engine::tween::LocalRotate(m_LoadingSign->rectTransform(),
                                                          {0, 0, -360}, 2, engine::RotateMode::Raw)
                                   ->SetEase(engine::Ease::Linear)
                                   ->SetAutoKill(false);
        m_LoadingSignTweener->Pause();
        m_LoadingSign->set_enabled(false);
    }
    if (m_FloatingTrans) {
        engine::Vector3 p = m_FloatingTrans->localPosition();
        m_FloatingTweener = engine::tween::NewSequence();
        // The rise and both fades all start at 0 and last 3 seconds, so one Restart replays the
        // whole message. Auto-kill is off so that the sequence is still there to restart.
        m_FloatingTweener->Append(engine::tween::LocalMove(m_FloatingTrans, {p.x, 200, p.z}, 3));
        if (m_FloatingBg) m_FloatingTweener->Insert(0, engine::tween::Fade(m_FloatingBg, 0, 3));
        if (m_FloatingText) m_FloatingTweener->Insert(0, engine::tween::Fade(m_FloatingText, 0, 3));
        m_FloatingTweener->SetAutoKill(false);
        m_FloatingTweener->Pause();
        // Played through once quietly, so the message starts hidden and a restart shows it.
        m_FloatingTweener->Complete(false);
    }
    if (m_PopScaleTrans) {
        m_PopScaleTweener = engine::tween::Scale(m_PopScaleTrans, engine::Vector3{1, 1, 1}, 0.3f)
                                ->SetEase(engine::Ease::OutBack)
                                ->SetAutoKill(false);
        m_PopScaleTweener->Pause();
    }

    if (m_LoadingBg) {
        // The template's alpha is the veil's full strength; it starts transparent.
        m_VeilAlpha = m_LoadingBg->color().a > 0 ? m_LoadingBg->color().a : 1.0f;
        m_LoadingBg->set_enabled(true);
        SetAlpha(m_LoadingBg, 0);
        m_LoadingBg->set_raycastTarget(false);
        FitToFullScreen(m_LoadingBg->rectTransform());
    }
    m_BlackTarget = false;
    m_BlackCallBacks.clear();
    if (m_PopCloseMask) {
        FitToFullScreen(m_PopCloseMask->rectTransform());
        m_PopCloseMask->set_enabled(false);
    }
    if (m_InputMask) {
        FitToFullScreen(m_InputMask->rectTransform());
        m_InputMask->set_raycastTarget(false);
    }

    Korvane::Core::SetStoredInt("IsApprise", 1);
}

// Both tweens drive the same alpha, so a new veil change stops both or they would pull against
// each other. Queued callbacks are left in place for the caller to deal with.
void UIRoot::StopVeilTweens() {
    if (m_CloseBlackTweener) m_CloseBlackTweener->Kill();
    if (m_CloseLoadingTweener) m_CloseLoadingTweener->Kill();
    m_CloseBlackTweener.reset();
    m_CloseLoadingTweener.reset();
}

// Moves the veil to one end, at once or by a fade, and runs FinishCallBack on arrival. A call
// towards the end already being faded to joins that fade and only queues its callback; a call
// towards the other end starts a new fade from the current alpha. Without a veil image the
// callback runs immediately, so nobody is left waiting.
void UIRoot::VeilTo(bool opaque, bool RightNow, std::function<void()> FinishCallBack) {
    if (!m_LoadingBg) {
        if (FinishCallBack) FinishCallBack();
        return;
    }
    SetBlack(m_LoadingBg);
    // Input is blocked as soon as darkening begins and released as soon as clearing begins,
    // without waiting for the fade.
    m_LoadingBg->set_raycastTarget(opaque);
    const float target = opaque ? m_VeilAlpha : 0.0f;
    const bool fading = m_CloseBlackTweener && m_CloseBlackTweener->IsPlaying();
    // Callbacks waiting for the other end still run, now, rather than being dropped.
    std::vector<std::function<void()>> waiting;
    // The old list is taken out before the new callback is queued, so a HideBlack during a
    // ShowBlack fade runs the show's callbacks now and keeps its own for the end.
    if (m_BlackTarget != opaque) waiting = std::exchange(m_BlackCallBacks, {});
    if (FinishCallBack) m_BlackCallBacks.push_back(std::move(FinishCallBack));

    // A veil already resting at its target finishes here, so the callback does not wait out a fade
    // that changes nothing.
    if (RightNow || (!fading && engine::Approximately(m_LoadingBg->color().a, target))) {
        StopVeilTweens();
        SetAlpha(m_LoadingBg, target);
        // The state is settled before the callbacks run, because one of them may ask for another
        // veil change.
        m_BlackTarget = opaque;
        for (auto& cb : waiting)
            cb();
        RunBlackCallBacks();
        return;
    }
    if (!fading || m_BlackTarget != opaque) {
        StopVeilTweens();
        m_BlackTarget = opaque;
        m_CloseBlackTweener =
            engine::tween::Fade(m_LoadingBg, target, kBlackSeconds)->OnComplete([this] {
                RunBlackCallBacks();
            });
    }
    // Run after the new fade is stored, so a callback that calls back into the veil sees the
    // current direction and tween.
    for (auto& cb : waiting)
        cb();
}

void UIRoot::RunBlackCallBacks() {
    // The list is emptied before the calls, so a callback can queue another without disturbing
    // this loop, and none runs twice.
    auto callbacks = std::exchange(m_BlackCallBacks, {});
    for (auto& cb : callbacks)
        if (cb) cb();
}

void UIRoot::ShowBlack(bool RightNow, std::function<void()> FinishCallBack) {
    VeilTo(true, RightNow, std::move(FinishCallBack));
}

void UIRoot::HideBlack(bool RightNow, std::function<void()> FinishCallBack) {
    VeilTo(false, RightNow, std::move(FinishCallBack));
}

void UIRoot::ShowPops(bool CutOut, engine::Vector2 Size) {
    // An enabled mask means a pop-up is already showing, and the scaling is not replayed for it.
    // The test has to come before the mask is enabled below.
    if (m_PopCloseMask && !m_PopCloseMask->enabled() && m_PopScaleTweener)
        m_PopScaleTweener->Restart();
    if (m_PopCloseMask) m_PopCloseMask->set_enabled(true);
    if (m_PopCutOutMask) m_PopCutOutMask->set_enabled(CutOut);
    if (CutOut && m_PopPanel) m_PopPanel->set_sizeDelta(Size);
}

void UIRoot::HidePops() {
    if (m_PopCloseMask) m_PopCloseMask->set_enabled(false);
    // Returns the scale to its starting value, ready for the next pop-up.
    if (m_PopScaleTweener) m_PopScaleTweener->Rewind();
}

void UIRoot::ShowFloatingText(TextID textId, bool restart) {
    if (!m_FloatingText) return;
    Korvane::Core::Extension::SetText(m_FloatingText, static_cast<int>(textId));
    // Reads the text back from the component, so the other overload measures what the id turned
    // into.
    ShowFloatingText(m_FloatingText->text(), restart);
}

void UIRoot::ShowFloatingText(const std::string& text, bool restart) {
    if (!m_FloatingText) return;
    m_FloatingText->set_text(text);
    if (m_FloatingTrans) {
        engine::Vector2 size = m_FloatingTrans->sizeDelta();
        size.y = m_FloatingText->preferredHeight() + 50;
        m_FloatingTrans->set_sizeDelta(size);
    }
    // Without a restart only the wording changes: a message still fading carries on, and one
    // already faded out stays hidden.
    if (restart && m_FloatingTweener) m_FloatingTweener->Restart();
}

void UIRoot::ShowVeil(float alpha) {
    if (!m_LoadingBg) return;
    StopVeilTweens();
    // With the black fade stopped, nothing else would run the callbacks waiting on it.
    RunBlackCallBacks();
    m_BlackTarget = true;
    m_LoadingBg->set_color({0, 0, 0, alpha});
    m_LoadingBg->set_raycastTarget(true);
    if (m_LoadingSign) m_LoadingSign->set_enabled(true);
    if (m_LoadingSignTweener) m_LoadingSignTweener->Restart();
}

void UIRoot::ShowTransLoading() {
    ShowVeil(0.4f);
}

void UIRoot::ShowLoading(bool /*ShowLoadIcon*/) {
    ShowVeil(m_VeilAlpha);
}

void UIRoot::CloseLoading(bool Fade) {
    if (m_LoadingSignTweener) m_LoadingSignTweener->Pause();
    if (m_LoadingSign) m_LoadingSign->set_enabled(false);
    if (!m_LoadingBg) return;
    // Taps get through from the start of the two-second fade, not from its end.
    m_LoadingBg->set_raycastTarget(false);
    StopVeilTweens();
    RunBlackCallBacks();
    m_BlackTarget = false;
    if (Fade)
        m_CloseLoadingTweener = engine::tween::Fade(m_LoadingBg, 0, kCloseLoadingSeconds);
    else
        SetAlpha(m_LoadingBg, 0);
}

engine::Routine UIRoot::DelayHideText() {
    co_await engine::WaitForSeconds(3);
    if (m_TopMaskBg) m_TopMaskBg->set_enabled(false);
    if (m_TopText) m_TopText->set_enabled(false);
}

void UIRoot::Btn_ClosePop() {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayEffect(SoundName::effect_button);
    // The mission manager closes the pop-up; the mask is not hidden here.
    if (MissionManager* missions = MissionManager::Instance()) missions->ClosePop();
}

void UIRoot::SetAccount() {}
