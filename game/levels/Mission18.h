// Level 18, the crossing: cars drive past in a loop while the man waits; a red light lets him
// cross (a loss), lifting the cars lets him walk under them, and dropping them on him wins.
#pragma once

#include <memory>
#include <vector>

#include "game/levels/MissionBase.h"
#include "platform/engine/asset.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui/graphic.h"

class Mission18 : public MissionBase {
    ENGINE_TYPE(Mission18, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission18>& c);

    void Start() override;
    void Btn_LightClick();
    void Btn_CarClick();

    std::vector<engine::Ref<engine::Image>> m_RedLights;
    std::vector<engine::Ref<engine::Image>> m_CarShadows;
    std::shared_ptr<engine::Sprite> m_ManDownSprite;
    std::vector<engine::Ref<engine::RectTransform>> m_CarTrans;
    engine::Ref<engine::RectTransform> m_ManTrans;
    bool m_UpCar = false;
    bool m_Stop = false;

  private:
    // Walks the man to the far pavement after a second; the walk is a tween of the man, so
    // killing his tweens also cancels a walk that has not started yet.
    engine::TweenPtr WalkAcross(float duration);
    void LiftCars();
    void DropCars();
};
