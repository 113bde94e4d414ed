// Level 1: a desk whose compartments hide an eraser and a pen; erasing a spot and drawing on it
// brings the mother in, and the sleeper wakes. It cannot be lost.
#pragma once

#include <memory>
#include <vector>

#include "game/levels/MissionBase.h"
#include "platform/engine/ui/graphic.h"

class Mission1 : public MissionBase {
    ENGINE_TYPE(Mission1, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission1>& c);

    void Btn_OpenTable(int index);
    void Btn_GetEraser();
    void Btn_GetPen();
    void Btn_Eraser();
    void Btn_Draw();

    std::vector<engine::Ref<engine::Image>> m_TableImages;
    // Index 0 the pen, index 1 the eraser.
    std::vector<engine::Ref<engine::Image>> m_TableItemImages;
    engine::Ref<engine::Image> m_EraseredImage;
    // The drawing, and the place the pen is used.
    engine::Ref<engine::Image> m_DrawedImage;
    engine::Ref<engine::Image> m_EraserImage;
    engine::Ref<engine::Image> m_DrawImage;
    engine::Ref<engine::Image> m_MomImage;
    std::vector<engine::Ref<engine::Image>> m_MomHeadImages;
    std::shared_ptr<engine::Sprite> m_EraserSprite;
    std::shared_ptr<engine::Sprite> m_PenSprite;
};

// The mother's heads turning round and round once she has come in (levels 1 and 2).
void SpinMomHeads(const std::vector<engine::Ref<engine::Image>>& heads);
