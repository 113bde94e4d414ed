// Level 32, the baseball duel: with the white plate on its spot, the enemy's hit comes back
// and knocks the man out; without it the ball flies off and the man sleeps on.
#pragma once

#include "game/levels/MissionBase.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/graphic.h"

class Mission32 : public MissionBase {
    ENGINE_TYPE(Mission32, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission32>& c);

    void Btn_EnemyClick();
    void Btn_WhiteClick();
    void Btn_ManClick();

    engine::Ref<engine::Image> m_ManStand;
    engine::Ref<engine::Image> m_ManLeg;
    engine::Ref<engine::Image> m_ManHit;
    engine::Ref<engine::Image> m_ManPot;
    engine::Ref<engine::Image> m_ManDie;
    // The man's bat.
    engine::Ref<engine::Image> m_BaseballBar;
    engine::Ref<engine::Image> m_EnemyStand;
    engine::Ref<engine::Image> m_EnemyHit;
    engine::Ref<engine::RectTransform> m_BaseballTrans;
    // The plate lies on its spot; set once, never cleared.
    bool m_MovePos = false;
    // The plate was tapped, which takes the bat from the man; set once, never cleared.
    bool m_WhiteClick = false;
};

// Drags the white plate: it snaps onto its spot while the pointer is over the spot, stays
// there when let go over it, and goes back to where it started otherwise.
class M32DragWhite : public engine::Component,
                     public engine::IDragHandler,
                     public engine::IEndDragHandler {
    ENGINE_TYPE(M32DragWhite, engine::Component)
  public:
    static void Describe(engine::ClassBuilder<M32DragWhite>& c);

    void Start() override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnEndDrag(engine::PointerEventData& eventData) override;

    engine::Ref<Mission32> m_Mission;
    // Pointer positions are measured in this rect's local coordinates.
    engine::Ref<engine::RectTransform> m_Parent;
    // Where the plate lies at the start, and goes back to.
    engine::Vector2 m_RegionPos;
    engine::Ref<engine::RectTransform> m_Trans;

  private:
    // The pointer in m_Parent's coordinates, and whether it is over the spot.
    bool Pointer(const engine::PointerEventData& eventData, engine::Vector2* local) const;
};
