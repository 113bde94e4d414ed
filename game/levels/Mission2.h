// Level 2: a crow and a dove in cages. The freed crow flies off into silence (a loss); the
// freed dove brings back an exam paper, and showing it calls the mother (a win).
#pragma once

#include <memory>
#include <vector>

#include "game/levels/MissionBase.h"
#include "platform/engine/ui/graphic.h"

class Mission2 : public MissionBase {
    ENGINE_TYPE(Mission2, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission2>& c);

    void Btn_OpenCrowCage();
    void Btn_OpenDoveCage();
    void Btn_GetExam();
    void Btn_ExamClick();

    // Index 0 the bird in its closed cage, index 1 the bird flying.
    std::vector<engine::Ref<engine::Image>> m_CrowImages;
    std::vector<engine::Ref<engine::Image>> m_DoveImages;
    // Index 0 the open dove cage, index 1 the open crow cage.
    std::vector<engine::Ref<engine::Image>> m_CageImages;
    engine::Ref<engine::Image> m_PaperImage;
    engine::Ref<engine::Image> m_RainbowImage;
    engine::Ref<engine::Image> m_PaperTrigger;
    engine::Ref<engine::Image> m_MomImage;
    std::vector<engine::Ref<engine::Image>> m_MomHeadImages;
    engine::Ref<engine::Text> m_Text;
    std::shared_ptr<engine::Sprite> m_DoveSprite;
};
