/*
 * Decides a race by one latched flag. Update watches the accelerometer and sets m_RotateLine when
 * the start line is in view and the phone is tilted far enough; Btn_LightClick reads the flag,
 * plays the matching drive and opens the ending. The items used in Btn_CarClcik change the picture
 * but not the result.
 */
#include "game/levels/Mission21.h"

#include "core/extension.h"
#include "game/levels/LevelCommon.h"
#include "platform/engine/input.h"
#include "platform/engine/tween.h"

using Korvane::Core::Extension;

namespace {

constexpr float kTiltLeft = -0.5f;
// The strip's x once the start line's panel is in view.
constexpr float kLinePanelX = -600;
constexpr float kLineAngle = 25;
constexpr float kEndDelay = 2;

}  // namespace

void Mission21::Describe(engine::ClassBuilder<Mission21>& c) {
    c.field("m_ManWin", &Mission21::m_ManWin)
        .field("m_LigtRed", &Mission21::m_LigtRed)
        .field("m_LightGreen", &Mission21::m_LightGreen)
        .field("m_RopeCar", &Mission21::m_RopeCar)
        .field("m_BreakCar", &Mission21::m_BreakCar)
        .field("m_LineTrans", &Mission21::m_LineTrans)
        .field("m_EnemyCar", &Mission21::m_EnemyCar)
        .field("m_MyCar", &Mission21::m_MyCar)
        .field("m_RotateLine", &Mission21::m_RotateLine)
        .field("m_lastX", &Mission21::m_lastX)
        .handler("Btn_CarClcik", &Mission21::Btn_CarClcik)
        .handler("Btn_LightClick", &Mission21::Btn_LightClick);
}

void Mission21::Update() {
    if (m_RotateLine || IsInputBlocked()) return;
    // A strip at x -640 counts as in view; at x -320 the tilt is ignored.
    if (!m_PanelsTrans || m_PanelsTrans->anchoredPosition().x > kLinePanelX) return;
    const float x = engine::Input::acceleration().x;
    // A reading of -0.6 swings the line, -0.5 does not. The flag is set as the turn starts, so a
    // green light during that half second already wins.
    if (x < kTiltLeft && m_LineTrans) {
        engine::tween::LocalRotate(m_LineTrans.get(), {0, 0, kLineAngle}, 0.5f);
        m_RotateLine = true;
    }
    m_lastX = x;
}

void Mission21::Btn_CarClcik() {
    // Whichever picture is shown first bars the other, and returning before UseSelected leaves the
    // second item unspent.
    if (Shown(m_RopeCar) || Shown(m_BreakCar)) return;
    if (UseSelected("M21Rope"))
        Extension::ShowImage(m_RopeCar.get());
    else if (UseSelected("M21Hummer"))
        Extension::ShowImage(m_BreakCar.get());
}

void Mission21::Btn_LightClick() {
    BlockInput();
    Hide(m_LigtRed);
    Show(m_LightGreen);
    if (m_PanelsTrans) engine::tween::AnchorX(m_PanelsTrans.get(), -640, 1);
    // Blocked input also halts Update, so the flag cannot change after this tap. The player's car
    // is sent 50 further than the rival's in both cases; the flag, not the positions, settles the
    // race.
    const bool won = m_RotateLine;
    if (won) {
        engine::tween::AnchorX(m_EnemyCar.get(), 600, 1);
        engine::tween::AnchorX(m_MyCar.get(), 650, 1);
    } else {
        engine::tween::AnchorX(m_EnemyCar.get(), 680, 1);
        auto drive = engine::tween::AnchorX(m_MyCar.get(), 730, 1);
        engine::Ref<engine::Image> rivalWins = m_ManWin;
        drive->OnComplete([rivalWins] { Extension::ShowImage(rivalWins.get()); });
    }
    OpenWakeWindow(won, won, kEndDelay);
}
