// Level 20, the sad girl: the teddy bear cheers her up and a photo wins the level straight
// into the result window; a photo of the man or the tank's explosions send her to sleep.
// The one level that opens its own end windows.
#pragma once

#include <memory>
#include <vector>

#include "game/levels/MissionBase.h"
#include "platform/engine/asset.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui/graphic.h"

class Mission20 : public MissionBase {
    ENGINE_TYPE(Mission20, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission20>& c);

    void Btn_GetBear();
    void Btn_GirlClick();
    void Btn_ManClick();
    void Btn_TankClick();

    std::vector<engine::Ref<engine::Image>> m_SuccessImages;
    engine::Ref<engine::Image> m_GirlSad;
    engine::Ref<engine::Image> m_TeddyBear;
    engine::Ref<engine::Image> m_Photo;
    engine::Ref<engine::Image> m_Photo2;
    std::vector<engine::Ref<engine::RectTransform>> m_BoomTrans;
    std::shared_ptr<engine::Sprite> m_TeddySprite;

    // Seconds from the tank tap to the girl-sleep window: the first explosion, then a pause.
    static constexpr float kTankSleepDelay = 0.2f + 1.0f;
};
