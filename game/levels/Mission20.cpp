/*
 * Plays three endings that open their own windows instead of calling OpenWakeWindow. Each ending
 * has to pass BeginEnding, so a later tap cannot start a second one, and then blocks input. The
 * girl's and the man's endings share AppendPhotoFlash; the man's and the tank's share
 * OpenGirlSleep. The late callbacks hold no pointer to the level and look up the mask and the
 * window manager when they run, because the level may be closed by then.
 */
#include "game/levels/Mission20.h"

#include "core/extension.h"
#include "game/levels/LevelCommon.h"
#include "game/shell/EndWindows.h"
#include "game/shell/WindowManager.h"
#include "game/shell/WindowSupport.h"
#include "game/shell/Window_Bag.h"

using Korvane::Core::Extension;

namespace {

// In seconds. The man's ending takes 1 + 0.5 + 1 = 2.5 s to reach its window; the girl's adds a 1
// s lead-in and 1 s to black, 4.5 s in total.
constexpr float kFlash = 1.0f;
constexpr float kPhotoTurn = 0.5f;
constexpr float kAfterPhoto = 1.0f;
constexpr float kToBlack = 1.0f;

void OpenGirlSleep() {
    if (WindowManager* windows = WindowManager::Instance())
        windows->OpenWindow<Window_GirlSleep>(WindowName::Window_GirlSleep);
}

// The camera flash: the veil turns white and clears, then the photo flies in to the middle
// of the screen, turning. The sequence holds no level object as its target, so the ending it
// leads to plays on after the level is closed.
engine::SequencePtr AppendPhotoFlash(engine::SequencePtr seq, engine::Ref<engine::Image> photo) {
    seq->AppendCallback([] {
        if (engine::Image* mask = InputMask()) mask->set_color(engine::Color::White());
    });
    seq->Append(engine::tween::Fade(InputMask(), 0, kFlash));
    // The Ref is captured by value, so the callback needs nothing from the level object.
    seq->AppendCallback([photo] { Show(photo); });
    engine::RectTransform* rect = photo ? photo->rectTransform() : nullptr;
    // Move, scale and turn run together over the same 0.5 s, since Join ties a tween to the one
    // just appended. A z of -350 degrees rests at the same angle as 10.
    seq->Append(engine::tween::Anchor(rect, {0, 0}, kPhotoTurn));
    seq->Join(engine::tween::Scale(rect, 1.0f, kPhotoTurn));
    seq->Join(engine::tween::LocalRotate(rect, {0, 0, -350}, kPhotoTurn, engine::RotateMode::Raw));
    return seq;
}

}  // namespace

void Mission20::Describe(engine::ClassBuilder<Mission20>& c) {
    c.field("m_SuccessImages", &Mission20::m_SuccessImages)
        .field("m_GirlSad", &Mission20::m_GirlSad)
        .field("m_TeddyBear", &Mission20::m_TeddyBear)
        .field("m_Photo", &Mission20::m_Photo)
        .field("m_Photo2", &Mission20::m_Photo2)
        .field("m_BoomTrans", &Mission20::m_BoomTrans)
        .field("m_TeddySprite", &Mission20::m_TeddySprite)
        .handler("Btn_GetBear", &Mission20::Btn_GetBear)
        .handler("Btn_GirlClick", &Mission20::Btn_GirlClick)
        .handler("Btn_ManClick", &Mission20::Btn_ManClick)
        .handler("Btn_TankClick", &Mission20::Btn_TankClick);
}

void Mission20::Btn_GetBear() {
    Extension::HideImage(m_TeddyBear.get(), false);
    TakeItem("Bear", m_TeddySprite);
}

void Mission20::Btn_GirlClick() {
    // Tested before BeginEnding, so a tap without the bear does not use up the level's one ending.
    // The bear is spent after both tests pass.
    if (!Selected("Bear")) return;
    if (!BeginEnding()) return;
    BlockInput();
    m_Bag->UseItem(true);
    for (auto& image : m_SuccessImages)
        Extension::ShowImage(image.get());
    Extension::HideImage(m_GirlSad.get(), false);

    auto seq = engine::tween::NewSequence();
    seq->AppendInterval(1.0f);  // the girl's fade
    AppendPhotoFlash(seq, m_Photo2);
    seq->AppendCallback([] {
        AfterEvenIfGone(kAfterPhoto, [] {
            engine::Image* mask = InputMask();
            auto dark = engine::tween::Tint(mask, engine::Color::Black(), kToBlack);
            dark->OnComplete([] {
                // Without this reset the mask would stay black and go on catching taps once the
                // result window is open.
                if (engine::Image* veil = InputMask()) {
                    veil->set_raycastTarget(false);
                    veil->set_color({0, 0, 0, 0});
                }
                // The wake-up window hides the banner for every other win.
                shell_ui::HideBannerAd();
                WindowManager* windows = WindowManager::Instance();
                if (!windows) return;
                if (auto* result = windows->OpenWindow<Window_Result>(WindowName::Window_Result))
                    result->Open(true);
            });
        });
    });
}

void Mission20::Btn_ManClick() {
    if (!BeginEnding()) return;
    BlockInput();
    auto seq = engine::tween::NewSequence();
    AppendPhotoFlash(seq, m_Photo);
    seq->AppendCallback([] { AfterEvenIfGone(kAfterPhoto, OpenGirlSleep); });
}

void Mission20::Btn_TankClick() {
    if (!BeginEnding()) return;
    BlockInput();
    for (std::size_t i = 0; i < m_BoomTrans.size(); ++i) {
        engine::RectTransform* boom = m_BoomTrans[i].get();
        if (!boom) continue;
        // Explosion 0 starts at once and the others wait 0.1 to 0.5 s, so the last is full size by
        // 0.7 s, ahead of the window at 1.2 s. The delay depends on the index, so a missing entry
        // 0 leaves the rest delayed all the same.
        auto grow = engine::tween::Scale(boom, 1.0f, 0.2f);
        if (i > 0) grow->SetDelay(LevelRandom::Range(0.1f, 0.5f));
    }
    AfterEvenIfGone(kTankSleepDelay, OpenGirlSleep);
}
