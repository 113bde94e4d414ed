// Level 8: a thief next to a safe. Whatever the safe is rigged with, he runs off with the
// money; only the bare safe, opened with nothing selected, leaves time to ring the alarm.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "game/levels/MissionBase.h"
#include "platform/engine/asset.h"
#include "platform/engine/ui/graphic.h"

class Mission8 : public MissionBase {
    ENGINE_TYPE(Mission8, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission8>& c);

    void Start() override;

    void Btn_OpenSafeBox();
    void Btn_OpenAlarm();
    void Btn_GetRope();
    void Btn_OpenTable(int index);
    void Btn_BreakTables();
    void Btn_GetBoard();
    void Btn_GetAxe();
    void Btn_GetRing();

    engine::Ref<engine::Image> m_ThiefImage;
    engine::Ref<engine::Image> m_ThiefMoney;
    std::vector<engine::Ref<engine::Image>> m_TableImages;
    // Index 0 the axe, index 1 the ring.
    std::vector<engine::Ref<engine::Image>> m_TableItemImages;
    engine::Ref<engine::Image> m_TableBreakImage;
    engine::Ref<engine::Image> m_BoardImage;
    engine::Ref<engine::Image> m_RopeImage;
    engine::Ref<engine::Image> m_SafeBoxOpenImage;
    engine::Ref<engine::Image> m_AlarmOpenImage;
    engine::Ref<engine::Image> m_RopeCloseImage;
    engine::Ref<engine::Image> m_RopeOpenImage;
    engine::Ref<engine::Image> m_RopeKnifeLight;
    engine::Ref<engine::Image> m_KnifeImage;
    engine::Ref<engine::Image> m_RingImage;
    engine::Ref<engine::Image> m_SafeBoxBoardImage;
    engine::Ref<engine::Image> m_BoomImage;
    engine::Ref<engine::Image> m_BoobImage;
    // The two policemen.
    std::vector<engine::Ref<engine::Image>> m_PoliceImage;
    engine::Ref<engine::RectTransform> m_GanDaoFuTrans;
    engine::Ref<engine::RectTransform> m_CaptaionTrans;
    std::shared_ptr<engine::Sprite> m_BoardSprite;
    std::shared_ptr<engine::Sprite> m_AxeSprite;
    std::shared_ptr<engine::Sprite> m_RingSprite;
    std::shared_ptr<engine::Sprite> m_RopeSprite;

    // The safe was opened bare: only then does the alarm bring the police.
    bool m_Open = false;
    bool m_SetBoard = false;
    bool m_SetRope = false;

  private:
    engine::RectTransform* Thief() const;
    engine::RectTransform* Money() const;
    // The thief swaps for the thief with the money (after 0.5 s, in 0.1 s); then() runs when
    // the swap is done.
    void SwapForMoney(std::function<void()> then);
    // The swap, then the money runs off in runTime seconds, and the level is lost.
    void RunAway(float runTime);
    // A helper swings in along x, turns over and drops to y while the money hops past it,
    // then the money runs off and the level is lost.
    void KnockedAside(engine::RectTransform* helper, float x, float xTime, float y);
    void Lose();
};
