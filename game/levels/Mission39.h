// Level 39, the spinning top that keeps the sleeper dreaming: taps only make it wobble (a
// second one stops it), a tap on the room spins the room; a finger held on the top for a
// second topples it.
#pragma once

#include "game/levels/MissionBase.h"
#include "game/levels/PlayFrameBySprites.h"
#include "platform/engine/routine.h"

class Mission39 : public MissionBase {
    ENGINE_TYPE(Mission39, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission39>& c);

    void Update() override;

    void Btn_TopClick();
    void Btn_BgClick();
    // The hold on the top: a finger still down after a second topples it.
    engine::Routine Timer();

    engine::Ref<PlayFrameBySprites> m_Anim;
    // The room; presses are measured in its local coordinates.
    engine::Ref<engine::RectTransform> m_BgTrans;
    engine::Ref<engine::RectTransform> m_TopTrans;
    int m_ClickTimes = 0;
    float m_DownTime = 0;

  private:
    bool PressedOnTop() const;

    // Set in the step that settles the outcome: from then on presses change nothing, even
    // while the ending's own motion still plays.
    bool m_Decided = false;
};
