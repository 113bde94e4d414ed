// Level 28, the claw machine: the first three prizes drop into the man's hands and he sleeps
// on; the fourth only comes when the player pulls the claw's line down to the bottom, and it
// goes off in his hands.
#pragma once

#include <functional>
#include <vector>

#include "game/levels/MissionBase.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/graphic.h"

class Mission28 : public MissionBase {
    ENGINE_TYPE(Mission28, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission28>& c);

    void Start() override;

    // Prize 0 to 2: the claw fetches it for the man. Prize 3: the claw goes over it and
    // hangs part of the way down, waiting for the line to be pulled.
    void BtnItemClick(int index);
    // The line was pulled to the bottom: the claw brings the fourth prize to the man.
    void Back();

    engine::Ref<engine::Image> m_ManImage;
    engine::Ref<engine::Image> m_ManHited;
    // Filled from its bottom end; the fill is how far the claw hangs down.
    engine::Ref<engine::Image> m_Line;
    engine::Ref<engine::RectTransform> m_BoomEffect;
    std::vector<engine::Ref<engine::RectTransform>> m_ItemTrans;
    // The chute's clipping areas: 0 the upper, 1 the lower.
    std::vector<engine::Ref<engine::RectTransform>> m_MaskTrans;
    // The claw's x over each prize.
    std::vector<float> m_Pos;
    // The fourth prize's run of the claw while it plays; a drag on the line stops it.
    engine::SequencePtr m_Sequence;

  private:
    void SetPrizeTaps(bool on);
    void SetLineTaps(bool on);
    // Drops the prize through the chute into the man's hands, then calls arrived.
    void DropToMan(engine::RectTransform* prize, std::function<void()> arrived);
};

// The drag on the claw's line: pulling down lengthens it; let go at the bottom and the claw
// brings the fourth prize back.
class M28DragLine : public engine::Component,
                    public engine::IBeginDragHandler,
                    public engine::IDragHandler,
                    public engine::IEndDragHandler {
    ENGINE_TYPE(M28DragLine, engine::Component)
  public:
    static void Describe(engine::ClassBuilder<M28DragLine>& c);

    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnEndDrag(engine::PointerEventData& eventData) override;

    engine::Ref<Mission28> m_Mission;
    // The line's length while dragging, 0.25 to 1.
    float m_value = 0.25f;
};
