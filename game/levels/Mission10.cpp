#include "game/levels/Mission10.h"

#include "core/extension.h"
#include "game/levels/LevelCommon.h"
#include "game/shell/UIRoot.h"
#include "platform/engine/tween.h"

using Korvane::Core::Extension;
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

engine::Image* Mission10::DropMark() const {
    engine::Image* circle = m_BlueCircle.get();
    if (circle) circle->set_raycastTarget(true);
    return circle;
}

void Mission10::Btn_ClockClick() {
    m_ClockSelect = (m_ClockSelect + 1) % 4;
    engine::RectTransform* hand = m_ClockTagTrans.get();
    if (!hand) return;
    tween::Complete(hand);
    tween::LocalRotate(hand, {0, 0, -90}, 0.1f, engine::RotateMode::By);
}

void Mission10::Btn_JumpManClick() {
    engine::Image* manImage = m_JumpManImage.get();
    if (!manImage || IsEnded()) return;
    BlockInput();
    manImage->set_raycastTarget(false);
    engine::RectTransform* man = manImage->rectTransform();

    engine::Image* circle = m_BlueCircle2.get();
    if (circle && circle->raycastTarget()) {
        switch (m_ClockSelect) {
            case 1:
                SavedByHero(man);
                return;
            case 0:
                Extension::InVisiable(m_DiamondBg.get());
                Extension::Visiable(m_CarImage.get());
                Extension::InVisiable(m_WaterImage.get());
                FallTo(man, {-21, -1230}, 500, 60);
                return;
            case 2:
                Extension::InVisiable(m_DiamondBg.get());
                Extension::InVisiable(m_CarImage.get());
                Extension::Visiable(m_WaterImage.get());
                FallTo(man, {250, -1335}, 800, 60);
                return;
            default:
                Extension::Visiable(m_DiamondBg.get());
                Extension::InVisiable(m_CarImage.get());
                Extension::InVisiable(m_WaterImage.get());
                FallTo(man, {250, -1335}, 800, 160);
                return;
        }
    }

    tween::LocalRotate(man, {0, 0, -90}, 0.5f);
    if (m_PanelsTrans) tween::AnchorX(m_PanelsTrans.get(), -640, 0.5f);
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
            tween::Anchor(h, {-504, 749}, 0.5f)->OnComplete([heroRef] {
                if (engine::RectTransform* back = heroRef.get())
                    back->set_anchoredPosition({504, -613});
            });
        }
        engine::RectTransform* m = manRef.get();
        if (!m) return;
        tween::Anchor(m, {105, 100}, 0.5f);
        tween::LocalRotate(m, {0, 0, 0}, 0.5f)->OnComplete([manImage] {
            if (engine::Image* image = manImage.get()) image->set_raycastTarget(true);
            // The save is no ending: the player tries again.
            ReleaseInput();
        });
    });
}

void Mission10::FallTo(engine::RectTransform* man, engine::Vector2 end, float height,
                       float getManY) {
    if (engine::Image* getMan = m_GetManImage.get()) {
        engine::RectTransform* t = getMan->rectTransform();
        t->set_anchoredPosition({t->anchoredPosition().x, getManY});
    }
    tween::LocalRotate(man, {0, 0, -120}, 0.5f);
    if (m_PanelsTrans) tween::AnchorY(m_PanelsTrans.get(), 950, 0.5f)->SetDelay(0.25f);
    const int landing = m_ClockSelect;
    tween::AnchorJump(man, end, height, 1, 1)->OnComplete([this, landing] {
        Extension::InVisiable(m_JumpManImage.get());
        if (landing == 0) {
            Extension::Visiable(m_DownManImage.get());
        } else {
            Extension::Visiable(m_GetManImage.get());
            Extension::Visiable(landing == 2 ? m_GoldImage.get() : m_DiamondImage.get());
            if (landing == 2) Extension::Visiable(m_WaterWin.get());
        }
        OpenWakeWindow(false, false, 1);
    });
}
