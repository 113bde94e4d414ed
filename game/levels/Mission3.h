// Level 3: a sleeper under a quilt, an egg beneath it and a flower. Eggs thrown at him wake him
// (a win); the flower only sweetens his dreams (a loss).
#pragma once

#include <memory>
#include <vector>

#include "game/levels/MissionBase.h"
#include "platform/engine/ui/graphic.h"

class Mission3 : public MissionBase {
    ENGINE_TYPE(Mission3, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission3>& c);

    void Start() override;

    void Btn_OpenQuilt();
    void Btn_GetEgg();
    void Btn_GetFlower();
    void Btn_ManClick();

    engine::Ref<engine::Image> m_FlowerImage;
    engine::Ref<engine::Image> m_EggImage;
    engine::Ref<engine::Image> m_QuiltImage;
    // The "success" pictures are the flower's ending, which loses; the "failed" ones are the
    // eggs' ending, which wins. The names are kept as the templates know them.
    engine::Ref<engine::Image> m_SuccessImage;
    engine::Ref<engine::Image> m_FailedImage;
    engine::Ref<engine::Image> m_FlyFlowerImage;
    engine::Ref<engine::Image> m_ManFailed;
    // Four flying eggs, and their broken look where each lands.
    std::vector<engine::Ref<engine::Image>> m_EggImages;
    std::vector<engine::Ref<engine::Image>> m_EggBreakImages;
    engine::Ref<engine::Image> m_Flag;
    engine::Ref<engine::Image> m_ManSuccess;
    std::shared_ptr<engine::Sprite> m_FlowerSprite;
    std::shared_ptr<engine::Sprite> m_EggSprite;
    std::vector<engine::Ref<engine::RectTransform>> m_ZTrans;

  private:
    void ThrowEggs();
};
