#include "game/shell/Window_Pause.h"

#include "ads/AdManager.h"
#include "game/shell/UIRoot.h"
#include "game/shell/WindowSupport.h"

void Window_Pause::Describe(engine::ClassBuilder<Window_Pause>& c) {
    c.field("m_BgTrans", &Window_Pause::m_BgTrans);
}

void Window_Pause::Init(WindowName Name) {
    WindowBase::Init(Name);
    FitToFullScreen(m_BgTrans.get());
}

void Window_Pause::Open() {
    WindowBase::Open();
    // Closing gives back the banner only if one was up: the start of a level has none yet.
    K_SDK::AdManager* ads = K_SDK::AdManager::Instance();
    m_PreShowBanner = ads && ads->isBannerShow;
    shell_ui::HideBannerAd();
    shell_ui::ShowClueAd();
    shell_ui::GameTimeScale(0);
}

void Window_Pause::Close() {
    WindowBase::Close();
    shell_ui::HideClueAd();
    if (m_PreShowBanner) shell_ui::ShowBannerAd();
    m_PreShowBanner = false;
    shell_ui::GameTimeScale(1);
}
