// Level 22, hiding from the policeman: every hiding place is found out; only the hole in the
// ground, tapped twice, lets the man come up behind the policeman.
#pragma once

#include "game/levels/MissionBase.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui/graphic.h"

class Mission22 : public MissionBase {
    ENGINE_TYPE(Mission22, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission22>& c);

    void Btn_HideWall();
    void Btn_HidePhone();
    void Btn_HideGarbage();
    void Btn_HidePole();
    void Btn_HideTV();
    void Btn_HoleClick();

    engine::Ref<engine::Image> m_WallImage;
    engine::Ref<engine::Image> m_PhoneImage;
    engine::Ref<engine::Image> m_GarbageImage;
    engine::Ref<engine::Image> m_TVImage;
    engine::Ref<engine::Image> m_GarbageTrigger;
    engine::Ref<engine::Image> m_PoleTrigger;
    engine::Ref<engine::Image> m_PoleManImage;
    engine::Ref<engine::Image> m_CoverImage;
    engine::Ref<engine::Image> m_ManImage;
    engine::Ref<engine::Image> m_ManUp;
    engine::Ref<engine::RectTransform> m_PoliceTrans;
    int m_Step = 0;

  private:
    // The policeman walks past and back; when he is gone the man was not hidden well enough.
    void PoliceMove();
    void HideBehind(engine::Image* place);

    engine::TweenPtr m_PoliceWalk;
    engine::TweenPtr m_ManDown;
};
