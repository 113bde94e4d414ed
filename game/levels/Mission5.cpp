#include "game/levels/Mission5.h"

#include <array>

#include "core/extension.h"
#include "game/levels/LevelCommon.h"
#include "game/shell/GameDataManager.h"
#include "game/shell/Window_Bag.h"
#include "platform/engine/tween.h"

using Korvane::Core::Extension;

namespace {

// Where a shot reaches, in the slingshot's own frame: the sleeper's bed and the ball player.
constexpr engine::Vector2 kSleeperPos{-5, 583};
constexpr engine::Vector2 kBallPlayerPos{91, 576};

// The slingshot's loads, in the order they are checked, with their m_SetImages index.
struct SlingLoad {
    bool Mission5::*flag;
    const char* item;
    std::shared_ptr<engine::Sprite> Mission5::*sprite;
};
constexpr std::array<SlingLoad, 5> kLoads{{
    {&Mission5::m_SetBird, "Bird", &Mission5::m_BirdSprite},
    {&Mission5::m_SetAirPlane, "AirPlane", &Mission5::m_AirPlaneSprite},
    {&Mission5::m_SetGameConsolo, "GameConsolo", &Mission5::m_GameConsoloSprite},
    {&Mission5::m_SetBall, "Ball", &Mission5::m_BallSprite},
    {&Mission5::m_SetMan, "Man", &Mission5::m_ManSprite},
}};
constexpr int kBall = 3;
constexpr int kMan = 4;

void TapsOff(engine::Image* image) {
    if (image) image->set_raycastTarget(false);
}

}  // namespace

void Mission5::Describe(engine::ClassBuilder<Mission5>& c) {
    c.field("m_ManImage", &Mission5::m_ManImage)
        .field("m_BirdImage", &Mission5::m_BirdImage)
        .field("m_AirPlaneImage", &Mission5::m_AirPlaneImage)
        .field("m_GameConsoloImage", &Mission5::m_GameConsoloImage)
        .field("m_TableImages", &Mission5::m_TableImages)
        .field("m_BallImage", &Mission5::m_BallImage)
        .field("m_XImage", &Mission5::m_XImage)
        .field("m_BallPlayerImage", &Mission5::m_BallPlayerImage)
        .field("m_BallPlayerHitImage", &Mission5::m_BallPlayerHitImage)
        .field("m_ManGetImage", &Mission5::m_ManGetImage)
        .field("m_GetImages", &Mission5::m_GetImages)
        .field("m_SetImages", &Mission5::m_SetImages)
        .field("m_ShotTrigger", &Mission5::m_ShotTrigger)
        .field("m_StraightImage", &Mission5::m_StraightImage)
        .field("m_BendImage", &Mission5::m_BendImage)
        .field("m_ManOutImage", &Mission5::m_ManOutImage)
        .field("m_GameConsoloSprite", &Mission5::m_GameConsoloSprite)
        .field("m_AirPlaneSprite", &Mission5::m_AirPlaneSprite)
        .field("m_BirdSprite", &Mission5::m_BirdSprite)
        .field("m_ManSprite", &Mission5::m_ManSprite)
        .field("m_BallSprite", &Mission5::m_BallSprite)
        .handler("Btn_XClick", &Mission5::Btn_XClick)
        .handler("Btn_BallPlayerClick", &Mission5::Btn_BallPlayerClick)
        .handler("Btn_ManClick", &Mission5::Btn_ManClick)
        .handler("Btn_GetBall", &Mission5::Btn_GetBall)
        .handler("Btn_GetGameConsolo", &Mission5::Btn_GetGameConsolo)
        .handler("Btn_GetAirPlane", &Mission5::Btn_GetAirPlane)
        .handler("Btn_GetBird", &Mission5::Btn_GetBird)
        .handler("Btn_OpenLeftTable", &Mission5::Btn_OpenLeftTable)
        .handler("Btn_OpenRightTable", &Mission5::Btn_OpenRightTable)
        .handler("Btn_SetSlingShot", &Mission5::Btn_SetSlingShot);
}

void Mission5::Take(const char* name, const std::shared_ptr<engine::Sprite>& sprite) {
    if (Window_Bag* bag = m_Bag.get())
        bag->GetItem(ItemInfo(name, sprite, ItemType::Normal, nullptr), true);
}

engine::Image* Mission5::LoadImage(int index) const {
    const auto i = static_cast<std::size_t>(index);
    return i < m_SetImages.size() ? m_SetImages[i].get() : nullptr;
}

void Mission5::Btn_GetBall() {
    Extension::HideImage(m_BallImage.get(), false);
    Take("Ball", m_BallSprite);
}

void Mission5::Btn_GetGameConsolo() {
    Take("GameConsolo", m_GameConsoloSprite);
    Extension::HideImage(m_GameConsoloImage.get(), false);
}

void Mission5::Btn_GetAirPlane() {
    Take("AirPlane", m_AirPlaneSprite);
    Extension::HideImage(m_AirPlaneImage.get(), false);
}

void Mission5::Btn_GetBird() {
    Take("Bird", m_BirdSprite);
    Extension::HideImage(m_BirdImage.get(), false);
}

void Mission5::Btn_OpenLeftTable() {
    if (!m_TableImages.empty()) Extension::Visiable(m_TableImages[0].get(), false);
}

void Mission5::Btn_OpenRightTable() {
    if (m_TableImages.size() > 1) Extension::Visiable(m_TableImages[1].get(), false);
    Extension::Visiable(m_GameConsoloImage.get(), true);
}

void Mission5::Btn_XClick() {
    engine::Image* x = m_XImage.get();
    if (!x) return;
    engine::tween::LocalRotate(x->rectTransform(), {45, 0, 0}, 0.5f);
    engine::tween::AnchorY(x->rectTransform(), -61, 0.5f)->OnComplete([this] {
        Extension::ShowImage(m_BallPlayerImage.get(), true);
    });
}

void Mission5::Btn_SetSlingShot() {
    for (std::size_t i = 0; i < kLoads.size(); ++i) {
        const SlingLoad& load = kLoads[i];
        if (!(this->*load.flag)) continue;
        Extension::InVisiable(LoadImage(static_cast<int>(i)));
        Take(load.item, this->*load.sprite);
        this->*load.flag = false;
        Extension::Visiable(m_StraightImage.get());
        Extension::InVisiable(m_BendImage.get());
        return;
    }
    Window_Bag* bag = m_Bag.get();
    if (!bag) return;
    for (std::size_t i = 0; i < kLoads.size(); ++i) {
        const SlingLoad& load = kLoads[i];
        if (!bag->IsSelect(load.item)) continue;
        this->*load.flag = true;
        Extension::Visiable(LoadImage(static_cast<int>(i)));
        Extension::InVisiable(m_StraightImage.get());
        Extension::Visiable(m_BendImage.get());
        bag->UseItem(true);
        return;
    }
}

void Mission5::Btn_ManClick() {
    for (int k = 0; k < 3; ++k) {
        const SlingLoad& load = kLoads[static_cast<std::size_t>(k)];
        if (!(this->*load.flag)) continue;
        BlockInput();
        this->*load.flag = false;
        engine::Image* shot = LoadImage(k);
        TapsOff(m_ShotTrigger.get());
        if (!shot) return;
        engine::tween::Anchor(shot->rectTransform(), kSleeperPos, 0.1f);
        engine::tween::Scale(shot->rectTransform(), 0.5f, 0.1f)->OnComplete([this, k, shot] {
            Extension::InVisiable(shot);
            if (static_cast<std::size_t>(k) < m_GetImages.size())
                Extension::Visiable(m_GetImages[static_cast<std::size_t>(k)].get());
            Extension::InVisiable(m_ManImage.get(), false);
            Extension::Visiable(m_ManGetImage.get());
            OpenWakeWindow(false, false, 1);
        });
        return;
    }
    if (m_SetBall) {
        BlockInput();
        m_SetBall = false;
        TapsOff(m_ShotTrigger.get());
        engine::Image* ball = LoadImage(kBall);
        if (!ball) return;
        engine::tween::Anchor(ball->rectTransform(), kSleeperPos, 0.1f)->OnComplete([this, ball] {
            Extension::InVisiable(m_ManImage.get(), false);
            engine::tween::AnchorY(ball->rectTransform(), 264, 1)->SetEase(engine::Ease::OutBounce);
            engine::tween::ShakeRotation(ball->rectTransform(), 3, engine::Vector3{0, 0, 90}, 5, 45)
                ->OnComplete([this, ball] {
                    Extension::InVisiable(ball);
                    Extension::Visiable(m_ManOutImage.get());
                    OpenWakeWindow(false, false, 1);
                });
        });
        return;
    }
    if (m_LeftBall) {
        Extension::HideImage(m_ManImage.get(), false);
        Take("Man", m_ManSprite);
        return;
    }
    if (engine::Image* ball = m_BallImage.get()) {
        engine::tween::AnchorY(ball->rectTransform(), 25, 1)->SetEase(engine::Ease::OutBounce);
        engine::tween::AnchorX(ball->rectTransform(), -216.5f, 1);
    }
    m_LeftBall = true;
}

void Mission5::Btn_BallPlayerClick() {
    if (!m_SetMan) return;
    BlockInput();
    m_SetMan = false;
    TapsOff(m_ShotTrigger.get());
    engine::Image* man = LoadImage(kMan);
    if (!man) return;
    engine::tween::Anchor(man->rectTransform(), kBallPlayerPos, 0.2f)->OnComplete([this, man] {
        Extension::Visiable(m_BallPlayerHitImage.get());
        Extension::InVisiable(m_BallPlayerImage.get());
        engine::tween::AnchorX(man->rectTransform(), -400, 0.2f);
        OpenWakeWindow(true, true, 1);
    });
}
