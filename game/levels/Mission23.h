// Level 23, whack-a-mole: a man hides in one of nine holes and moves to a neighbouring hole
// after every miss; a miss shows where he was. Five misses lose.
#pragma once

#include <vector>

#include "game/levels/MissionBase.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui/graphic.h"

class Mission23 : public MissionBase {
    ENGINE_TYPE(Mission23, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission23>& c);

    void Start() override;

    void Btn_HoleClick(int index);

    engine::Ref<engine::Image> m_HitedMan;
    // The holes, index = column + 3 x row.
    std::vector<engine::Ref<engine::RectTransform>> m_ParentTrans;
    engine::Ref<engine::RectTransform> m_HummerTrans;
    engine::Ref<engine::RectTransform> m_HitEffectTrans;
    engine::Ref<engine::RectTransform> m_ManTrans;
    int m_PosX = 1;
    int m_PosY = 1;
    int m_TryTimes = 0;

  private:
    // Counts a try; the sixth loses, otherwise the man moves on one hole (his picture stays).
    void RandomNextPos();
    // Puts the man's picture under the hole he is in, keeping his place inside it.
    void ManToHisHole();
    engine::RectTransform* Hole(int index) const;

    engine::TweenPtr m_ManPop;
};
