// Level 34, the escape artist in the water tank: the curtain or the broken glass lets him out
// through the door, unless his assistant was knocked out first.
#pragma once

#include <functional>

#include "game/levels/MissionBase.h"
#include "platform/engine/ui/graphic.h"

class Mission34 : public MissionBase {
    ENGINE_TYPE(Mission34, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission34>& c);

    void Btn_GlassClick();
    void Btn_AssistantClick();
    void Btn_CurtainClick();
    // The door itself does nothing; it only catches taps.
    void Btn_DoorClick();

    engine::Ref<engine::Image> m_ManWater;
    engine::Ref<engine::Image> m_ManDie;
    engine::Ref<engine::Image> m_ManDoorStand;
    // Filled from the top: 0 is open, 1 closed.
    engine::Ref<engine::Image> m_CurtainImage;
    engine::Ref<engine::Image> m_DoorOpenImage;
    engine::Ref<engine::Image> m_GlassBreakImage;
    engine::Ref<engine::Image> m_WaterImage;
    engine::Ref<engine::Image> m_AssistantStand;
    engine::Ref<engine::Image> m_AssistantHit;
    bool m_HitAssistant = false;

  private:
    // Draws the curtain shut after `delay` and open again; `closed` runs when it is shut,
    // `opened` when it is open again.
    void DrawCurtain(float delay, std::function<void()> closed, std::function<void()> opened);
    // The man steps out through the door and the level is lost.
    void EscapeThroughDoor();
};
