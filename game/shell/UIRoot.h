// The game's one screen canvas, made once from the template "UIRoot": it fits the 640 x 1136
// layout to the screen, holds the layers of windows, the level and its pop-ups, and owns the
// shared veils (black/loading veil, pop-up mask, input mask) and the floating message.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/shell/GameDataManager.h"
#include "platform/engine/math.h"
#include "platform/engine/registry.h"
#include "platform/engine/routine.h"
#include "platform/engine/transform.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/mask.h"

// Window layers, indexing UIRoot::m_WindowPanels.
enum class Depth : int { Down = 0, Mid = 1, Top = 2 };

class UIRoot : public engine::Component {
    ENGINE_TYPE(UIRoot, engine::Component)
  public:
    UIRoot() { NoFrameSteps(); }
    static void Describe(engine::ClassBuilder<UIRoot>& c);

    // Set by Init; none before.
    static UIRoot* Instance();

    // How the layout fits a screen of W x H pixels (see Init).
    struct ScreenFit {
        bool matchHeight = false;
        engine::Vector3 fullScreenScale{1, 1, 1};
        engine::Vector2 fullScreenSize;
        bool is16Or9 = false;
    };
    static ScreenFit FitScreen(int width, int height, engine::Vector2 referenceResolution);

    void Init();
    void ShowBlack(bool RightNow, std::function<void()> FinishCallBack = nullptr);
    void HideBlack(bool RightNow, std::function<void()> FinishCallBack = nullptr);
    void ShowPops(bool CutOut, engine::Vector2 Size);
    void HidePops();
    void ShowFloatingText(TextID textId, bool restart);
    void ShowFloatingText(const std::string& text, bool restart);
    void ShowTransLoading();
    void ShowLoading(bool ShowLoadIcon);
    void CloseLoading(bool Fade);
    engine::Routine DelayHideText();
    void Btn_ClosePop();
    void SetAccount();

    engine::Ref<engine::Canvas> m_Canvas;
    // Swallows every pointer event while it is a raycast target.
    engine::Ref<engine::Image> m_InputMask;
    engine::Ref<engine::Image> m_LoadingBg;
    engine::Ref<engine::Image> m_LoadingSign;
    engine::Ref<engine::Image> m_FloatingBg;
    engine::Ref<engine::Text> m_FloatingText;
    engine::Ref<engine::RectTransform> m_FloatingTrans;
    engine::Ref<engine::Image> m_TopMaskBg;
    engine::Ref<engine::Text> m_TopText;
    engine::Ref<engine::Image> m_AdMask;
    engine::Ref<engine::RectTransform> m_MissionPanel;
    std::vector<engine::Ref<engine::RectTransform>> m_WindowPanels;  // by Depth
    // The canvas whose graphics the level window's tap effect raycasts.
    engine::Ref<engine::Canvas> m_GraphicRaycast;
    engine::Ref<engine::Image> m_PopCloseMask;
    engine::Ref<engine::RectTransform> m_PopPanel;
    engine::Ref<engine::RectTransform> m_PopScaleTrans;
    engine::Ref<engine::RectMask2D> m_PopCutOutMask;
    engine::TweenPtr m_LoadingSignTweener;
    engine::TweenPtr m_CloseLoadingTweener;
    engine::TweenPtr m_CloseBlackTweener;
    engine::TweenPtr m_PopScaleTweener;
    engine::SequencePtr m_FloatingTweener;
    engine::Vector3 m_FullScreenScale{1, 1, 1};
    engine::Vector2 m_FullScreenSize{640, 1136};
    bool m_is16Or9 = false;
    bool m_isRemoveAllAd = false;

  private:
    void VeilTo(bool opaque, bool RightNow, std::function<void()> FinishCallBack);
    void RunBlackCallBacks();
    void StopVeilTweens();
    void ShowVeil(float alpha);

    // Callbacks of veil changes still fading, run in order once the veil gets there.
    std::vector<std::function<void()>> m_BlackCallBacks;
    bool m_BlackTarget = false;  // the veil is (heading for) opaque
    float m_VeilAlpha = 1;       // the veil's full strength, from the template
};

// A full-screen element sized to UIRoot's m_FullScreenSize (nothing without a UI root).
void FitToFullScreen(engine::RectTransform* rect);
