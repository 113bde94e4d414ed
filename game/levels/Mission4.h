// Level 4: a prison-like room with a poster, a wall, a window and a toilet. A book in the bag
// holds a hammer; a brick knocked out of the wall and fitted into the hole behind the torn
// poster wins, every other use of the hammer or the toilet's writing loses.
#pragma once

#include <memory>
#include <vector>

#include "game/levels/MissionBase.h"
#include "platform/engine/ui/graphic.h"

class Mission4 : public MissionBase {
    ENGINE_TYPE(Mission4, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission4>& c);

    void Start() override;

    void Btn_GetBible();
    void Btn_BreakPoster();
    void Btn_BreakWall();
    void Btn_GetBrike();
    void Btn_WindowClick();
    void Btn_EraserText();

    engine::Ref<engine::Image> m_BibleImage;
    engine::Ref<engine::Image> m_PosterBreak;
    engine::Ref<engine::Image> m_HolderImage;
    engine::Ref<engine::Image> m_WallBreak;
    engine::Ref<engine::Image> m_BreakWallTrigger;
    engine::Ref<engine::Image> m_BreakWall2Image;
    engine::Ref<engine::Image> m_BrikeImage;
    engine::Ref<engine::Image> m_TollietWaterImage;
    engine::Ref<engine::Image> m_TollietMusicImage;
    engine::Ref<engine::Image> m_chaiImage;
    std::shared_ptr<engine::Sprite> m_BibleSprite;
    std::shared_ptr<engine::Sprite> m_BrikeSprite;
    engine::Ref<engine::Text> m_EraserText;
    engine::Ref<engine::RectTransform> m_ZousTrans;
    std::vector<engine::Ref<engine::RectTransform>> m_ZTrans;

    // The poster has been torn by the first tap.
    bool m_BreakPoster = false;
    // The hammer went through the poster: the hole is too big for the brick.
    bool m_BigHole = false;
};
