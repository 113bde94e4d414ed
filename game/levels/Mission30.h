// Level 30, the three signs: each sign sets off a prank that leaves the sleeper asleep; three
// fingers held at once on the three marks of the ground set off the explosion that wakes him.
#pragma once

#include <vector>

#include "game/levels/MissionBase.h"
#include "platform/engine/ui/graphic.h"

class Mission30 : public MissionBase {
    ENGINE_TYPE(Mission30, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission30>& c);

    void Update() override;
    void Btn_SignClick(int index);

    // The endings: 0 rocket, 1 stones, 2 picture, 3 the final explosion.
    std::vector<engine::Ref<engine::Image>> m_Finals;
    engine::Ref<engine::Image> m_Rocket;
    engine::Ref<engine::Image> m_BoomEffect;
    engine::Ref<engine::RectTransform> m_BoomTrans;
    // Touches are measured in this rect's local coordinates.
    engine::Ref<engine::RectTransform> m_Parent;
    std::vector<engine::Ref<engine::RectTransform>> m_StoneTrans;

  private:
    void Explode();
    engine::Image* Final(int index) const;

    // Set by the first sign tap or the explosion: the outcome is decided, even while its
    // animation still runs and the ending has not been asked for yet.
    bool m_Decided = false;
};
