// The windows that end a level: the wake-up sequence of a win, the dance of a loss, the
// sleep fade of level 20, the unused cry window, and the result window they all lead to.
#pragma once

#include <vector>

#include "game/shell/WindowManager.h"
#include "platform/engine/registry.h"
#include "platform/engine/transform.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui/graphic.h"

// Open with two arguments is an overload, not an override, so it is reached only through the
// concrete type. The using-declaration keeps the base's argument-less Open visible beside it;
// without it the new overload would hide that one.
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
    // Has a value from construction, so a read before Open is defined and gives false.
    bool m_IsSuccess = false;
};

class Window_Result : public WindowBase {
    ENGINE_TYPE(Window_Result, WindowBase)
  public:
    static void Describe(engine::ClassBuilder<Window_Result>& c);

    using WindowBase::Open;
    void Init(WindowName Name) override;
    void Close() override;
    // The outcome comes in as an argument. A call through a WindowBase pointer cannot reach this
    // overload and so carries no outcome.
    void Open(bool isSuccess);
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
};

// Declares no fields of its own: Open and the background click have nothing in this class to
// share.
class Window_Dance : public WindowBase {
    ENGINE_TYPE(Window_Dance, WindowBase)
  public:
    static void Describe(engine::ClassBuilder<Window_Dance>& c);

    // A true override, unlike the Open overloads of Window_WakeUp and Window_Result, so it also
    // runs when the window is opened through a WindowBase pointer.
    void Open() override;
    void Btn_BgClick();
};

class Window_Cry : public WindowBase {
    ENGINE_TYPE(Window_Cry, WindowBase)
  public:
    static void Describe(engine::ClassBuilder<Window_Cry>& c);

    void Open() override;
    void Btn_BgClick();
};

class Window_GirlSleep : public WindowBase {
    ENGINE_TYPE(Window_GirlSleep, WindowBase)
  public:
    static void Describe(engine::ClassBuilder<Window_GirlSleep>& c);

    // Overrides both Init and Open; the window has one field, and its Open takes no outcome.
    void Init(WindowName Name) override;
    void Open() override;
    void Btn_BgClick();

    engine::Ref<engine::Image> m_Bg;
};
