// Level 40, the last: a man asleep on a stump, a table and a chair. Pulling the supports away
// one by one only lets him down gently; two fingers on either side of the middle at once pull
// the stack apart and drop him.
#pragma once

#include "game/levels/MissionBase.h"
#include "platform/engine/ui/graphic.h"

class Mission40 : public MissionBase {
    ENGINE_TYPE(Mission40, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission40>& c);

    void Update() override;

    void Btn_LeftClick();
    void Btn_RightClick();
    void Btn_StumpClick();
    void Btn_TableClick();
    void Btn_ChairClick();

    engine::Ref<engine::Image> m_ManHitted;
    // The area whose local x tells the two fingers' sides (0 is the middle).
    engine::Ref<engine::RectTransform> m_PartentTrans;
    engine::Ref<engine::RectTransform> m_StumpTrans;
    engine::Ref<engine::RectTransform> m_TableTrans;
    engine::Ref<engine::RectTransform> m_ChairTrans;
    engine::Ref<engine::RectTransform> m_ManTrans;
    // The table's tilt: -1, 0 or 1.
    int m_RotateIndex = 0;

  private:
    bool TwoFingersApart() const;
    void PullApart();
    // Loses once all three supports are gone.
    void CheckSupportsGone();

    // Set in the step that settles the outcome, so the touch poll acts once.
    bool m_Decided = false;
};
