/*
 * Runs a skydive as a chain of tweens that take the falling group to the ground, with one active
 * at a time. m_Step is 0 in the first fall, 1 under the first canopy, 2 falling again and 3 under
 * the reserve; taps advance it, and so do the heights checked in Update. Each change swaps the
 * pictures and replaces the fall with one of another speed. M38Cut adds up the knife's drag and
 * calls Finish, the one route to a landing that wins.
 */
#include "game/levels/Mission38.h"

#include <cmath>

#include "game/levels/LevelCommon.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"

namespace {

constexpr float kGroundY = -2200;
constexpr float kFirstFallSeconds = 7.3f;
constexpr float kCanopySpeed = 100;
constexpr float kFreeFallSpeed = 300;
constexpr float kAutoOpenY = -900;
constexpr float kReserveOpenY = -1300;
constexpr float kCloudTopY = 824;
constexpr float kParachuteGoneY = 1100;
constexpr float kCutLength = 100;

}  // namespace

void Mission38::Describe(engine::ClassBuilder<Mission38>& c) {
    c.field("m_ManNormal", &Mission38::m_ManNormal)
        .field("m_ManParachute", &Mission38::m_ManParachute)
        .field("m_Parachute1", &Mission38::m_Parachute1)
        .field("m_Parachute2", &Mission38::m_Parachute2)
        .field("m_Parachute3", &Mission38::m_Parachute3)
        .field("m_Knife", &Mission38::m_Knife)
        .field("m_MoveTrans", &Mission38::m_MoveTrans)
        .field("m_Clounds", &Mission38::m_Clounds)
        .field("m_Started", &Mission38::m_Started)
        .field("m_Step", &Mission38::m_Step)
        .handler("Btn_ManClick", &Mission38::Btn_ManClick)
        .handler("Finish", &Mission38::Finish);
}

void Mission38::Start() {
    for (const auto& cloud : m_Clounds) {
        if (!cloud) continue;
        // Each cloud draws its own duration and delay so that they do not rise in step. The loop
        // count of -1 repeats for ever, and Restart puts the cloud back at its starting height
        // each time.
        const float seconds = static_cast<float>(LevelRandom::Range(3, 10));
        const float delay = static_cast<float>(LevelRandom::Range(0, 5));
        engine::tween::AnchorY(cloud.get(), kCloudTopY, seconds)
            ->SetEase(engine::Ease::Linear)
            ->SetDelay(delay)
            ->SetLoops(-1, engine::LoopType::Restart);
    }
}

void Mission38::Update() {
    if (IsEnded() || !m_MoveTrans) return;
    if (!m_Started) {
        if (!PressedOnEmptySpace()) return;
        m_Started = true;
        FallFor(kFirstFallSeconds, false);
        return;
    }
    const float y = m_MoveTrans->anchoredPosition().y;
    // These height rules act for a player who does not tap. The step is raised before opening, so
    // the next frame does not open the same parachute again. Step 1 has no rule: without a tap the
    // diver glides under the first canopy to the ground.
    if (m_Step == 0 && y < kAutoOpenY) {
        m_Step = 1;
        OpenFirstParachute();
    } else if (m_Step == 2 && y < kReserveOpenY) {
        m_Step = 3;
        OpenReserve();
    }
}

void Mission38::Btn_ManClick() {
    // Before the jump the diver is still in the plane's door: nothing to open yet.
    if (!m_Started) return;
    // The value before the increment tells which step is being left. Taps after the reserve raise
    // m_Step further, but no branch here or in Update matches those values.
    const int from = m_Step++;
    if (from == 0)
        OpenFirstParachute();
    else if (from == 1)
        CutAwayFirstParachute();
    else if (from == 2)
        OpenReserve();
}

void Mission38::OpenFirstParachute() {
    Hide(m_ManNormal);
    Show(m_Parachute1);
    Show(m_ManParachute);
    Fall(kCanopySpeed, false);
}

void Mission38::CutAwayFirstParachute() {
    Show(m_ManNormal);
    Hide(m_ManParachute);
    Release(m_Parachute1.get());
    Fall(kFreeFallSpeed, false);
}

void Mission38::OpenReserve() {
    Hide(m_ManNormal);
    Show(m_Parachute2, true);
    Show(m_ManParachute);
    Show(m_Parachute3);
    Fall(kCanopySpeed, false);
}

void Mission38::Release(engine::Image* parachute) {
    if (!parachute || !m_MoveTrans) return;
    // As a child of the group the parachute would go on falling with it. It is moved out first so
    // that the tween below works in its new parent's coordinates.
    parachute->gameObject()->SetParent(m_MoveTrans->gameObject()->parent(), true);
    engine::tween::AnchorY(parachute->rectTransform(), kParachuteGoneY, 2);
}

void Mission38::Finish() {
    BlockInput();
    Show(m_Knife);
    engine::StartRoutine(this, DropAfterCut());
}

engine::Routine Mission38::DropAfterCut() {
    // The short wait leaves the knife on screen for a moment before it is hidden; the fall under
    // the reserve goes on meanwhile.
    co_await engine::WaitForSeconds(0.1f);
    Show(m_ManNormal);
    Hide(m_ManParachute);
    Hide(m_Knife);
    Release(m_Parachute2.get());
    Fall(kFreeFallSpeed, true);
}

void Mission38::Fall(float speed, bool success) {
    if (!m_MoveTrans) return;
    // Time is the distance left over the speed: from -900 under a canopy it is 1300 / 100 = 13 s,
    // from -1300 in free fall 900 / 300 = 3 s.
    FallFor((m_MoveTrans->anchoredPosition().y - kGroundY) / speed, success);
}

void Mission38::FallFor(float seconds, bool success) {
    engine::RectTransform* group = m_MoveTrans.get();
    if (!group) return;
    // The old fall must die first. Otherwise two tweens would move the group, and the old one's
    // landing could report its own `success`.
    if (m_Tweener) m_Tweener->Kill();
    m_Tweener = engine::tween::AnchorY(group, kGroundY, seconds);
    m_Tweener->SetEase(engine::Ease::Linear)->OnComplete([this, success] {
        BlockInput();
        OpenWakeWindow(success, success, 0);
    });
}

engine::Routine Mission38::Timer() {
    co_await engine::WaitForSeconds(3);
    OpenFirstParachute();
}

// ---- M38Cut ----

void M38Cut::Describe(engine::ClassBuilder<M38Cut>& c) {
    c.field("m_Mission", &M38Cut::m_Mission).field("m_value", &M38Cut::m_value);
}

void M38Cut::OnDrag(engine::PointerEventData& eventData) {
    if (m_Finished) return;
    // Distance counts in both directions, so rubbing back and forth works: drags of 40, -35 and 30
    // add up to 105 and pass the 100 needed. Vertical movement adds nothing.
    m_value += std::fabs(eventData.delta.x);
    if (m_value < kCutLength) return;
    m_Finished = true;
    if (Mission38* level = m_Mission.get())
        level->Finish();
    else
        engine::LogError("M38Cut: no level to finish");
}
