// The level window drawn over every level: the loading card, the banner, the slide-out menu,
// the panel arrows, the help button and the tap effect.
#pragma once

#include "game/shell/WindowManager.h"
#include "platform/engine/registry.h"
#include "platform/engine/transform.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui/graphic.h"

class Window_Common : public WindowBase {
    ENGINE_TYPE(Window_Common, WindowBase)
  public:
    static void Describe(engine::ClassBuilder<Window_Common>& c);

    void Init(WindowName Name) override;
    void Open() override;
    void Update() override;

    void Btn_PanelMove(int value);
    void Btn_OtherOpen();
    void Btn_OtherClose();
    void Btn_RemoveAd();
    void Btn_Exchange();
    void Btn_Spring();
    void Btn_Help();
    void Btn_BackToStart();
    void Btn_MoreGame();
    void Btn_Restart();

    engine::Ref<engine::Image> m_PanelNext;
    engine::Ref<engine::Image> m_PanelPre;
    engine::Ref<engine::Image> m_ExchangeImage;
    engine::Ref<engine::Image> m_SpringImage;
    engine::Ref<engine::Image> m_OtherCloseImage;
    engine::Ref<engine::Image> m_RemoveAdImage;
    engine::Ref<engine::Image> m_LoadingImage;
    engine::Ref<engine::Image> m_LoadingBg;
    engine::Ref<engine::Text> m_LoadingText;
    engine::Ref<engine::RectTransform> m_TweenTrans;
    engine::Ref<engine::RectTransform> m_ClickEffectTrans;
    engine::SequencePtr m_ClickTweener;
    engine::SequencePtr m_LoadingTweener;
    int m_PanelIndex = 0;
};
