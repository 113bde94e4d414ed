// Level 5: a slingshot aimed at the sleeper, two cupboards, and a ball player on the far
// panel. Whatever is shot at the sleeper keeps him asleep; shot at the ball player, the
// sleeper himself wakes.
#pragma once

#include <memory>
#include <vector>

#include "game/levels/MissionBase.h"
#include "platform/engine/ui/graphic.h"

class Mission5 : public MissionBase {
    ENGINE_TYPE(Mission5, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission5>& c);

    void Btn_XClick();
    void Btn_BallPlayerClick();
    void Btn_ManClick();
    void Btn_GetBall();
    void Btn_GetGameConsolo();
    void Btn_GetAirPlane();
    void Btn_GetBird();
    void Btn_OpenLeftTable();
    void Btn_OpenRightTable();
    void Btn_SetSlingShot();

    engine::Ref<engine::Image> m_ManImage;
    engine::Ref<engine::Image> m_BirdImage;
    engine::Ref<engine::Image> m_AirPlaneImage;
    engine::Ref<engine::Image> m_GameConsoloImage;
    // The opened cupboards: 0 left, 1 right.
    std::vector<engine::Ref<engine::Image>> m_TableImages;
    engine::Ref<engine::Image> m_BallImage;
    engine::Ref<engine::Image> m_XImage;
    engine::Ref<engine::Image> m_BallPlayerImage;
    engine::Ref<engine::Image> m_BallPlayerHitImage;
    engine::Ref<engine::Image> m_ManGetImage;
    // The sleeper hit by the bird, the plane or the console.
    std::vector<engine::Ref<engine::Image>> m_GetImages;
    // The load on the slingshot: bird, plane, console, ball, man.
    std::vector<engine::Ref<engine::Image>> m_SetImages;
    engine::Ref<engine::Image> m_ShotTrigger;
    engine::Ref<engine::Image> m_StraightImage;
    engine::Ref<engine::Image> m_BendImage;
    engine::Ref<engine::Image> m_ManOutImage;
    std::shared_ptr<engine::Sprite> m_GameConsoloSprite;
    std::shared_ptr<engine::Sprite> m_AirPlaneSprite;
    std::shared_ptr<engine::Sprite> m_BirdSprite;
    std::shared_ptr<engine::Sprite> m_ManSprite;
    std::shared_ptr<engine::Sprite> m_BallSprite;

    bool m_LeftBall = false;
    bool m_SetBird = false;
    bool m_SetAirPlane = false;
    bool m_SetGameConsolo = false;
    bool m_SetBall = false;
    bool m_SetMan = false;
};
