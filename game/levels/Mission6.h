// Level 6: three cards stand up in front of three girls and are shuffled. Every card loses;
// a sudden tilt of the phone turns all the girls into grandmothers and wins.
#pragma once

#include <memory>
#include <vector>

#include "game/levels/MissionBase.h"
#include "platform/engine/ui/graphic.h"

class Mission6 : public MissionBase {
    ENGINE_TYPE(Mission6, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission6>& c);

    void FixedUpdate() override;

    void Btn_Start();
    void Btn_PokerClick(int index);

    std::vector<engine::Ref<engine::Image>> m_Pokers;
    std::vector<engine::Ref<engine::Image>> m_DownPokers;
    std::vector<engine::Ref<engine::Image>> m_GirlImages;
    engine::Ref<engine::Image> m_Trigger;
    std::shared_ptr<engine::Sprite> m_GrandMonSprite;

    // The y acceleration at the last fixed step the tilt was watched.
    float m_lastY = 0;
    // The tilt is not watched: before the shuffle ends and once the level is decided.
    bool m_open = true;
};
