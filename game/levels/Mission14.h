// Level 14: a man on his sofa with his phone. The carpet sends the phone back to him by magic,
// the fridge and the oven swallow it (and him), and the window throws it down the house,
// where the player tilts the device to keep the man below from catching it.
#pragma once

#include <memory>

#include "game/levels/MissionBase.h"
#include "platform/engine/ui/graphic.h"

class Mission14 : public MissionBase {
    ENGINE_TYPE(Mission14, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission14>& c);

    void Start() override;
    void Update() override;

    void Btn_GetManPhone();
    void Btn_SetCarpetPhone();
    void Btn_SetRefrigerator();
    void Btn_OpenRefrigerator();
    void Btn_SetOven();
    void Btn_OpenOven();
    void Btn_WindowClick();

    engine::Ref<engine::Image> m_CarpetPhoneImage;
    engine::Ref<engine::Image> m_RefrigeratorImage;
    engine::Ref<engine::Image> m_OvenPhoneImage;
    engine::Ref<engine::Image> m_RefrigeratorOpenImage;
    engine::Ref<engine::Image> m_PhoneImage;
    engine::Ref<engine::Image> m_OvenChickenImage;
    engine::Ref<engine::Image> m_CarpetFlyPhone;
    engine::Ref<engine::Image> m_ManSofa;
    engine::Ref<engine::Image> m_ManPhone;
    engine::Ref<engine::Image> m_ManMagic;
    // The phone falling past the house, and the man below who must not catch it.
    engine::Ref<engine::RectTransform> m_FlyPhoneTrans;
    engine::Ref<engine::RectTransform> m_StandManTrans;
    std::shared_ptr<engine::Sprite> m_PhoneSprite;
    // The fall is running and the man follows the tilt.
    bool m_IsMove = false;

  private:
    // Adds a click listener to the button on an appliance's picture.
    void ListenOn(engine::Image* appliance, void (Mission14::*handler)());
};
