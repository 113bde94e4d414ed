// Level 11: a small platform game. The man walks between three columns, bumps the bricks above
// them and carries a ladder ("Stairs") from column to column. Too many bumps of the gold brick
// make gold rain (a loss); eaten from the top of the ladder, the third brick's mushroom makes
// him big, and big he bumps the top brick three times from the middle ladder to win.
#pragma once

#include <memory>
#include <vector>

#include "game/levels/MissionBase.h"
#include "platform/engine/asset.h"
#include "platform/engine/ui/graphic.h"

class Mission11 : public MissionBase {
    ENGINE_TYPE(Mission11, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission11>& c);

    void Start() override;

    void Btn_GetSetStairs(int index);
    void Btn_Move(int dir);
    void Btn_Jump();
    void Btn_Down();

    engine::Ref<engine::Image> m_ManImage;
    // One ladder picture per column; the one at m_StairIndex shows.
    std::vector<engine::Ref<engine::Image>> m_StairImages;
    engine::Ref<engine::Image> m_MushroomImage;
    // 0 standing, 1 jumping, 2 the winning pose.
    std::vector<std::shared_ptr<engine::Sprite>> m_ManSprites;
    std::shared_ptr<engine::Sprite> m_StairSprite;
    engine::Ref<engine::RectTransform> m_GoldTrans;
    // 0 to 2 above the three columns, 3 the top brick above the middle.
    std::vector<engine::Ref<engine::RectTransform>> m_BrikeTrans;
    engine::Ref<engine::RectTransform> m_ManTrans;

    std::vector<int> m_ManPos{-200, 0, 200};
    int m_NowIndex = 0;
    int m_GoldTime = 0;
    int m_SuccesTime = 0;
    // -1 while the ladder is in the bag.
    int m_StairIndex = 1;
    bool m_Up = false;
    // An animation of the man runs: his buttons do nothing meanwhile.
    bool m_IsPlaying = false;
    bool m_ShowMushroom = false;
    bool m_GrowUp = false;

  private:
    void Climb();
    void JumpOnTop();
    void JumpOnGround();
    void SetManPicture(int index);
    engine::RectTransform* Brick(int index) const;
    // The brick hops on its own place, a little after the man leaves the ground.
    void Bump(int index);
    void RainGold();
};
