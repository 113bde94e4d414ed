// Level 33, the gunfight at dawn: a press on open ground starts the rival's countdown; the
// man wins only by turning his gun round and firing at himself.
#pragma once

#include "game/levels/MissionBase.h"
#include "platform/engine/routine.h"
#include "platform/engine/ui/graphic.h"

class Mission33 : public MissionBase {
    ENGINE_TYPE(Mission33, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission33>& c);

    void Update() override;

    void Btn_ShotEnemy();
    void Btn_GunClick();
    // Shows 3, 2, 1 and 0 a second each; then the rival shoots first.
    engine::Routine Timer();

    engine::Ref<engine::Image> m_ManStand;
    engine::Ref<engine::Image> m_ManShotEnemy;
    engine::Ref<engine::Image> m_ManShotSelf;
    engine::Ref<engine::Image> m_Gun;
    engine::Ref<engine::Image> m_EnemyStand;
    engine::Ref<engine::Image> m_EnemyShotSelf;
    // The shots' flashes; they grow from nothing when fired.
    engine::Ref<engine::Image> m_ManBoom;
    engine::Ref<engine::Image> m_EnemyBoom;
    engine::Ref<engine::Text> m_TimeText;
    bool m_Started = false;
    // The gun points at the man himself; it stays turned.
    bool m_GunFlip = false;
};
