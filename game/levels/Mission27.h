// Level 27, the television: whatever breaks the set, he mends it and watches on (loss); three
// taps on him give a switch that knocks him out of his chair (win).
#pragma once

#include "game/levels/MissionBase.h"
#include "platform/engine/ui/graphic.h"

class Mission27 : public MissionBase {
    ENGINE_TYPE(Mission27, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission27>& c);

    void Btn_ManClick();
    void Btn_ScreenClick();
    void Btn_CloseTV();

    engine::Ref<engine::Image> m_ManNormal;
    engine::Ref<engine::Image> m_ManControl;
    engine::Ref<engine::Image> m_ManFix;
    engine::Ref<engine::Image> m_ManHited;
    engine::Ref<engine::Image> m_HandControl;
    engine::Ref<engine::Image> m_HandMagic;
    engine::Ref<engine::Image> m_TVNormal;
    engine::Ref<engine::Image> m_TVScreen1;
    engine::Ref<engine::Image> m_TVScreen2;
    engine::Ref<engine::Image> m_TVScreenBreak;
    engine::Ref<engine::Image> m_TVBreak;
    engine::Ref<engine::Image> m_CloseTV;
    engine::Ref<engine::Image> m_MagicFix;
    engine::Ref<engine::Image> m_FixEffect;
    engine::Ref<engine::Image> m_Bandage1;
    engine::Ref<engine::Image> m_Bandage2;
    engine::Ref<engine::RectTransform> m_BoomTrans;
    // Plain taps on the screen so far.
    int m_SwitchScreen = 0;
    // Taps on the man without the switch so far.
    int m_ManClickTime = 0;

  private:
    void SetTVTaps(bool on);
    void Explode();
    void SawScreen();
    void BlowUpScreen();
    void SwitchChannel();
    void BreakScreen();
};
