// Level 10: a man ready to jump off the roof, a four-position clock and a blue circle. While
// the circle's second image takes taps the clock decides where he lands (a flying hero saves
// him at position 1); otherwise he jumps off to the next panel and wakes.
#pragma once

#include <vector>

#include "game/levels/DragBase.h"
#include "game/levels/MissionBase.h"
#include "platform/engine/ui/graphic.h"

class Mission10 : public MissionBase, public DropTargetLevel {
    ENGINE_TYPE(Mission10, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission10>& c);

    void Start() override;
    // The filled circle, shown where the dragged block lands; from then on it takes taps (its
    // item giver makes m_BlueCircle2 live).
    engine::Image* DropMark() const override;

    void Btn_JumpManClick();
    void Btn_ClockClick();

    engine::Ref<engine::Image> m_JumpManImage;
    engine::Ref<engine::Image> m_DownManImage;
    engine::Ref<engine::Image> m_GetManImage;
    engine::Ref<engine::Image> m_GoldImage;
    engine::Ref<engine::Image> m_DiamondImage;
    engine::Ref<engine::Image> m_CarImage;
    engine::Ref<engine::Image> m_WaterImage;
    engine::Ref<engine::Image> m_DiamondBg;
    engine::Ref<engine::Image> m_WaterWin;
    engine::Ref<engine::Image> m_BlueCircle;
    // Its tap state at the moment of the jump decides whether the clock counts.
    engine::Ref<engine::Image> m_BlueCircle2;
    engine::Ref<engine::RectTransform> m_SuperManTrans;
    engine::Ref<engine::RectTransform> m_ClockTagTrans;
    std::vector<engine::Ref<engine::RectTransform>> m_ZTrans;
    int m_ClockSelect = 0;

  private:
    void SavedByHero(engine::RectTransform* man);
    // The three landings below the roof, each a loss.
    void FallTo(engine::RectTransform* man, engine::Vector2 end, float height, float getManY);
};
