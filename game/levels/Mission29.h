// Level 29, the archer: every target he shoots falls and he picks it up, still asleep; shot
// straight up, the arrow turns round and comes down on him.
#pragma once

#include <vector>

#include "game/levels/MissionBase.h"
#include "platform/engine/ui/graphic.h"

class Mission29 : public MissionBase {
    ENGINE_TYPE(Mission29, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission29>& c);

    void Btn_TargerClick(int index);
    void Btn_ManClick();

    engine::Ref<engine::Image> m_ManHurt;
    engine::Ref<engine::Image> m_ManStand;
    // Aiming up.
    engine::Ref<engine::Image> m_ManUp;
    // Holding a target.
    engine::Ref<engine::Image> m_ManGet;
    engine::Ref<engine::Image> m_BowImage;
    // The arrow lying on the bow.
    engine::Ref<engine::Image> m_ArrowImage;
    // The arrow towards a target.
    engine::Ref<engine::Image> m_FlyArrow1;
    // The arrow shot upward.
    engine::Ref<engine::Image> m_FlyArrow2;
    // Each target whole and hit, by index.
    std::vector<engine::Ref<engine::Image>> m_Targets;
    std::vector<engine::Ref<engine::Image>> m_TargetsHurts;
};
