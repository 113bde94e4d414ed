// Level 38, the skydive: a press on the empty sky starts the fall. Landing under a canopy, or
// falling free without having cut one away, loses; only the reserve's lines cut with the knife
// bring the diver down fast enough to wake.
#pragma once

#include <vector>

#include "game/levels/MissionBase.h"
#include "platform/engine/routine.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/graphic.h"

class Mission38 : public MissionBase {
    ENGINE_TYPE(Mission38, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission38>& c);

    void Start() override;
    void Update() override;

    // Each tap on the diver moves him one step on: canopy, cut away, reserve, then nothing.
    void Btn_ManClick();
    // The reserve's lines are cut: the winning drop.
    void Finish();
    // Opens the first canopy after a while; kept for a timed variant, nothing starts it.
    engine::Routine Timer();

    engine::Ref<engine::Image> m_ManNormal;
    engine::Ref<engine::Image> m_ManParachute;
    engine::Ref<engine::Image> m_Parachute1;
    // The reserve: it takes taps (and so the cutting drag) once it opens.
    engine::Ref<engine::Image> m_Parachute2;
    engine::Ref<engine::Image> m_Parachute3;
    engine::Ref<engine::Image> m_Knife;
    engine::Ref<engine::RectTransform> m_MoveTrans;
    std::vector<engine::Ref<engine::RectTransform>> m_Clounds;
    bool m_Started = false;
    int m_Step = 0;
    engine::TweenPtr m_Tweener;

  private:
    void OpenFirstParachute();
    void CutAwayFirstParachute();
    void OpenReserve();
    engine::Routine DropAfterCut();
    // Replaces the current fall with one to the ground at this many units a second (or in
    // the given seconds); landing ends the level.
    void Fall(float speed, bool success);
    void FallFor(float seconds, bool success);
    // A parachute leaves the falling group where it is and floats away upwards.
    void Release(engine::Image* parachute);
};

// The knife's drag on the open reserve: rubbing it sideways far enough cuts the lines.
class M38Cut : public engine::Component, public engine::IDragHandler {
    ENGINE_TYPE(M38Cut, engine::Component)
  public:
    static void Describe(engine::ClassBuilder<M38Cut>& c);

    void OnDrag(engine::PointerEventData& eventData) override;

    engine::Ref<Mission38> m_Mission;
    float m_value = 0;

  private:
    bool m_Finished = false;
};
