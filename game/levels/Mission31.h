// Level 31, the corridor of doors: every door but the first leads into the dark. The first,
// entered twice, turns up a blocked passage; an arrow shot at the block opens the way to the
// sleeper.
#pragma once

#include <vector>

#include "game/levels/MissionBase.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui/graphic.h"

class Mission31 : public MissionBase {
    ENGINE_TYPE(Mission31, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission31>& c);

    void Btn_DoorClick(int index);
    void Btn_BlockClick();

    // Each door's open picture, which also takes the door's taps: opaque white while open,
    // transparent when closed again.
    std::vector<engine::Ref<engine::Image>> m_DoorOpens;
    engine::Ref<engine::Image> m_ArrowImage;
    engine::Ref<engine::Image> m_BlockImage;
    engine::Ref<engine::Image> m_BlockOpen;
    engine::Ref<engine::Image> m_Man;
    // The signs over the first door, one per visit; the first shows at the start.
    std::vector<engine::Ref<engine::Image>> m_DoorTexts;
    // The whole view, zoomed into a door.
    engine::Ref<engine::RectTransform> m_Trans;
    engine::Ref<engine::RectTransform> m_ArrowTrans;
    // Times the first door was entered.
    int m_Step = 0;

  private:
    engine::TweenPtr Zoom(float seconds, float x);
    void ComeBack();
};
