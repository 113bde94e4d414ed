/*
 * Polls the accelerometer each frame to decide how a rope walk ends. A press on empty space starts
 * a five-second tween to the far side; after that Update passes every reading to the upright or
 * the upside-down check, whichever posture the last tap on the man left. Upright, a strong
 * sideways tilt, four shakes or simply arriving loses; upside down, four shakes win. Every ending
 * calls Finish, whose flag stops further polling.
 */
#include "game/levels/Mission36.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/levels/LevelCommon.h"
#include "platform/engine/input.h"
#include "platform/engine/ui/event_system.h"

namespace {

// The far side of the rope, and how long the walk there takes.
constexpr float kFarSideX = 550;
constexpr float kWalkSeconds = 5;
// A sideways tilt past this throws the upright man off; a swing past kShake is one shake.
constexpr float kCrawlTilt = 0.75f;
constexpr float kShake = 0.5f;
constexpr int kShakesToFall = 4;

}  // namespace

void Mission36::Describe(engine::ClassBuilder<Mission36>& c) {
    c.field("m_ManUpImage", &Mission36::m_ManUpImage)
        .field("m_BalanceImage", &Mission36::m_BalanceImage)
        .field("m_ManCrawlImage", &Mission36::m_ManCrawlImage)
        .field("m_ManDieImage", &Mission36::m_ManDieImage)
        .field("m_ManMoveTrans", &Mission36::m_ManMoveTrans)
        .field("m_RopeTrans", &Mission36::m_RopeTrans)
        .field("m_Started", &Mission36::m_Started)
        .field("m_ManDown", &Mission36::m_ManDown)
        .field("m_Finish", &Mission36::m_Finish)
        .field("m_LastDownMoveDir", &Mission36::m_LastDownMoveDir)
        .field("m_LastUpMoveDir", &Mission36::m_LastUpMoveDir)
        .field("m_DownMoveTimes", &Mission36::m_DownMoveTimes)
        .field("m_UpMoveTimes", &Mission36::m_UpMoveTimes)
        .handler("Btn_ManClick", &Mission36::Btn_ManClick);
}

void Mission36::Update() {
    if (m_Finish) return;
    if (!m_Started) {
        if (PressedOnEmptySpace()) StartWalk();
        return;
    }
    const engine::Vector3 a = engine::Input::acceleration();
    if (m_ManDown)
        PollUpsideDown(a.x, a.y);
    else
        PollUpright(a.x, a.y);
}

void Mission36::StartWalk() {
    m_Started = true;
    if (!m_ManMoveTrans) return;
    m_Walk = engine::tween::AnchorX(m_ManMoveTrans.get(), kFarSideX, kWalkSeconds)
                 ->SetEase(engine::Ease::Linear)
                 ->OnComplete([this] {
                     // Another ending may already have been settled; without this check a
                     // completed walk could open a second window.
                     if (m_Finish) return;
                     Finish();
                     OpenWakeWindow(false, false, 0);
                 });
}

bool Mission36::CountShake(float value, float& last, int& times) {
    // A shake counts only if it swings against the last counted one, so holding the phone tilted
    // counts once. From last 0, the readings 0.6, 0.7, -0.6, -0.2, 0.8 count three times: 0.7
    // repeats the direction and -0.2 is too weak.
    if (!((value > kShake && last <= 0) || (value < -kShake && last >= 0))) return false;
    ++times;
    last = value;
    return true;
}

void Mission36::PollUpright(float x, float y) {
    const float ax = std::fabs(x);
    const float ay = std::fabs(y);
    // The stronger axis alone is judged. With x 0.7 and y 0.6 nothing happens: x leads but is not
    // past 0.75, and y is not counted although it is past kShake.
    if (ax > ay) {
        if (ax <= kCrawlTilt) return;
        if (m_ManCrawlImage) {
            engine::RectTransform* crawl = m_ManCrawlImage->rectTransform();
            // Only a tilt to negative x mirrors and turns the crawling picture; for positive x it
            // keeps the pose it has in the scene.
            if (x < 0) {
                crawl->set_localScale({-1, 1, 1});
                crawl->set_localEulerAngles({0, 0, -85});
            }
        }
        Show(m_ManCrawlImage);
        Hide(m_ManUpImage, false);
        Hide(m_BalanceImage, false);
        Finish();
        // The walk drives the same x as the quick slide below, so it must be killed first or two
        // tweens would pull on the man.
        StopWalk();
        if (m_ManMoveTrans) engine::tween::AnchorX(m_ManMoveTrans.get(), kFarSideX, 1);
        OpenWakeWindow(false, false, 1);
        return;
    }
    // CountShake has to run first, since it updates the counter that the second test reads. The
    // fourth counted shake falls through to the jump.
    if (!CountShake(y, m_LastUpMoveDir, m_UpMoveTimes) || m_UpMoveTimes < kShakesToFall) return;
    Finish();
    StopWalk();
    if (m_ManMoveTrans) engine::tween::AnchorJump(m_ManMoveTrans.get(), {kFarSideX, 0}, 200, 1, 1);
    OpenWakeWindow(false, false, 1);
}

void Mission36::PollUpsideDown(float x, float y) {
    // Here either axis may shake the man off: the stronger reading is used with its sign, and x
    // wins a tie. Both axes share one last value, so y 0.8 followed by x -0.6 makes two shakes.
    const float value = std::fabs(x) < std::fabs(y) ? y : x;
    if (!CountShake(value, m_LastDownMoveDir, m_DownMoveTimes) || m_DownMoveTimes < kShakesToFall)
        return;
    Hide(m_ManUpImage, false);
    Hide(m_BalanceImage, false);
    Show(m_ManDieImage);
    Finish();
    StopWalk();
    if (m_ManDieImage) engine::tween::AnchorY(m_ManDieImage->rectTransform(), -900, 1);
    OpenWakeWindow(true, true, 1);
}

void Mission36::StopWalk() {
    if (m_Walk) m_Walk->Kill();
    m_Walk.reset();
}

void Mission36::Finish() {
    m_Finish = true;
    BlockInput();
}

void Mission36::Btn_ManClick() {
    m_ManDown = !m_ManDown;
    if (!m_ManUpImage) return;
    engine::RectTransform* man = m_ManUpImage->rectTransform();
    engine::Vector3 scale = man->localScale();
    // Only the y scale is set, so the x scale survives. Neither shake counter is reset, so shakes
    // made before a flip still count once the man is turned back.
    scale.y = m_ManDown ? -1 : 1;
    man->set_localScale(scale);
}
