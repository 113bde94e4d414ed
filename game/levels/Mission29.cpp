/*
 * Plays the archer's two kinds of shot, each started by a tap. A tap on a target sends one arrow
 * to a place looked up by index, swaps the whole picture for the hit one, lets that fall and puts
 * it in the man's hands, then passes false to OpenWakeWindow. A tap on the man sends the other
 * arrow up and back down, and passes true. Both block input before anything moves, so the chained
 * tweens and timers run without a second tap cutting in.
 */
#include "game/levels/Mission29.h"

#include <string>

#include "game/levels/LevelCommon.h"
#include "platform/engine/log.h"
#include "platform/engine/tween.h"

namespace {

// Where the arrow flies for each target, and how it is turned on the way.
struct Shot {
    float turnZ;
    engine::Vector2 to;
};
// Indexed like m_Targets and m_TargetsHurts: target 1, for one, turns the arrow by -30 and sends
// it to (26, 132).
constexpr Shot kShots[] = {{0, {192, 104.5f}}, {-30, {26, 132}}, {-45, {117.5f, 300}}};
constexpr int kShotCount = static_cast<int>(sizeof kShots / sizeof kShots[0]);

}  // namespace

void Mission29::Describe(engine::ClassBuilder<Mission29>& c) {
    c.field("m_ManHurt", &Mission29::m_ManHurt)
        .field("m_ManStand", &Mission29::m_ManStand)
        .field("m_ManUp", &Mission29::m_ManUp)
        .field("m_ManGet", &Mission29::m_ManGet)
        .field("m_BowImage", &Mission29::m_BowImage)
        .field("m_ArrowImage", &Mission29::m_ArrowImage)
        .field("m_FlyArrow1", &Mission29::m_FlyArrow1)
        .field("m_FlyArrow2", &Mission29::m_FlyArrow2)
        .field("m_Targets", &Mission29::m_Targets)
        .field("m_TargetsHurts", &Mission29::m_TargetsHurts)
        .handler("Btn_TargerClick", &Mission29::Btn_TargerClick)
        .handler("Btn_ManClick", &Mission29::Btn_ManClick);
}

void Mission29::Btn_TargerClick(int index) {
    // Tested before input is blocked, so a tap that is refused leaves the level playable.
    if (index < 0 || index >= kShotCount || static_cast<std::size_t>(index) >= m_Targets.size() ||
        static_cast<std::size_t>(index) >= m_TargetsHurts.size() || !m_FlyArrow1) {
        engine::LogError("Mission29: no target " + std::to_string(index) + " to shoot at");
        return;
    }
    BlockInput();
    Hide(m_ArrowImage);
    Show(m_FlyArrow1);
    engine::RectTransform* arrow = m_FlyArrow1->rectTransform();
    const Shot& shot = kShots[index];
    if (shot.turnZ != 0) arrow->set_localEulerAngles({0, 0, shot.turnZ});
    engine::tween::Anchor(arrow, shot.to, 0.1f);

    // The flight takes 0.1 seconds, so the arrow rests on the target for about another 0.1 before
    // both vanish.
    After(0.2f, [this, index] {
        Hide(m_FlyArrow1);
        Hide(At(m_Targets, index), false);
        engine::Image* hit = At(m_TargetsHurts, index);
        if (!hit) return;
        Show(hit);
        auto fall = engine::tween::AnchorY(hit->rectTransform(), -340, 1);
        fall->OnComplete([this, index] {
            Show(m_ManGet);
            Hide(m_ManStand, false);
            Hide(m_BowImage);
            engine::Image* target = At(m_TargetsHurts, index);
            if (target && m_ManGet) {
                target->gameObject()->SetParent(m_ManGet->gameObject(), false);
                target->rectTransform()->set_anchoredPosition({-8, 212});
            }
            OpenWakeWindow(false, false, 1);
        });
    });
}

void Mission29::Btn_ManClick() {
    BlockInput();
    Hide(m_ArrowImage);
    Hide(m_BowImage);
    Hide(m_ManStand, false);
    Show(m_FlyArrow2);
    Show(m_ManUp);
    engine::RectTransform* arrow = RectOf(m_FlyArrow2);
    if (!arrow) {
        engine::LogError("Mission29: no arrow to shoot up");
        return;
    }
    // Two yoyo loops of half a second each: up to 350, then back to the starting height, one
    // second in all.
    auto shot = engine::tween::AnchorY(arrow, 350, 0.5f)->SetLoops(2, engine::LoopType::Yoyo);
    engine::Ref<engine::RectTransform> flying(arrow);
    // At the top the arrow turns round, point first towards the man.
    shot->OnStepComplete([flying] {
        if (flying) flying->set_localScale({1, -1, 1});
    });
    shot->OnComplete([this] {
        Hide(m_FlyArrow2);
        Hide(m_ManUp);
        Show(m_ManHurt);
        OpenWakeWindow(true, true, 1);
    });
}
