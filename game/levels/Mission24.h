// Level 24, knocking the man out: he must be tied up before the brick is thrown; the ball,
// the flower or a brick at a free man lose.
#pragma once

#include <memory>

#include "game/levels/MissionBase.h"
#include "platform/engine/asset.h"
#include "platform/engine/ui/graphic.h"

class Mission24 : public MissionBase {
    ENGINE_TYPE(Mission24, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission24>& c);

    void Btn_GetSoccer();
    void Btn_ManClick();

    engine::Ref<engine::Image> m_ManImage;
    engine::Ref<engine::Image> m_ManDownImage;
    engine::Ref<engine::Image> m_ManRopedImage;
    engine::Ref<engine::Image> m_ManFlowerImage;
    engine::Ref<engine::Image> m_ManHitedImage;
    engine::Ref<engine::Image> m_SoccerImage;
    engine::Ref<engine::Image> m_SoccerBreakImage;
    engine::Ref<engine::Image> m_RopeImage;
    engine::Ref<engine::Image> m_FlowerImage;
    engine::Ref<engine::Image> m_BrickImage;
    std::shared_ptr<engine::Sprite> m_SoccerSprite;
    bool m_ManRoped = false;

  private:
    enum class Thrown { Brick, Soccer, Flower };
    // Throws the object from below the screen at the man, then ends the level as it lands.
    void Throw(Thrown what);
};
