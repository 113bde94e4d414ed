// Level 21, the street race: tilting the phone while the start line is in view swings the
// line round, so that when the light turns green the rival drives off course.
#pragma once

#include "game/levels/MissionBase.h"
#include "platform/engine/ui/graphic.h"

class Mission21 : public MissionBase {
    ENGINE_TYPE(Mission21, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission21>& c);

    void Update() override;

    void Btn_CarClcik();
    void Btn_LightClick();

    // Shown when the race is lost (the rival's win).
    engine::Ref<engine::Image> m_ManWin;
    engine::Ref<engine::Image> m_LigtRed;
    engine::Ref<engine::Image> m_LightGreen;
    engine::Ref<engine::Image> m_RopeCar;
    engine::Ref<engine::Image> m_BreakCar;
    engine::Ref<engine::RectTransform> m_LineTrans;
    engine::Ref<engine::RectTransform> m_EnemyCar;
    engine::Ref<engine::RectTransform> m_MyCar;
    bool m_RotateLine = false;
    float m_lastX = 0;
};
