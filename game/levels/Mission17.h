// Level 17, the bomb: a five-second countdown that a short press pockets (and a throw out of
// the window brings back), a two-second hold that reveals the wire, and the wire that sets it
// off the right way.
#pragma once

#include <memory>

#include "game/levels/MissionBase.h"
#include "platform/engine/asset.h"
#include "platform/engine/routine.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/graphic.h"

class Mission17 : public MissionBase {
    ENGINE_TYPE(Mission17, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission17>& c);

    void Btn_Start();
    void Btn_GetSaw();
    void Btn_GetAxe();
    void Btn_DropWindow();
    void Btn_CompleteLine();
    // Counts m_Timer down a second at a time; at zero the bomb goes off.
    engine::Routine Delay();

    engine::Ref<engine::Text> m_Text;
    engine::Ref<engine::Image> m_Trigger;
    engine::Ref<engine::Image> m_BoomImage;
    engine::Ref<engine::Image> m_BoomBreakImage;
    engine::Ref<engine::Image> m_BoomLineCompleteImage;
    engine::Ref<engine::Image> m_BoomLineBreakImage;
    engine::Ref<engine::Image> m_SawImage;
    engine::Ref<engine::Image> m_AxeImage;
    engine::Ref<engine::RectTransform> m_BoomEffectTrans;
    std::shared_ptr<engine::Sprite> m_SawSprite;
    std::shared_ptr<engine::Sprite> m_AxeSprite;
    std::shared_ptr<engine::Sprite> m_BoomSprite;
    int m_Timer = 5;

  private:
    friend class Boom;
    void StartCountdown();
    void Explode();
};

// The bomb itself: a press shorter than 2 s pockets it (or, with the axe or the saw
// selected, cuts it open); a press held for 2 s stops the countdown and shows the wire.
class Boom : public engine::Component,
             public engine::IPointerDownHandler,
             public engine::IPointerUpHandler {
    ENGINE_TYPE(Boom, engine::Component)
  public:
    static void Describe(engine::ClassBuilder<Boom>& c);

    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    void Update() override;

    engine::Ref<Mission17> m_Mission;
    bool m_IsDown = false;
    float m_Timer = 0;
};
