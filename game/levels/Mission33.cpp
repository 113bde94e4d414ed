/*
 * Runs a duel against a countdown that begins with the first press on empty space. Timer and
 * Btn_ShotEnemy are the two ways to the end, and the shot stops the countdown. Turning the gun
 * beforehand decides whether that shot passes true or false to OpenWakeWindow; letting the time
 * run out passes false.
 */
#include "game/levels/Mission33.h"

#include <string>

#include "game/levels/LevelCommon.h"
#include "platform/engine/tween.h"

namespace {

constexpr const char* kTimer = "Timer";
constexpr float kShotSeconds = 0.2f;

void Fire(const engine::Ref<engine::Image>& boom) {
    if (boom) engine::tween::Scale(boom->rectTransform(), 1.0f, kShotSeconds);
}

}  // namespace

void Mission33::Describe(engine::ClassBuilder<Mission33>& c) {
    c.field("m_ManStand", &Mission33::m_ManStand)
        .field("m_ManShotEnemy", &Mission33::m_ManShotEnemy)
        .field("m_ManShotSelf", &Mission33::m_ManShotSelf)
        .field("m_Gun", &Mission33::m_Gun)
        .field("m_EnemyStand", &Mission33::m_EnemyStand)
        .field("m_EnemyShotSelf", &Mission33::m_EnemyShotSelf)
        .field("m_ManBoom", &Mission33::m_ManBoom)
        .field("m_EnemyBoom", &Mission33::m_EnemyBoom)
        .field("m_TimeText", &Mission33::m_TimeText)
        .field("m_Started", &Mission33::m_Started)
        .field("m_GunFlip", &Mission33::m_GunFlip)
        .handler("Btn_ShotEnemy", &Mission33::Btn_ShotEnemy)
        .handler("Btn_GunClick", &Mission33::Btn_GunClick);
}

void Mission33::Update() {
    if (m_Started || !PressedOnEmptySpace()) return;
    m_Started = true;
    engine::StartRoutine(this, Timer(), kTimer);
}

engine::Routine Mission33::Timer() {
    // Four waits of one second, so the rival fires about four seconds after the start.
    for (int i = 3; i >= 0; --i) {
        if (m_TimeText) m_TimeText->set_text(std::to_string(i));
        co_await engine::WaitForSeconds(1);
    }
    BlockInput();
    Hide(m_EnemyStand, false);
    Show(m_EnemyShotSelf);
    Fire(m_EnemyBoom);
    OpenWakeWindow(false, false, 1);
}

void Mission33::Btn_GunClick() {
    if (!m_Gun) return;
    // With its taps off the gun isn't turned again; the negative x scale mirrors it.
    SetTaps(m_Gun, false);
    m_Gun->rectTransform()->set_localScale({-1, 1, 1});
    m_GunFlip = true;
}

void Mission33::Btn_ShotEnemy() {
    // Stopped first, so that Timer can't go on to play the rival's ending over this one.
    engine::StopAllRoutines(this);
    BlockInput();
    if (m_TimeText) m_TimeText->set_text("");
    Hide(m_ManStand, false);
    Hide(m_Gun, false);
    const bool result = m_GunFlip;
    if (result) {
        Show(m_ManShotSelf);
        Fire(m_ManBoom);
    } else {
        Show(m_ManShotEnemy);
        Fire(m_EnemyBoom);
    }
    OpenWakeWindow(result, result, 1);
}
