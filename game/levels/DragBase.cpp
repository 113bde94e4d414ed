/*
 * Moves a picture with the pointer inside a box and, for DragToPoint, tests where it was let go.
 * Start caches the element's and its parent's rectangles, begin-drag records the grip offset, and
 * each drag event turns the pointer into parent coordinates, adds that offset and clamps the
 * result. The end of a drag compares the resting position with a target box computed in Start,
 * then hides the dragged picture and shows the level's mark.
 */
#include "game/levels/DragBase.h"

#include "core/extension.h"
#include "game/levels/MissionBase.h"
#include "platform/engine/log.h"
#include "platform/engine/scene_object.h"

using Korvane::Core::Extension;

// ---- DragBase ----

void DragBase::Describe(engine::ClassBuilder<DragBase>& c) {
    c.field("m_Max", &DragBase::m_Max)
        .field("m_Min", &DragBase::m_Min)
        .field("m_trans", &DragBase::m_trans)
        .field("m_parent", &DragBase::m_parent)
        .field("m_offset", &DragBase::m_offset);
}

void DragBase::Start() {
    m_trans = rectTransform();
    engine::SceneObject* parent = gameObject()->parent();
    m_parent = parent ? parent->rectTransform() : nullptr;
}

// Uses the press position, not the current one, so movement before the drag began is not lost.
// With the element at (100, 50) and a press at local (90, 45) the offset is (10, 5); a pointer at
// (120, 45) then puts the element at (130, 50).
void DragBase::OnBeginDrag(engine::PointerEventData& eventData) {
    if (!m_trans) return;
    engine::Vector2 local;
    engine::RectTransform::ScreenPointToLocalPointInRectangle(m_parent.get(),
                                                              eventData.pressPosition, &local);
    m_offset = m_trans->anchoredPosition() - local;
}

void DragBase::OnDrag(engine::PointerEventData& eventData) {
    if (!m_trans) return;
    engine::Vector2 pos;
    if (engine::RectTransform::ScreenPointToLocalPointInRectangle(m_parent.get(),
                                                                  eventData.position, &pos))
        pos = pos + m_offset;
    else
        pos = {0, 0};
    // Max first, then Min: where a template's bounds cross, Min wins.
    if (pos.x > m_Max.x) pos.x = m_Max.x;
    if (pos.y > m_Max.y) pos.y = m_Max.y;
    if (pos.x < m_Min.x) pos.x = m_Min.x;
    if (pos.y < m_Min.y) pos.y = m_Min.y;
    m_trans->set_anchoredPosition(pos);
}

// ---- DragToPoint ----

void DragToPoint::Describe(engine::ClassBuilder<DragToPoint>& c) {
    c.field("m_Mission", &DragToPoint::m_Mission)
        .field("m_TargetPos", &DragToPoint::m_TargetPos)
        .field("m_MaxTargetPos", &DragToPoint::m_MaxTargetPos)
        .field("m_MinTargetPos", &DragToPoint::m_MinTargetPos);
}

// The base Start has to run first because it sets m_trans, whose size gives the box. A 60 by 40
// element with target (200, 0) lands for x from 170 to 230 and y from -20 to 20.
void DragToPoint::Start() {
    DragBase::Start();
    engine::Vector2 half;
    if (m_trans) {
        const engine::Rect r = m_trans->rect();
        half = {r.width / 2, r.height / 2};
    }
    // Both corners are assigned here, so values the template bound to these fields before Start do
    // not survive.
    m_MaxTargetPos = m_TargetPos + half;
    m_MinTargetPos = m_TargetPos - half;
}

void DragToPoint::OnEndDrag(engine::PointerEventData&) {
    if (!m_trans) return;
    const engine::Vector2 p = m_trans->anchoredPosition();
    // The edges count as inside. A miss returns without moving the element, which stays where it
    // was dropped.
    if (p.x < m_MinTargetPos.x || p.x > m_MaxTargetPos.x || p.y < m_MinTargetPos.y ||
        p.y > m_MaxTargetPos.y)
        return;
    if (auto* image = GetComponent<engine::Image>()) Extension::InVisiable(image, false);
    // DropTargetLevel is not a base of MissionBase, so this casts across to the level's other base
    // and gives null for a level that does not implement it. The dragged picture is already hidden
    // by then.
    auto* level = dynamic_cast<DropTargetLevel*>(m_Mission.get());
    if (!level) {
        engine::LogWarning("DragToPoint on " + name() + " has no level to show the drop");
        return;
    }
    if (engine::Image* mark = level->DropMark()) Extension::Visiable(mark);
}
