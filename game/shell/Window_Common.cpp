#include "game/shell/Window_Common.h"

void Window_Common::Describe(engine::ClassBuilder<Window_Common>& c) {
    c.field("m_PanelNext", &Window_Common::m_PanelNext)
        .field("m_PanelPre", &Window_Common::m_PanelPre)
        .field("m_ExchangeImage", &Window_Common::m_ExchangeImage)
        .field("m_SpringImage", &Window_Common::m_SpringImage)
        .field("m_OtherCloseImage", &Window_Common::m_OtherCloseImage)
        .field("m_RemoveAdImage", &Window_Common::m_RemoveAdImage)
        .field("m_LoadingImage", &Window_Common::m_LoadingImage)
        .field("m_LoadingBg", &Window_Common::m_LoadingBg)
        .field("m_LoadingText", &Window_Common::m_LoadingText)
        .field("m_TweenTrans", &Window_Common::m_TweenTrans)
        .field("m_ClickEffectTrans", &Window_Common::m_ClickEffectTrans)
        .handler("Btn_PanelMove", &Window_Common::Btn_PanelMove)
        .handler("Btn_OtherOpen", &Window_Common::Btn_OtherOpen)
        .handler("Btn_OtherClose", &Window_Common::Btn_OtherClose)
        .handler("Btn_RemoveAd", &Window_Common::Btn_RemoveAd)
        .handler("Btn_Exchange", &Window_Common::Btn_Exchange)
        .handler("Btn_Spring", &Window_Common::Btn_Spring)
        .handler("Btn_Help", &Window_Common::Btn_Help)
        .handler("Btn_BackToStart", &Window_Common::Btn_BackToStart)
        .handler("Btn_MoreGame", &Window_Common::Btn_MoreGame)
        .handler("Btn_Restart", &Window_Common::Btn_Restart);
}

void Window_Common::Init(WindowName Name) {
    WindowBase::Init(Name);
}
void Window_Common::Open() {
    WindowBase::Open();
}
void Window_Common::Update() {}
void Window_Common::Btn_PanelMove(int) {}
void Window_Common::Btn_OtherOpen() {}
void Window_Common::Btn_OtherClose() {}
void Window_Common::Btn_RemoveAd() {}
void Window_Common::Btn_Exchange() {}
void Window_Common::Btn_Spring() {}
void Window_Common::Btn_Help() {}
void Window_Common::Btn_BackToStart() {}
void Window_Common::Btn_MoreGame() {}
void Window_Common::Btn_Restart() {}
