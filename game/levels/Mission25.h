// Level 25, the dreamer: his dream bubbles and a poke at his face let him sleep on; two slaps
// in opposite directions, swiped across his face, wake him.
#pragma once

#include <vector>

#include "game/levels/MissionBase.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/graphic.h"

class Mission25 : public MissionBase {
    ENGINE_TYPE(Mission25, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission25>& c);

    void Btn_DreamClick(int index);
    void Btn_FaceClick(int index);
    // One swipe across the face moved dx pixels since the last drag event.
    void Swipe(float dx);

    engine::Ref<engine::Image> m_ManBody;
    engine::Ref<engine::Image> m_ManSleep;
    engine::Ref<engine::Image> m_ManWake;
    engine::Ref<engine::Image> m_ManLeftHit;
    engine::Ref<engine::Image> m_ManRightHit;
    engine::Ref<engine::Image> m_ManAngry;
    engine::Ref<engine::Image> m_ManJudge;
    engine::Ref<engine::Image> m_Money;
    engine::Ref<engine::Image> m_Flower;
    engine::Ref<engine::RectTransform> m_QuiltTrans;
    std::vector<engine::Ref<engine::SceneObject>> m_DreamGos;
    // 0 not slapped yet, 1 last slapped to the right, -1 or 2 last slapped to the left.
    int m_FacePos = 0;
    int m_Count = 0;

  private:
    void HideDreams();
    void Slapped();
};

// Reads the swipes across the sleeper's face and hands them to the level.
class M25DragFace : public engine::Component, public engine::IDragHandler {
    ENGINE_TYPE(M25DragFace, engine::Component)
  public:
    static void Describe(engine::ClassBuilder<M25DragFace>& c);

    void OnDrag(engine::PointerEventData& eventData) override;

    engine::Ref<Mission25> m_Mission;
};
