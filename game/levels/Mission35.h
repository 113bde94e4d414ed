// Level 35, the man on the railway: the light, the switch and the hammer on the man all
// save him from the train; only the hole in the ground wakes him.
#pragma once

#include <memory>

#include "game/levels/MissionBase.h"
#include "platform/engine/asset.h"
#include "platform/engine/ui/graphic.h"

class Mission35 : public MissionBase {
    ENGINE_TYPE(Mission35, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission35>& c);

    void Btn_TrafficLightClick();
    void Btn_SwitchCLick();
    void Btn_ManClick();
    void Btn_Hole();

    engine::Ref<engine::Image> m_RedLight;
    engine::Ref<engine::Image> m_SpiderMan;
    engine::Ref<engine::Image> m_HummerImage;
    engine::Ref<engine::Image> m_HoleImage;
    engine::Ref<engine::RectTransform> m_ManTrans;
    engine::Ref<engine::RectTransform> m_TrainTrans;
    engine::Ref<engine::RectTransform> m_TrainTran2;
    std::shared_ptr<engine::Sprite> m_TrainBreak;
};
