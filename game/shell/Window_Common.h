// The level window drawn over every level: the loading card, the banner, the slide-out menu,
// the panel arrows, the help button and the tap effect.
#pragma once

#include <vector>

#include "game/shell/WindowManager.h"
#include "platform/engine/registry.h"
#include "platform/engine/transform.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/graphic.h"

// A level that adds its own button to the level window's menu (the swap of level 15, the
// spring of level 37) implements this beside MissionBase.
class ILevelMenuButton {
  public:
    virtual ~ILevelMenuButton() = default;
    // False once the level no longer offers the button (level 15: `m_Exchange` or `m_Change`
    // set; level 37: `m_GetSpring` set).
    virtual bool IsMenuButtonOffered() const = 0;
    // What the button does (level 15: `Btn_Exchange`; level 37: `GetSpring`).
    virtual void OnMenuButton() = 0;
};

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

  private:
    // Runs the level's own menu action when the current level is `level` and offers it.
    void LevelMenuAction(int level, engine::Image* button);
    void ShowPanelArrows(int panelNums);
    // Whether a raycast hit lies on the UI rather than on the level's own pictures.
    bool IsUiHit(const engine::RaycastResult& hit) const;

    engine::TweenPtr m_MenuTweener;
    engine::TweenPtr m_PanelTweener;
    // The strip's x on its first page, taken when the level opened.
    float m_PanelStartX = 0;
    std::vector<engine::RaycastResult> m_Hits;
};
