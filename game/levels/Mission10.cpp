/*
 * Plays a tap on the man as a side jump that wins, a rescue that leaves the level open, or one of
 * three losing falls. Clock taps only advance m_ClockSelect, which is read at the moment of the
 * jump and counts only if m_BlueCircle2 takes taps by then. Input is blocked from the jump on: the
 * rescue releases it again, while the other routes finish in OpenWakeWindow.
 */
#include "game/levels/Mission10.h"

#include "game/levels/LevelCommon.h"
#include "platform/engine/tween.h"

namespace tween = engine::tween;

void Mission10::Describe(engine::ClassBuilder<Mission10>& c) {
    c.field("m_JumpManImage", &Mission10::m_JumpManImage)
        .field("m_DownManImage", &Mission10::m_DownManImage)
        .field("m_GetManImage", &Mission10::m_GetManImage)
        .field("m_GoldImage", &Mission10::m_GoldImage)
        .field("m_DiamondImage", &Mission10::m_DiamondImage)
        .field("m_CarImage", &Mission10::m_CarImage)
        .field("m_WaterImage", &Mission10::m_WaterImage)
        .field("m_DiamondBg", &Mission10::m_DiamondBg)
        .field("m_WaterWin", &Mission10::m_WaterWin)
        .field("m_BlueCircle", &Mission10::m_BlueCircle)
        .field("m_BlueCircle2", &Mission10::m_BlueCircle2)
        .field("m_SuperManTrans", &Mission10::m_SuperManTrans)
        .field("m_ClockTagTrans", &Mission10::m_ClockTagTrans)
        .field("m_ZTrans", &Mission10::m_ZTrans)
        .field("m_ClockSelect", &Mission10::m_ClockSelect)
        .handler("Btn_JumpManClick", &Mission10::Btn_JumpManClick)
        .handler("Btn_ClockClick", &Mission10::Btn_ClockClick);
}

void Mission10::Start() {
    PlaySleepingLetters(m_ZTrans);
}

// Not a plain getter although it is const: asking for the mark also makes m_BlueCircle take taps.
engine::Image* Mission10::DropMark() const {
    SetTaps(m_BlueCircle, true);
    return m_BlueCircle.get();
}

void Mission10::Btn_ClockClick() {
    // Wraps after the fourth position: 3 becomes (3 + 1) % 4 = 0. The value advances even when
    // there is no hand to turn.
    m_ClockSelect = (m_ClockSelect + 1) % 4;
    engine::RectTransform* hand = m_ClockTagTrans.get();
    if (!hand) return;
    // A turn still running is finished first, because the next one is relative: a quick second tap
    // would otherwise start from a part-way angle and leave the hand out of step with
    // m_ClockSelect.
    tween::Complete(hand);
    tween::LocalRotate(hand, {0, 0, -90}, 0.1f, engine::RotateMode::By);
}

void Mission10::Btn_JumpManClick() {
    engine::Image* manImage = m_JumpManImage.get();
    if (!manImage || IsEnded()) return;
    BlockInput();
    SetTaps(m_JumpManImage, false);
    engine::RectTransform* man = manImage->rectTransform();

    engine::Image* circle = m_BlueCircle2.get();
    if (circle && circle->raycastTarget()) {
        switch (m_ClockSelect) {
            case 1:
                SavedByHero(man);
                return;
            case 0:
                // Each falling case sets all three pictures, so the scene does not depend on what
                // was showing before.
                Hide(m_DiamondBg);
                Show(m_CarImage);
                Hide(m_WaterImage);
                FallTo(man, {-21, -1230}, 500, 60);
                return;
            case 2:
                Hide(m_DiamondBg);
                Hide(m_CarImage);
                Show(m_WaterImage);
                FallTo(man, {250, -1335}, 800, 60);
                return;
            default:
                Show(m_DiamondBg);
                Hide(m_CarImage);
                Hide(m_WaterImage);
                FallTo(man, {250, -1335}, 800, 160);
                return;
        }
    }

    tween::LocalRotate(man, {0, 0, -90}, 0.5f);
    if (m_PanelsTrans) tween::AnchorX(m_PanelsTrans.get(), -640, 0.5f);
    // 0.25 s of delay plus 0.75 s of fade end together with the 1 s jump, so he is gone when the
    // window opens.
    tween::Fade(manImage, 0, 0.75f)->SetDelay(0.25f);
    tween::AnchorJump(man, {780, -115}, 50, 1, 1)->OnComplete([this] {
        OpenWakeWindow(true, true, 1);
    });
}

void Mission10::SavedByHero(engine::RectTransform* man) {
    engine::RectTransform* hero = m_SuperManTrans.get();
    tween::LocalRotate(man, {0, 0, -120}, 0.5f);
    if (hero) tween::Anchor(hero, {257, -44}, 0.5f);
    engine::Ref<engine::RectTransform> manRef = man;
    engine::Ref<engine::RectTransform> heroRef = hero;
    engine::Ref<engine::Image> manImage = m_JumpManImage;
    tween::AnchorJump(man, {257, -44}, 200, 1, 0.5f)->OnComplete([manRef, heroRef, manImage] {
        if (engine::RectTransform* h = heroRef.get()) {
            // After flying off, the hero is put back at {504, -613}, so a further rescue comes in
            // from there and not from the exit point.
            tween::Anchor(h, {-504, 749}, 0.5f)->OnComplete([heroRef] {
                if (engine::RectTransform* back = heroRef.get())
                    back->set_anchoredPosition({504, -613});
            });
        }
        engine::RectTransform* m = manRef.get();
        if (!m) return;
        tween::Anchor(m, {105, 100}, 0.5f);
        tween::LocalRotate(m, {0, 0, 0}, 0.5f)->OnComplete([manImage] {
            SetTaps(manImage, true);
            // The save is no ending: the player tries again.
            ReleaseInput();
        });
    });
}

void Mission10::FallTo(engine::RectTransform* man, engine::Vector2 end, float height,
                       float getManY) {
    // Placed before it is shown: y 60 for the gold, 160 for the diamond. Landing 0 passes 60 too
    // but shows m_DownManImage instead.
    if (engine::Image* getMan = m_GetManImage.get()) {
        engine::RectTransform* t = getMan->rectTransform();
        t->set_anchoredPosition({t->anchoredPosition().x, getManY});
    }
    tween::LocalRotate(man, {0, 0, -120}, 0.5f);
    if (m_PanelsTrans) tween::AnchorY(m_PanelsTrans.get(), 950, 0.5f)->SetDelay(0.25f);
    // Only 0, 2 and 3 get here, as position 1 goes to SavedByHero; a landing that is neither 0 nor
    // 2 is therefore 3, the diamond.
    const int landing = m_ClockSelect;
    tween::AnchorJump(man, end, height, 1, 1)->OnComplete([this, landing] {
        Hide(m_JumpManImage);
        if (landing == 0) {
            Show(m_DownManImage);
        } else {
            Show(m_GetManImage);
            Show(landing == 2 ? m_GoldImage : m_DiamondImage);
            if (landing == 2) Show(m_WaterWin);
        }
        OpenWakeWindow(false, false, 1);
    });
}
