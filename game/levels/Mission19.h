// Level 19, the thunderstorm: once started, a cloud drifts in and its lightning strikes the
// tree and the antenna unless the man, lifted by the kite, takes the strike himself.
#pragma once

#include <memory>

#include "game/levels/MissionBase.h"
#include "platform/engine/asset.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui/graphic.h"

class Mission19 : public MissionBase {
    ENGINE_TYPE(Mission19, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission19>& c);

    void Btn_Start();
    void Btn_GetKite();
    void Btn_AntennaClick();
    void Btn_TreeClick();
    void Btn_ManClick();

    engine::Ref<engine::Image> m_ManStand;
    engine::Ref<engine::Image> m_ManFly;
    engine::Ref<engine::Image> m_FireTree;
    engine::Ref<engine::Image> m_Flash;
    engine::Ref<engine::Image> m_KiteImage;
    // The start area: the first tap on the scene sets the storm going.
    engine::Ref<engine::Image> m_Trigger;
    std::shared_ptr<engine::Sprite> m_KiteSprite;
    std::shared_ptr<engine::Sprite> m_ManFlyFire;
    engine::Ref<engine::RectTransform> m_Clound;
    engine::Ref<engine::RectTransform> m_Antenna;

  private:
    // The storm's own ending when the cloud arrives; the player's endings call it off.
    void StrikeTreeThenAntenna();
    // Called first by each of the player's endings: the storm's ending no longer comes.
    void StopStorm();
    // A tween carrying the flash's world position onto the target's.
    engine::TweenPtr FlashTo(engine::Transform* target, float duration);

    // The cloud's drift, which is the countdown.
    engine::TweenPtr m_CloudTween;
};
