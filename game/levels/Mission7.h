// Level 7: the three-card game again, with a magic eye. The tilt now loses; the eye opened
// twice makes the cards see-through and shows which one hides the grandmother.
#pragma once

#include <memory>
#include <vector>

#include "game/levels/MissionBase.h"
#include "platform/engine/ui/graphic.h"

class Mission7 : public MissionBase {
    ENGINE_TYPE(Mission7, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission7>& c);

    void FixedUpdate() override;

    void Btn_Start();
    void Btn_PokerClick(int index);
    void Btn_OpenEye();

    std::vector<engine::Ref<engine::Image>> m_Pokers;
    std::vector<engine::Ref<engine::Image>> m_DownPokers;
    std::vector<engine::Ref<engine::Image>> m_GirlImages;
    engine::Ref<engine::Image> m_Trigger;
    std::shared_ptr<engine::Sprite> m_GrandMonSprite;
    std::vector<engine::Ref<engine::Image>> m_EyeImages;
    engine::Ref<engine::Image> m_EyeTag;

    // The y acceleration at the last fixed step the tilt was watched.
    float m_lastY = 0;
    // The tilt is not watched: before the shuffle ends, once the eye has seen through the
    // cards, and once the level is decided.
    bool m_open = true;
    // The eye has been opened once.
    bool m_showYZB = false;
    // The eye has been opened twice: the cards are see-through and card 2 wins. Kept apart
    // from m_open, which the shuffle's end clears.
    bool m_eyeOpen = false;
};
