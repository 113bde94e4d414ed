/*
 * Drives a slingshot whose single load decides the ending. Items reach the bag through the Btn_Get
 * handlers, and Btn_SetSlingShot moves the selected one onto the sling or the present one back.
 * The flag it sets tells the two target handlers what there is to fire. A bird, plane, console or
 * ball shot at the sleeper loses. The win needs the sleeper himself bagged by tapping him, loaded,
 * and shot at the ball player, whom Btn_XClick brings into view.
 */
#include "game/levels/Mission5.h"

#include <array>

#include "core/extension.h"
#include "game/levels/LevelCommon.h"
#include "platform/engine/tween.h"

using Korvane::Core::Extension;

namespace {

// Where a shot reaches, in the slingshot's own frame: the sleeper's bed and the ball player.
constexpr engine::Vector2 kSleeperPos{-5, 583};
constexpr engine::Vector2 kBallPlayerPos{91, 576};

// The slingshot's loads, in the order they are checked, with their m_SetImages index.
struct SlingLoad {
    // Pointers to members let one loop treat the loads alike although each has its own flag and
    // sprite in the class. The item text must equal the name passed to TakeItem when the thing is
    // picked up, or UseSelected cannot match it.
    bool Mission5::*flag;
    const char* item;
    std::shared_ptr<engine::Sprite> Mission5::*sprite;
};
// The row number is also the index into m_SetImages and, for the first three rows, into
// m_GetImages. Reordering rows means reordering those lists and updating kBall and kMan.
constexpr std::array<SlingLoad, 5> kLoads{{
    {&Mission5::m_SetBird, "Bird", &Mission5::m_BirdSprite},
    {&Mission5::m_SetAirPlane, "AirPlane", &Mission5::m_AirPlaneSprite},
    {&Mission5::m_SetGameConsolo, "GameConsolo", &Mission5::m_GameConsoloSprite},
    {&Mission5::m_SetBall, "Ball", &Mission5::m_BallSprite},
    {&Mission5::m_SetMan, "Man", &Mission5::m_ManSprite},
}};
constexpr int kBall = 3;
constexpr int kMan = 4;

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

void Mission5::Btn_GetBall() {
    Extension::HideImage(m_BallImage.get(), false);
    TakeItem("Ball", m_BallSprite);
}

void Mission5::Btn_GetGameConsolo() {
    TakeItem("GameConsolo", m_GameConsoloSprite);
    Extension::HideImage(m_GameConsoloImage.get(), false);
}

void Mission5::Btn_GetAirPlane() {
    TakeItem("AirPlane", m_AirPlaneSprite);
    Extension::HideImage(m_AirPlaneImage.get(), false);
}

void Mission5::Btn_GetBird() {
    TakeItem("Bird", m_BirdSprite);
    Extension::HideImage(m_BirdImage.get(), false);
}

void Mission5::Btn_OpenLeftTable() {
    Show(At(m_TableImages, 0), false);
}

void Mission5::Btn_OpenRightTable() {
    Show(At(m_TableImages, 1), false);
    Show(m_GameConsoloImage, true);
}

void Mission5::Btn_XClick() {
    engine::Image* x = m_XImage.get();
    if (!x) return;
    engine::tween::LocalRotate(x->rectTransform(), {45, 0, 0}, 0.5f);
    // The ball player appears when the drop ends; the rotation beside it takes the same 0.5
    // seconds, so both are finished by then.
    engine::tween::AnchorY(x->rectTransform(), -61, 0.5f)->OnComplete([this] {
        Extension::ShowImage(m_BallPlayerImage.get(), true);
    });
}

// Toggles the sling between loaded and empty. Unloading ends the tap, so swapping one load for
// another takes two taps and no more than one flag is set at a time.
void Mission5::Btn_SetSlingShot() {
    for (std::size_t i = 0; i < kLoads.size(); ++i) {
        const SlingLoad& load = kLoads[i];
        if (!(this->*load.flag)) continue;
        Hide(At(m_SetImages, static_cast<int>(i)));
        TakeItem(load.item, this->*load.sprite);
        this->*load.flag = false;
        Show(m_StraightImage);
        Hide(m_BendImage);
        return;
    }
    // The sling is empty from here on. The first row whose item is selected gets loaded, and with
    // none of them selected the tap changes nothing.
    for (std::size_t i = 0; i < kLoads.size(); ++i) {
        const SlingLoad& load = kLoads[i];
        if (!UseSelected(load.item)) continue;
        this->*load.flag = true;
        Show(At(m_SetImages, static_cast<int>(i)));
        Hide(m_StraightImage);
        Show(m_BendImage);
        return;
    }
}

// Chooses by state: a bird, plane or console on the sling is fired, then a ball. With none of
// these loaded the tap is on the sleeper directly: the first rolls the ball out and sets
// m_LeftBall, the next takes him into the bag.
void Mission5::Btn_ManClick() {
    for (int k = 0; k < 3; ++k) {
        const SlingLoad& load = kLoads[static_cast<std::size_t>(k)];
        if (!(this->*load.flag)) continue;
        BlockInput();
        this->*load.flag = false;
        engine::Image* shot = At(m_SetImages, k);
        SetTaps(m_ShotTrigger, false);
        if (!shot) return;
        engine::tween::Anchor(shot->rectTransform(), kSleeperPos, 0.1f);
        // The flight and the shrinking both last 0.1 seconds, so one callback ends both. The index
        // k is copied because it still has to pick the matching hit picture after this method has
        // returned.
        engine::tween::Scale(shot->rectTransform(), 0.5f, 0.1f)->OnComplete([this, k, shot] {
            Hide(shot);
            Show(At(m_GetImages, k));
            Hide(m_ManImage, false);
            Show(m_ManGetImage);
            OpenWakeWindow(false, false, 1);
        });
        return;
    }
    if (m_SetBall) {
        BlockInput();
        m_SetBall = false;
        SetTaps(m_ShotTrigger, false);
        engine::Image* ball = At(m_SetImages, kBall);
        if (!ball) return;
        engine::tween::Anchor(ball->rectTransform(), kSleeperPos, 0.1f)->OnComplete([this, ball] {
            Hide(m_ManImage, false);
            engine::tween::AnchorY(ball->rectTransform(), 264, 1)->SetEase(engine::Ease::OutBounce);
            // The loss hangs on the shake, which outlasts the bounce started beside it, so the
            // ball has landed before m_ManOutImage replaces it.
            engine::tween::ShakeRotation(ball->rectTransform(), 3, engine::Vector3{0, 0, 90}, 5, 45)
                ->OnComplete([this, ball] {
                    Hide(ball);
                    Show(m_ManOutImage);
                    OpenWakeWindow(false, false, 1);
                });
        });
        return;
    }
    if (m_LeftBall) {
        Extension::HideImage(m_ManImage.get(), false);
        TakeItem("Man", m_ManSprite);
        return;
    }
    if (engine::Image* ball = m_BallImage.get()) {
        // Separate tweens for the two axes let the fall bounce while the sideways roll does not.
        engine::tween::AnchorY(ball->rectTransform(), 25, 1)->SetEase(engine::Ease::OutBounce);
        engine::tween::AnchorX(ball->rectTransform(), -216.5f, 1);
    }
    m_LeftBall = true;
}

// Reacts to one load only, the sleeper. With anything else on the sling the tap is ignored and the
// load stays where it is.
void Mission5::Btn_BallPlayerClick() {
    if (!m_SetMan) return;
    BlockInput();
    m_SetMan = false;
    SetTaps(m_ShotTrigger, false);
    engine::Image* man = At(m_SetImages, kMan);
    if (!man) return;
    engine::tween::Anchor(man->rectTransform(), kBallPlayerPos, 0.2f)->OnComplete([this, man] {
        Show(m_BallPlayerHitImage);
        Hide(m_BallPlayerImage);
        engine::tween::AnchorX(man->rectTransform(), -400, 0.2f);
        OpenWakeWindow(true, true, 1);
    });
}
