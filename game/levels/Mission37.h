// Level 37, the pool table: the arrows bounce the man so that he pots the black ball; the
// spring from the level window's menu, put under him, throws the white ball up onto him.
#pragma once

#include <functional>

#include "game/levels/MissionBase.h"
#include "game/shell/Window_Common.h"
#include "platform/engine/ui/graphic.h"

class Mission37 : public MissionBase, public ILevelMenuButton {
    ENGINE_TYPE(Mission37, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission37>& c);

    // The level window's spring button: the spring goes into the bag, once.
    void GetSpring();
    void Btn_SetSpring();
    void Btn_LeftArrowClick();
    void Btn_RightArrowClick();

    bool IsMenuButtonOffered() const override { return !m_GetSpring; }
    void OnMenuButton() override { GetSpring(); }

    engine::Ref<engine::Image> m_Spring;
    engine::Ref<engine::Image> m_LeftArrow;
    engine::Ref<engine::Image> m_RightArrow;
    engine::Ref<engine::Image> m_ManHited;
    engine::Ref<engine::RectTransform> m_WhiteBall;
    engine::Ref<engine::RectTransform> m_BlackBall;
    engine::Ref<engine::RectTransform> m_ManTrans;
    bool m_GetSpring = false;

  private:
    // The man bounces on the table; then runs once he has settled.
    void Bounce(std::function<void()> then);
    // The white ball knocks the black one into a top pocket: mirror 1 for the left arrow's
    // shot, -1 for the right arrow's.
    void PotBlackBall(float mirror);
};
