// Level 26, the man on the road: three wheels rolled onto him and a push downwards flatten him
// (win); tapped, he gets up and walks off, and the level is lost.
#pragma once

#include <vector>

#include "game/levels/MissionBase.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/graphic.h"

class Mission26 : public MissionBase {
    ENGINE_TYPE(Mission26, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission26>& c);

    void Btn_ManClick();
    void Btn_AddWhell(int index);
    void Success();
    // The walk-off: the loss comes 3 s after the man gets up.
    engine::Routine Wait();

    std::vector<engine::Ref<engine::Image>> m_Whells;
    engine::Ref<engine::SceneObject> m_DownMan;
    engine::Ref<engine::SceneObject> m_UpMan;
    engine::Ref<engine::SceneObject> m_ManDie;
    std::vector<engine::Ref<engine::SceneObject>> m_DownWhells;
    std::vector<engine::Ref<engine::SceneObject>> m_UpWhells;
    // Wheels placed on the man so far.
    int m_WhellIndex = 0;
};

// Sums the downward drag on the man; once three wheels are on him, enough of it wins.
class M26Down : public engine::Component, public engine::IDragHandler {
    ENGINE_TYPE(M26Down, engine::Component)
  public:
    static void Describe(engine::ClassBuilder<M26Down>& c);

    void OnDrag(engine::PointerEventData& eventData) override;

    engine::Ref<Mission26> m_Mission;
    // Downward movement so far, in pixels (negative).
    float m_value = 0;
};
