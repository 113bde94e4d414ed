// Level 36, the man on the tightrope: once he walks, tilting or shaking the phone throws him
// off the wrong way; upside down and shaken four times he falls and wakes.
#pragma once

#include "game/levels/MissionBase.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui/graphic.h"

class Mission36 : public MissionBase {
    ENGINE_TYPE(Mission36, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission36>& c);

    void Update() override;

    void Btn_ManClick();

    engine::Ref<engine::Image> m_ManUpImage;
    engine::Ref<engine::Image> m_BalanceImage;
    engine::Ref<engine::Image> m_ManCrawlImage;
    engine::Ref<engine::Image> m_ManDieImage;
    engine::Ref<engine::RectTransform> m_ManMoveTrans;
    engine::Ref<engine::RectTransform> m_RopeTrans;
    bool m_Started = false;
    // The man hangs upside down.
    bool m_ManDown = false;
    bool m_Finish = false;
    // The last counted shake's reading, upside down and upright; 0 before the first.
    float m_LastDownMoveDir = 0;
    float m_LastUpMoveDir = 0;
    int m_DownMoveTimes = 0;
    int m_UpMoveTimes = 0;

  private:
    void StartWalk();
    void PollUpright(float x, float y);
    void PollUpsideDown(float x, float y);
    // Counts a shake along one axis when it swings past the threshold the other way.
    static bool CountShake(float value, float& last, int& times);
    void StopWalk();
    // Ends the walk for good: nothing more is polled and the scene takes no more taps.
    void Finish();

    engine::TweenPtr m_Walk;
};
