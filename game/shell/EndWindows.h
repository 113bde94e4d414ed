// The windows that end a level: the wake-up sequence of a win, the dance of a loss, the
// sleep fade of level 20, the unused cry window, and the result window they all lead to.
#pragma once

#include <optional>
#include <vector>

#include "game/shell/MissionName.h"
#include "game/shell/WindowManager.h"
#include "platform/engine/registry.h"
#include "platform/engine/transform.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui/graphic.h"

class Window_WakeUp : public WindowBase {
    ENGINE_TYPE(Window_WakeUp, WindowBase)
  public:
    static void Describe(engine::ClassBuilder<Window_WakeUp>& c);

    using WindowBase::Open;
    void Init(WindowName Name) override;
    void Close() override;
    void Open(bool isWakeUp, bool success);
    void Btn_BgClick();

    std::vector<engine::Ref<engine::Image>> m_WakeUpImages;
    std::vector<engine::Ref<engine::RectTransform>> m_ZTrans;
    engine::Ref<engine::SceneObject> m_ZGo;
    engine::SequencePtr m_WakeUpTweener;
    engine::SequencePtr m_SleepTweener;
    engine::Ref<engine::SceneObject> m_WindowBackUI;
    bool m_IsSuccess = false;

  private:
    engine::SequencePtr BuildSequence(bool wakeUp);
    void Finish();

    std::vector<engine::TweenPtr> m_ZTweeners;
    // A tap that skips the pictures keeps the end action for the next tap.
    bool m_HoldEnd = false;
    std::optional<MissionName> m_Mission;
};

class Window_Result : public WindowBase {
    ENGINE_TYPE(Window_Result, WindowBase)
  public:
    static void Describe(engine::ClassBuilder<Window_Result>& c);

    using WindowBase::Open;
    void Init(WindowName Name) override;
    void Close() override;
    void Open(bool isSuccess);
    // The same for the level that ended (none: no level to unlock, replay or follow).
    void OpenFor(bool isSuccess, std::optional<MissionName> mission);
    void Btn_Home();
    void Btn_Restart();
    void Btn_Next();
    void Btn_Over();
    void Btn_GetHint();

    engine::Ref<engine::Image> m_OverImage;
    engine::Ref<engine::SceneObject> m_SuccessGo;
    engine::Ref<engine::SceneObject> m_FailedGo;
    engine::Ref<engine::RectTransform> m_SuccessTextTrans;
    engine::Ref<engine::RectTransform> m_FailedTextTrans;
    engine::Ref<engine::RectTransform> m_SuccessTrans;
    engine::Ref<engine::RectTransform> m_FailedTrans;
    engine::Ref<engine::RectTransform> m_BgTrans;
    engine::SequencePtr m_FailedTweener;

  private:
    engine::TweenPtr m_SuccessTweener;
    engine::TweenPtr m_RaysTweener;
    std::optional<MissionName> m_Mission;
};

class Window_Dance : public WindowBase {
    ENGINE_TYPE(Window_Dance, WindowBase)
  public:
    static void Describe(engine::ClassBuilder<Window_Dance>& c);

    void Open() override;
    void Btn_BgClick();

  private:
    std::optional<MissionName> m_Mission;
};

class Window_Cry : public WindowBase {
    ENGINE_TYPE(Window_Cry, WindowBase)
  public:
    static void Describe(engine::ClassBuilder<Window_Cry>& c);

    void Open() override;
    void Btn_BgClick();

  private:
    std::optional<MissionName> m_Mission;
};

class Window_GirlSleep : public WindowBase {
    ENGINE_TYPE(Window_GirlSleep, WindowBase)
  public:
    static void Describe(engine::ClassBuilder<Window_GirlSleep>& c);

    void Init(WindowName Name) override;
    void Open() override;
    void Btn_BgClick();

    engine::Ref<engine::Image> m_Bg;

  private:
    engine::TweenPtr m_FadeTweener;
    std::optional<MissionName> m_Mission;
};
