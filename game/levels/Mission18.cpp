/*
 * Runs the level on tweens: Start sets the cars looping along x, and two tap handlers decide how
 * the man's walk ends. A first car tap lifts the cars and starts the walk; a second drops them,
 * and the man's height at that moment picks win or loss. A light tap, before or after the lift,
 * replaces the walk with a shorter one that ends in a loss. m_UpCar tells the two car taps apart,
 * and m_Stop lets the driving loops run out.
 */
#include "game/levels/Mission18.h"

#include "game/levels/LevelCommon.h"
#include "platform/engine/tween.h"

namespace {

// The far pavement, where the man is safe.
constexpr engine::Vector2 kFarSide{138, 151};
// Car heights: DropCars brings a car back to y -98, LiftCars raises it to y 0.
constexpr float kRoadY = -98;
constexpr float kLiftedY = 0;
// Between these heights (both excluded) the man is under the cars.
constexpr float kUnderCarsMin = -300;
constexpr float kUnderCarsMax = 33;

}  // namespace

void Mission18::Describe(engine::ClassBuilder<Mission18>& c) {
    c.field("m_RedLights", &Mission18::m_RedLights)
        .field("m_CarShadows", &Mission18::m_CarShadows)
        .field("m_ManDownSprite", &Mission18::m_ManDownSprite)
        .field("m_CarTrans", &Mission18::m_CarTrans)
        .field("m_ManTrans", &Mission18::m_ManTrans)
        .field("m_UpCar", &Mission18::m_UpCar)
        .field("m_Stop", &Mission18::m_Stop)
        .handler("Btn_LightClick", &Mission18::Btn_LightClick)
        .handler("Btn_CarClick", &Mission18::Btn_CarClick);
}

void Mission18::Start() {
    for (std::size_t i = 0; i < m_CarTrans.size(); ++i) {
        engine::RectTransform* car = m_CarTrans[i].get();
        if (!car) continue;
        // Starts are staggered by half a second: car 0 at 0 s, car 1 at 0.5 s, car 2 at 1 s. After
        // a red light the step callback ends the loop, so a car finishes its pass instead of
        // halting mid-road.
        engine::tween::AnchorX(car, 534.5f, 1)
            ->SetEase(engine::Ease::Linear)
            ->SetLoops(-1, engine::LoopType::Restart)
            ->SetDelay(0.5f * static_cast<float>(i))
            ->OnStepComplete([this, car] {
                if (m_Stop) engine::tween::Kill(car);
            });
    }
}

engine::TweenPtr Mission18::WalkAcross(float duration) {
    if (!m_ManTrans) return nullptr;
    return engine::tween::Anchor(m_ManTrans.get(), kFarSide, duration)->SetDelay(1);
}

void Mission18::Btn_LightClick() {
    BlockInput();
    m_Stop = true;
    Hide(At(m_RedLights, 0));
    Show(At(m_RedLights, 1));
    // A walk already under way (cars lifted) gives way to this one, which ends the level.
    if (m_ManTrans) engine::tween::Kill(m_ManTrans.get());
    if (auto walk = WalkAcross(1)) walk->OnComplete([this] { OpenWakeWindow(false, false, 1); });
}

void Mission18::Btn_CarClick() {
    if (m_UpCar)
        DropCars();
    else
        LiftCars();
}

void Mission18::LiftCars() {
    for (std::size_t i = 0; i < m_CarTrans.size(); ++i) {
        engine::RectTransform* car = m_CarTrans[i].get();
        if (!car) continue;
        // Ends the endless x loop first, so the car rises from wherever it was on the road.
        engine::tween::Kill(car);
        engine::tween::AnchorY(car, kLiftedY, 0.5f);
        if (engine::Image* shadow = At(m_CarShadows, static_cast<int>(i))) {
            // Read as the lift begins, so the shadow lies below the car's road position: a car at
            // (100, -98) puts it at (104.5, -148.5).
            shadow->rectTransform()->set_anchoredPosition(car->anchoredPosition() +
                                                          engine::Vector2{4.5f, -50.5f});
            Show(shadow);
        }
    }
    m_UpCar = true;
    if (auto walk = WalkAcross(2)) {
        walk->OnComplete([this] {
            BlockInput();
            OpenWakeWindow(false, false, 1);
        });
    }
}

void Mission18::DropCars() {
    BlockInput();
    engine::RectTransform* man = m_ManTrans.get();
    // Stops him where he is, and cancels the walk if it is still waiting to start.
    if (man) engine::tween::Kill(man);
    for (std::size_t i = 0; i < m_CarTrans.size(); ++i) {
        if (engine::RectTransform* car = m_CarTrans[i].get())
            engine::tween::AnchorY(car, kRoadY, 0.5f);
        Hide(At(m_CarShadows, static_cast<int>(i)));
    }
    // A missing man gets y -300, which the strict comparison rejects, so that case is a loss.
    // Heights of -299 and 32 win, 33 does not.
    const float y = man ? man->anchoredPosition().y : kUnderCarsMin;
    if (y > kUnderCarsMin && y < kUnderCarsMax) {
        SetPicture(ImageOf(m_ManTrans), m_ManDownSprite);
        OpenWakeWindow(true, true, 1);
    } else {
        OpenWakeWindow(false, false, 1);
    }
}
