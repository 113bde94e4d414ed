// The title screen: paged level selection, the sound switch and the store links.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/shell/WindowManager.h"
#include "platform/engine/asset.h"
#include "platform/engine/registry.h"
#include "platform/engine/transform.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/selectable.h"

// The stored level keys hold the progress. The button states are taken from them in Init and
// brought up to date by UnLockMission, so a change made to the store alone does not show on an
// open window.
class Window_Start : public WindowBase {
    ENGINE_TYPE(Window_Start, WindowBase)
  public:
    static void Describe(engine::ClassBuilder<Window_Start>& c);

    void Init(WindowName Name) override;
    void Update() override;

    void Btn_OpenMission();
    void Btn_CloseMission();
    void Btn_MissionClick(int missionIndex);
    // `value` is a step added to the current page, not a page number; a step past either end stays
    // on the end page.
    void Btn_NextPrePage(int value);
    void Btn_Like();
    void Btn_MoreGame();
    void Btn_RemoveAd();
    void Btn_SoundClick();
    // Unlocks the level after the current one (not past the last).
    void UnLockMission();
    void Btn_UnLockMission();
    void Btn_LockMission();
    void Btn_Exit();
    void HideRemoveAd();

    engine::Ref<engine::Image> m_PageNextImage;
    engine::Ref<engine::Image> m_PagePreImage;
    engine::Ref<engine::Text> m_BuildText;
    engine::Ref<engine::Text> m_MoreGameText;
    engine::Ref<engine::Text> m_TipText;
    engine::Ref<engine::Image> m_MissionImage;
    engine::Ref<engine::RectTransform> m_BgTrans;
    engine::Ref<engine::Image> m_SoundBtnImage;
    std::vector<std::shared_ptr<engine::Sprite>> m_SoundBtnSprites;  // 0 on, 1 off
    std::vector<engine::Ref<engine::Button>> m_MissionItems;         // by MissionName value
    engine::Ref<engine::SceneObject> m_TipBtnGo;
    engine::Ref<engine::SceneObject> m_RemoveAdBtnGo;
    engine::Ref<engine::SceneObject> m_SelectPanelGo;
    // In page order. ShowPage hides just the page it leaves, so pages after the first have to
    // start hidden.
    std::vector<engine::Ref<engine::SceneObject>> m_SelectPagesGo;
    std::vector<std::string> m_MissionNames;
    // The page on screen, and the one ShowPage hides next.
    int m_PageIndex = 0;
};
