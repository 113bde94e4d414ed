// Level 16, the penalty kick: a ball set on the spot or the man's own phone is shot at the
// tapped point of the field while the keeper dives for it; only the phone wins.
#pragma once

#include <memory>

#include "game/levels/MissionBase.h"
#include "platform/engine/asset.h"
#include "platform/engine/ui/graphic.h"

class Mission16 : public MissionBase {
    ENGINE_TYPE(Mission16, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission16>& c);

    void Btn_DropPhone();
    void Btn_GetBasketBall();
    void Btn_GetBaseBall();
    void Btn_GetSoccerBall();
    void Btn_GetPhone();
    void Btn_SetPenalty();
    void Btn_PlayFieldClick();

    engine::Ref<engine::Image> m_BasketBallImage;
    engine::Ref<engine::Image> m_BaseBallImage;
    engine::Ref<engine::Image> m_SoccerBallImage;
    engine::Ref<engine::Image> m_PhoneImage;
    engine::Ref<engine::Image> m_SetPenaltyTrigger;
    engine::Ref<engine::Image> m_ManStandIamge;
    engine::Ref<engine::Image> m_ManPullBallImage;
    std::shared_ptr<engine::Sprite> m_BasketBallSprite;
    std::shared_ptr<engine::Sprite> m_BaseBallSprite;
    std::shared_ptr<engine::Sprite> m_SoccerBallSprite;
    std::shared_ptr<engine::Sprite> m_PhoneSpirte;
    engine::Ref<engine::RectTransform> m_BoomTrans;
    engine::Ref<engine::RectTransform> m_PanelTrans;
    bool m_SetBasketBall = false;
    bool m_SetBaseBall = false;
    bool m_SetSoccerBall = false;

  private:
    void Take(engine::Image* picture, const char* item,
              const std::shared_ptr<engine::Sprite>& sprite);
    void Land(engine::Image* projectile, bool phone);
};
