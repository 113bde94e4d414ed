/*
 * Carries a finished level from its ending scene to the result. Window_WakeUp, Window_Dance,
 * Window_Cry and Window_GirlSleep note the mission when they open and release the input mask; when
 * they are done they close and hand that mission to shell_ui::OpenResult. Window_Result then
 * unlocks progress after a win and leads home, to a replay or to the next level. Animations are
 * built once in Init, kept paused and replayed per opening, so Init has to run before Open.
 */
#include "game/shell/EndWindows.h"

#include "game/shell/GameManager.h"
#include "game/shell/HintWindows.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UIRoot.h"
#include "game/shell/WindowSupport.h"
#include "game/shell/Window_Common.h"
#include "game/shell/Window_Start.h"
#include "platform/engine/log.h"

namespace {

WindowManager* Windows() {
    return WindowManager::Instance();
}

void BackToStart() {
    if (GameManager* game = GameManager::Instance()) game->BackToStart();
}

}  // namespace

// ---- Window_WakeUp ----

void Window_WakeUp::Describe(engine::ClassBuilder<Window_WakeUp>& c) {
    c.field("m_WakeUpImages", &Window_WakeUp::m_WakeUpImages)
        .field("m_ZTrans", &Window_WakeUp::m_ZTrans)
        .field("m_ZGo", &Window_WakeUp::m_ZGo)
        .field("m_WindowBackUI", &Window_WakeUp::m_WindowBackUI)
        .handler("Btn_BgClick", &Window_WakeUp::Btn_BgClick);
}

engine::SequencePtr Window_WakeUp::BuildSequence(bool wakeUp) {
    auto image = [this](std::size_t i) -> engine::Image* {
        return i < m_WakeUpImages.size() ? m_WakeUpImages[i].get() : nullptr;
    };
    auto seq = engine::tween::NewSequence();
    seq->AppendInterval(0.75f);
    if (wakeUp) {
        seq->AppendCallback([this] {
            shell_ui::SetShown(m_ZGo.get(), false);
            if (SoundManager* sound = SoundManager::Instance())
                sound->PlayEffect(SoundName::effect_wakeup);
        });
        if (engine::Image* first = image(1)) seq->Append(engine::tween::Fade(first, 1, 0.1f));
        seq->AppendInterval(0.5f);
        if (engine::Image* second = image(2)) seq->Append(engine::tween::Fade(second, 1, 0.1f));
        seq->AppendInterval(1.0f);
    } else {
        if (engine::Image* sleeping = image(0)) seq->Append(engine::tween::Fade(sleeping, 1, 0.1f));
        seq->AppendInterval(0.5f);
    }
    seq->SetTarget(this);
    // Must outlive its end: the same sequence is restarted the next time the window opens.
    seq->SetAutoKill(false);
    seq->OnComplete([this] {
        // A tap that cut the sequence short set this flag: the final picture then stays up and the
        // next tap finishes. A sequence that runs out by itself goes straight on to the result.
        if (m_HoldEnd) {
            m_HoldEnd = false;
            return;
        }
        Finish();
    });
    seq->Pause();
    return std::static_pointer_cast<engine::Sequence>(seq);
}

void Window_WakeUp::Init(WindowName Name) {
    WindowBase::Init(Name);
    if (m_WakeUpImages.size() < 3) engine::LogWarning("Window_WakeUp: 缺少唤醒图片");
    m_WakeUpTweener = BuildSequence(true);
    m_SleepTweener = BuildSequence(false);
    for (std::size_t i = 0; i < m_ZTrans.size(); ++i) {
        engine::RectTransform* z = m_ZTrans[i].get();
        if (!z) continue;
        // Staggers the figures by half a second, so three of them start at 0, 0.5 and 1 s. The
        // three tweens of one figure share the delay and the duration and therefore stay in step
        // while they loop.
        const float delay = static_cast<float>(i) * 0.5f;
        engine::TweenPtr tweens[] = {
            engine::tween::LocalRotate(z, {0, 0, 30}, 2),
            engine::tween::Anchor(z, {184.25f, -3.45f}, 2),
            engine::tween::Scale(z, engine::Vector3{1, 1, 1}, 2),
        };
        for (auto& t : tweens) {
            t->SetDelay(delay)
                ->SetEase(engine::Ease::Linear)
                ->SetLoops(-1, engine::LoopType::Restart)
                ->SetAutoKill(false);
            t->Pause();
            m_ZTweeners.push_back(t);
        }
    }
}

// Comes after Init, which builds the two sequences used here without a test. The mission is read
// now and kept, since the result is opened later, from Finish.
void Window_WakeUp::Open(bool isWakeUp, bool success) {
    m_Mission = shell_ui::EndingMissionName();
    m_HoldEnd = false;
    m_IsSuccess = success;
    (isWakeUp ? m_WakeUpTweener : m_SleepTweener)->Restart();
    for (auto& t : m_ZTweeners)
        t->Play();
    // An earlier waking run may have hidden this object 0.75 s into its sequence, so it is shown
    // again here.
    shell_ui::SetShown(m_ZGo.get(), true);
    shell_ui::HideBannerAd();
    shell_ui::ReleaseInputMask();
}

void Window_WakeUp::Close() {
    // Rewinding undoes the fades, so the next opening does not begin with the pictures of the last
    // one. The looping tweens are only paused and go on from where they stopped.
    if (m_WakeUpTweener) m_WakeUpTweener->Rewind();
    if (m_SleepTweener) m_SleepTweener->Rewind();
    for (auto& t : m_ZTweeners)
        t->Pause();
    WindowBase::Close();
}

// The first tap during an animation jumps to its end, the next one closes the window.
void Window_WakeUp::Btn_BgClick() {
    for (const engine::SequencePtr& seq : {m_SleepTweener, m_WakeUpTweener}) {
        if (seq && seq->IsPlaying()) {
            // Has to be set before Complete, because the OnComplete callback reads it to decide
            // whether to call Finish.
            m_HoldEnd = true;
            seq->Complete(true);
            return;
        }
    }
    Finish();
}

void Window_WakeUp::Finish() {
    Close();
    shell_ui::OpenResult(m_IsSuccess, m_Mission);
}

// ---- Window_Result ----

void Window_Result::Describe(engine::ClassBuilder<Window_Result>& c) {
    c.field("m_OverImage", &Window_Result::m_OverImage)
        .field("m_SuccessGo", &Window_Result::m_SuccessGo)
        .field("m_FailedGo", &Window_Result::m_FailedGo)
        .field("m_SuccessTextTrans", &Window_Result::m_SuccessTextTrans)
        .field("m_FailedTextTrans", &Window_Result::m_FailedTextTrans)
        .field("m_SuccessTrans", &Window_Result::m_SuccessTrans)
        .field("m_FailedTrans", &Window_Result::m_FailedTrans)
        .field("m_BgTrans", &Window_Result::m_BgTrans)
        .handler("Btn_Home", &Window_Result::Btn_Home)
        .handler("Btn_Restart", &Window_Result::Btn_Restart)
        .handler("Btn_Next", &Window_Result::Btn_Next)
        .handler("Btn_Over", &Window_Result::Btn_Over)
        .handler("Btn_GetHint", &Window_Result::Btn_GetHint);
}

// Prepares the win and loss animations without starting them; OpenFor restarts the ones that fit
// the outcome and Close rewinds them.
void Window_Result::Init(WindowName Name) {
    WindowBase::Init(Name);
    auto keep = [](engine::TweenPtr t) {
        t->SetAutoKill(false);
        t->Pause();
        return t;
    };
    m_SuccessTweener = keep(engine::tween::AnchorY(m_SuccessTextTrans.get(), 300, 0.5f)
                                ->SetEase(engine::Ease::OutBounce));
    // A full turn ends in the pose it began in, so the endless restart shows no jump.
    m_RaysTweener = keep(
        engine::tween::LocalRotate(m_SuccessTrans.get(), {0, 0, -360}, 3, engine::RotateMode::Raw)
            ->SetEase(engine::Ease::Linear)
            ->SetLoops(-1, engine::LoopType::Restart));
    m_FailedTweener = engine::tween::NewSequence();
    m_FailedTweener->Append(engine::tween::AnchorY(m_FailedTextTrans.get(), 300, 0.5f)
                                ->SetEase(engine::Ease::OutBounce));
    // Inserted at time 0, it runs beside the text's drop instead of after it: the sequence lasts 1
    // s, not 1.5 s.
    m_FailedTweener->Insert(0, engine::tween::AnchorY(m_FailedTrans.get(), 0, 1));
    keep(m_FailedTweener);
}

void Window_Result::Open(bool isSuccess) {
    OpenFor(isSuccess, shell_ui::EndingMissionName());
}

// Takes the mission from the caller, so an ending window can pass on the one it noted earlier. It
// is kept in m_Mission for the restart and next buttons.
void Window_Result::OpenFor(bool isSuccess, std::optional<MissionName> mission) {
    m_Mission = mission;
    if (WindowManager* windows = Windows()) {
        windows->CloseWindow(WindowName::Window_Tips);
        windows->CloseWindow(WindowName::Window_AdRemove);
        if (auto* common =
                dynamic_cast<Window_Common*>(windows->FindWindow(WindowName::Window_Common)))
            common->Btn_OtherClose();
    }
    shell_ui::ShowClueAd();
    // Both texts go off first, so whichever outcome was shown last, just the matching one comes
    // back on.
    shell_ui::SetShown(m_SuccessTextTrans.get(), false);
    shell_ui::SetShown(m_FailedTextTrans.get(), false);
    if (!isSuccess) {
        shell_ui::SetShown(m_FailedTextTrans.get(), true);
        shell_ui::SetShown(m_FailedGo.get(), true);
        shell_ui::SetShown(m_SuccessGo.get(), false);
        m_FailedTweener->Restart();
        // A loss leaves here, before the unlocking below.
        return;
    }
    shell_ui::SetShown(m_SuccessTextTrans.get(), true);
    if (mission) {
        // With the start window present the unlock goes through it; without it the progress is
        // stored directly, so the win counts either way.
        auto* start =
            Windows() ? dynamic_cast<Window_Start*>(Windows()->FindWindow(WindowName::Window_Start))
                      : nullptr;
        if (start)
            start->UnLockMission(*mission);
        else
            Window_Start::StoreUnlockAfter(*mission);
    } else {
        engine::LogWarning("结算窗口没有关卡，不解锁");
    }
    shell_ui::SetShown(m_SuccessGo.get(), true);
    shell_ui::SetShown(m_FailedGo.get(), false);
    m_SuccessTweener->Restart();
    m_RaysTweener->Restart();
    // The last level has no mission at value + 1, so hasNext is false and the image stays hidden;
    // a result without a mission is treated alike.
    const bool hasNext = mission && MissionFromValue(ValueOf(*mission) + 1).has_value();
    shell_ui::SetShown(m_OverImage.get(), hasNext);
}

void Window_Result::Close() {
    shell_ui::HideClueAd();
    if (m_SuccessTweener) m_SuccessTweener->Rewind();
    if (m_RaysTweener) m_RaysTweener->Rewind();
    if (m_FailedTweener) m_FailedTweener->Rewind();
    WindowBase::Close();
}

void Window_Result::Btn_Home() {
    shell_ui::PlayButtonEffect();
    BackToStart();
    Close();
}

// Without a known mission there is nothing to replay, and the button leads to the start page
// instead.
void Window_Result::Btn_Restart() {
    shell_ui::PlayButtonEffect();
    GameManager* game = GameManager::Instance();
    if (game && m_Mission)
        game->GoTo(*m_Mission);
    else
        BackToStart();
    Close();
}

// After the last level, or without a mission, next is empty and the player lands on the start
// page.
void Window_Result::Btn_Next() {
    shell_ui::PlayButtonEffect();
    GameManager* game = GameManager::Instance();
    std::optional<MissionName> next =
        m_Mission ? MissionFromValue(ValueOf(*m_Mission) + 1) : std::nullopt;
    if (game && next)
        game->GoTo(*next);
    else
        BackToStart();
    Close();
}

void Window_Result::Btn_Over() {
    BackToStart();
    Close();
    WindowManager* windows = Windows();
    // Going home and closing are already done here; only the page turn and the extra window need
    // the manager.
    if (!windows) return;
    if (auto* start = dynamic_cast<Window_Start*>(windows->FindWindow(WindowName::Window_Start)))
        start->Btn_NextPrePage(1);
    windows->OpenWindow<Window_AdRemove>(WindowName::Window_AdRemove);
}

// The result is not closed, so the player still has it after the tip window.
void Window_Result::Btn_GetHint() {
    shell_ui::PlayButtonEffect();
    shell_ui::HideClueAd();
    if (WindowManager* windows = Windows())
        windows->OpenWindow<Window_ShowTip>(WindowName::Window_ShowTip);
}

// ---- Window_Dance, Window_Cry ----

void Window_Dance::Describe(engine::ClassBuilder<Window_Dance>& c) {
    c.handler("Btn_BgClick", &Window_Dance::Btn_BgClick);
}

// Plays no sequence: the window waits for a tap, which always reports a loss for the mission noted
// here.
void Window_Dance::Open() {
    WindowBase::Open();
    m_Mission = shell_ui::EndingMissionName();
    shell_ui::ReleaseInputMask();
    shell_ui::HideBannerAd();
}

void Window_Dance::Btn_BgClick() {
    Close();
    shell_ui::OpenResult(false, m_Mission);
}

void Window_Cry::Describe(engine::ClassBuilder<Window_Cry>& c) {
    c.handler("Btn_BgClick", &Window_Cry::Btn_BgClick);
}

// Same course as Window_Dance, but its tap reports a win.
void Window_Cry::Open() {
    WindowBase::Open();
    m_Mission = shell_ui::EndingMissionName();
    shell_ui::ReleaseInputMask();
    shell_ui::HideBannerAd();
}

void Window_Cry::Btn_BgClick() {
    Close();
    shell_ui::OpenResult(true, m_Mission);
}

// ---- Window_GirlSleep ----

void Window_GirlSleep::Describe(engine::ClassBuilder<Window_GirlSleep>& c) {
    c.field("m_Bg", &Window_GirlSleep::m_Bg).handler("Btn_BgClick", &Window_GirlSleep::Btn_BgClick);
}

// Builds the fade that also serves as the window's timer: a 1 s delay and a 1 s tint to opaque
// black, so the result opens after 2 s without a tap.
void Window_GirlSleep::Init(WindowName Name) {
    WindowBase::Init(Name);
    if (m_Bg) FitToFullScreen(m_Bg->rectTransform());
    m_FadeTweener = engine::tween::Tint(m_Bg.get(), engine::Color{0, 0, 0, 1}, 1);
    // Closing and opening the result live in this callback alone; the tap handler merely brings it
    // forward.
    m_FadeTweener->SetDelay(1)->SetAutoKill(false)->OnComplete([this] {
        Close();
        shell_ui::OpenResult(false, m_Mission);
    });
    m_FadeTweener->Pause();
}

void Window_GirlSleep::Open() {
    WindowBase::Open();
    // Noted before the fade starts, because the fade's callback passes it on.
    m_Mission = shell_ui::EndingMissionName();
    m_FadeTweener->Restart();
    shell_ui::ReleaseInputMask();
    shell_ui::HideBannerAd();
}

void Window_GirlSleep::Btn_BgClick() {
    // Jumps over the remaining delay and tint and lets the callback run. There is no hold as in
    // Window_WakeUp, so one tap is enough.
    m_FadeTweener->Complete(true);
}
