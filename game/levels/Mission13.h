// Level 13: a car race. The wrench under the sleeper frees the second lever and swaps the
// car; only the second car with the second lever thrown wins.
#pragma once

#include <memory>
#include <vector>

#include "game/levels/MissionBase.h"
#include "platform/engine/asset.h"
#include "platform/engine/registry.h"
#include "platform/engine/transform.h"
#include "platform/engine/ui/graphic.h"

class Mission13 : public MissionBase {
    ENGINE_TYPE(Mission13, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission13>& c);

    void Btn_UpSleepMan();
    void Btn_GetWrench();
    void Btn_RemoveDamp();
    void Btn_ExchangeCar();
    void Btn_Value1Change();
    void Btn_Value2Change();
    void Btn_Go();

    std::vector<engine::Ref<engine::Image>> m_CarImages;
    // 0 and 1: the cars' losing arrivals; 2: the winning one.
    std::vector<engine::Ref<engine::Image>> m_FaceImages;
    engine::Ref<engine::Image> m_Trigger2;
    engine::Ref<engine::Image> m_WrenchImage;
    engine::Ref<engine::Image> m_DampImage;
    std::shared_ptr<engine::Sprite> m_WrenchSprite;
    engine::Ref<engine::RectTransform> m_SleepManTrans;
    // The two lever knobs.
    std::vector<engine::Ref<engine::RectTransform>> m_ValueTrans;
    // The knobs' anchored y for each lever position.
    std::vector<float> m_value1Pos{-315, -265, -216};
    std::vector<float> m_value2Pos{-235, -290};
    int m_value1 = 0;
    int m_value2 = 0;
    int m_carIndex = 0;

  private:
    void MoveKnob(std::size_t knob, const std::vector<float>& positions, int position);
};
