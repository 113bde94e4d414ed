// Drag helpers the templates attach to pictures: DragBase keeps a dragged element inside a
// box of anchored positions; DragToPoint also reports a drop on a target box to its level.
#pragma once

#include "platform/engine/math.h"
#include "platform/engine/registry.h"
#include "platform/engine/transform.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/graphic.h"

class MissionBase;

class DragBase : public engine::Component,
                 public engine::IBeginDragHandler,
                 public engine::IDragHandler {
    ENGINE_TYPE(DragBase, engine::Component)
  public:
    static void Describe(engine::ClassBuilder<DragBase>& c);

    void Start() override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnBeginDrag(engine::PointerEventData& eventData) override;

    engine::Vector2 m_Max;
    engine::Vector2 m_Min;
    engine::Ref<engine::RectTransform> m_trans;
    engine::Ref<engine::RectTransform> m_parent;
    // From the press point to the element's anchored position, so the element follows the
    // pointer without jumping to it; kept from one begin-drag to the next.
    engine::Vector2 m_offset;
};

// What a level taking DragToPoint drops offers: the mark shown once the dragged block lands.
class DropTargetLevel {
  public:
    virtual ~DropTargetLevel() = default;
    virtual engine::Image* DropMark() const = 0;
};

class DragToPoint : public DragBase, public engine::IEndDragHandler {
    ENGINE_TYPE(DragToPoint, DragBase)
  public:
    static void Describe(engine::ClassBuilder<DragToPoint>& c);

    void Start() override;
    void OnEndDrag(engine::PointerEventData& eventData) override;

    // The level; its mark (DropTargetLevel::DropMark) is shown on a drop inside the box.
    engine::Ref<MissionBase> m_Mission;
    engine::Vector2 m_TargetPos;
    engine::Vector2 m_MaxTargetPos;
    engine::Vector2 m_MinTargetPos;
};
