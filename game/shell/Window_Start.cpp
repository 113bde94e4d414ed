#include "game/shell/Window_Start.h"

void Window_Start::Describe(engine::ClassBuilder<Window_Start>& c) {
    c.field("m_PageNextImage", &Window_Start::m_PageNextImage)
        .field("m_PagePreImage", &Window_Start::m_PagePreImage)
        .field("m_BuildText", &Window_Start::m_BuildText)
        .field("m_MoreGameText", &Window_Start::m_MoreGameText)
        .field("m_TipText", &Window_Start::m_TipText)
        .field("m_MissionImage", &Window_Start::m_MissionImage)
        .field("m_BgTrans", &Window_Start::m_BgTrans)
        .field("m_SoundBtnImage", &Window_Start::m_SoundBtnImage)
        .field("m_SoundBtnSprites", &Window_Start::m_SoundBtnSprites)
        .field("m_MissionItems", &Window_Start::m_MissionItems)
        .field("m_TipBtnGo", &Window_Start::m_TipBtnGo)
        .field("m_RemoveAdBtnGo", &Window_Start::m_RemoveAdBtnGo)
        .field("m_SelectPanelGo", &Window_Start::m_SelectPanelGo)
        .field("m_SelectPagesGo", &Window_Start::m_SelectPagesGo)
        .handler("Btn_OpenMission", &Window_Start::Btn_OpenMission)
        .handler("Btn_CloseMission", &Window_Start::Btn_CloseMission)
        .handler("Btn_MissionClick", &Window_Start::Btn_MissionClick)
        .handler("Btn_NextPrePage", &Window_Start::Btn_NextPrePage)
        .handler("Btn_Like", &Window_Start::Btn_Like)
        .handler("Btn_MoreGame", &Window_Start::Btn_MoreGame)
        .handler("Btn_RemoveAd", &Window_Start::Btn_RemoveAd)
        .handler("Btn_SoundClick", &Window_Start::Btn_SoundClick)
        .handler("Btn_UnLockMission", &Window_Start::Btn_UnLockMission)
        .handler("Btn_LockMission", &Window_Start::Btn_LockMission)
        .handler("Btn_Exit", &Window_Start::Btn_Exit);
}

void Window_Start::Init(WindowName Name) {
    WindowBase::Init(Name);
}
void Window_Start::Update() {}
void Window_Start::Btn_OpenMission() {}
void Window_Start::Btn_CloseMission() {}
void Window_Start::Btn_MissionClick(int) {}
void Window_Start::Btn_NextPrePage(int) {}
void Window_Start::Btn_Like() {}
void Window_Start::Btn_MoreGame() {}
void Window_Start::Btn_RemoveAd() {}
void Window_Start::Btn_SoundClick() {}
void Window_Start::UnLockMission() {}
void Window_Start::Btn_UnLockMission() {}
void Window_Start::Btn_LockMission() {}
void Window_Start::Btn_Exit() {}
void Window_Start::HideRemoveAd() {}
