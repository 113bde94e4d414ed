/*
 * Tells a hold on the top from ordinary taps. Update watches presses and releases itself and keeps
 * a one-second Timer routine going while nothing is released; the two click handlers work beside
 * it. A full hold wins, while a second click on the top or a click on the room loses. The outcome
 * sets m_Decided, after which Update does nothing and a waiting Timer returns.
 */
#include "game/levels/Mission39.h"

#include <vector>

#include "game/levels/LevelCommon.h"
#include "platform/engine/input.h"
#include "platform/engine/tween.h"

namespace {

// The top's hold area in the room's local coordinates (bounds excluded).
constexpr float kTopHalfWidth = 70;
constexpr float kTopBottom = 34;
constexpr float kTopTop = 200;
constexpr const char* kHold = "Timer";

// The area lies wholly above the room's origin: (0, 100) is inside, (0, -100) is not, and (70,
// 100) just misses because the comparisons are strict.
bool InTopArea(engine::Vector2 p) {
    return p.x > -kTopHalfWidth && p.x < kTopHalfWidth && p.y > kTopBottom && p.y < kTopTop;
}

}  // namespace

void Mission39::Describe(engine::ClassBuilder<Mission39>& c) {
    c.field("m_Anim", &Mission39::m_Anim)
        .field("m_BgTrans", &Mission39::m_BgTrans)
        .field("m_TopTrans", &Mission39::m_TopTrans)
        .field("m_ClickTimes", &Mission39::m_ClickTimes)
        .field("m_DownTime", &Mission39::m_DownTime)
        .handler("Btn_TopClick", &Mission39::Btn_TopClick)
        .handler("Btn_BgClick", &Mission39::Btn_BgClick);
}

bool Mission39::PressedOnTop() const {
    for (const engine::Vector2& screen : PressesThisFrame()) {
        engine::Vector2 local;
        // Measuring in the room's coordinates keeps the area still while the top wobbles. `local`
        // is tested only after a successful conversion, and Update has already made sure that the
        // room exists.
        if (engine::RectTransform::ScreenPointToLocalPointInRectangle(m_BgTrans.get(), screen,
                                                                      &local) &&
            InTopArea(local))
            return true;
    }
    return false;
}

void Mission39::Update() {
    if (m_Decided || IsEnded() || !m_BgTrans) return;
    if (PressedOnTop()) {
        // Every press on the top starts the hold afresh.
        engine::StopRoutine(this, kHold);
        engine::StartRoutine(this, Timer(), kHold);
    }
    // Any release ends the hold, even that of a finger that was not on the top, since touches are
    // not matched to the press that started it.
    bool released = engine::Input::GetMouseButtonUp(0);
    for (int i = 0; i < engine::Input::touchCount(); ++i) {
        const engine::TouchPhase phase = engine::Input::GetTouch(i).phase;
        if (phase == engine::TouchPhase::Ended || phase == engine::TouchPhase::Canceled)
            released = true;
    }
    // This comes after the start above, so a press and release within one frame leave no timer
    // running.
    if (released) engine::StopAllRoutines(this);
}

engine::Routine Mission39::Timer() {
    co_await engine::WaitForSeconds(1);
    // A click may have settled the level during the wait, and its ending must not be followed by
    // this one.
    if (m_Decided) co_return;
    m_Decided = true;
    BlockInput();
    engine::RectTransform* top = m_TopTrans.get();
    if (!top) {
        OpenWakeWindow(true, true, 1);
        co_return;
    }
    // The wobble from a first click lasts up to two loops of 5 s and may still be turning the top,
    // so it is killed before the new shake.
    engine::tween::Kill(top);
    engine::tween::ShakeRotation(top, 1, engine::Vector3{0, 0, 45}, 10, 90, false, true)
        ->OnComplete([this] {
            OpenWakeWindow(true, true, 1);
            if (!m_TopTrans) return;
            engine::tween::LocalRotate(m_TopTrans.get(), {0, 0, 45}, 0.25f)->OnComplete([this] {
                if (m_Anim) m_Anim->Stop();
            });
        });
}

void Mission39::Btn_TopClick() {
    engine::RectTransform* top = m_TopTrans.get();
    // The first click only tilts the top and sets it wobbling, leaving the level open; the second
    // falls through to the losing end.
    if (++m_ClickTimes == 1) {
        if (!top) return;
        top->set_localEulerAngles({0, 0, -20});
        engine::tween::ShakeRotation(top, 5, engine::Vector3{0, 0, 5}, 1, 90, false, true)
            ->SetLoops(2);
        return;
    }
    m_Decided = true;
    BlockInput();
    if (top) {
        engine::tween::Kill(top);
        top->set_localEulerAngles({0, 0, 0});
    }
    OpenWakeWindow(false, false, 1);
}

void Mission39::Btn_BgClick() {
    m_Decided = true;
    BlockInput();
    engine::RectTransform* room = m_BgTrans.get();
    if (!room) {
        OpenWakeWindow(false, false, 1);
        return;
    }
    // By makes the turn relative, so the room spins once all the way round; as a target angle,
    // -360 would be the pose of 0.
    engine::tween::LocalRotate(room, {0, 0, -360}, 0.5f, engine::RotateMode::By)
        ->OnComplete([this] { OpenWakeWindow(false, false, 1); });
}
