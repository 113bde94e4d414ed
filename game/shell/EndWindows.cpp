#include "game/shell/EndWindows.h"

void Window_WakeUp::Describe(engine::ClassBuilder<Window_WakeUp>& c) {
    c.field("m_WakeUpImages", &Window_WakeUp::m_WakeUpImages)
        .field("m_ZTrans", &Window_WakeUp::m_ZTrans)
        .field("m_ZGo", &Window_WakeUp::m_ZGo)
        .field("m_WindowBackUI", &Window_WakeUp::m_WindowBackUI)
        .handler("Btn_BgClick", &Window_WakeUp::Btn_BgClick);
}
void Window_WakeUp::Init(WindowName Name) {
    WindowBase::Init(Name);
}
void Window_WakeUp::Close() {
    WindowBase::Close();
}
void Window_WakeUp::Open(bool, bool success) {
    m_IsSuccess = success;
}
void Window_WakeUp::Btn_BgClick() {}

void Window_Result::Describe(engine::ClassBuilder<Window_Result>& c) {
    c.field("m_OverImage", &Window_Result::m_OverImage)
        .field("m_SuccessGo", &Window_Result::m_SuccessGo)
        .field("m_FailedGo", &Window_Result::m_FailedGo)
        .field("m_SuccessTextTrans", &Window_Result::m_SuccessTextTrans)
        .field("m_FailedTextTrans", &Window_Result::m_FailedTextTrans)
        .field("m_SuccessTrans", &Window_Result::m_SuccessTrans)
        .field("m_FailedTrans", &Window_Result::m_FailedTrans)
        .field("m_BgTrans", &Window_Result::m_BgTrans)
        .handler("Btn_Home", &Window_Result::Btn_Home)
        .handler("Btn_Restart", &Window_Result::Btn_Restart)
        .handler("Btn_Next", &Window_Result::Btn_Next)
        .handler("Btn_Over", &Window_Result::Btn_Over)
        .handler("Btn_GetHint", &Window_Result::Btn_GetHint);
}
void Window_Result::Init(WindowName Name) {
    WindowBase::Init(Name);
}
void Window_Result::Close() {
    WindowBase::Close();
}
void Window_Result::Open(bool) {}
void Window_Result::Btn_Home() {}
void Window_Result::Btn_Restart() {}
void Window_Result::Btn_Next() {}
void Window_Result::Btn_Over() {}
void Window_Result::Btn_GetHint() {}

void Window_Dance::Describe(engine::ClassBuilder<Window_Dance>& c) {
    c.handler("Btn_BgClick", &Window_Dance::Btn_BgClick);
}
void Window_Dance::Open() {
    WindowBase::Open();
}
void Window_Dance::Btn_BgClick() {}

void Window_Cry::Describe(engine::ClassBuilder<Window_Cry>& c) {
    c.handler("Btn_BgClick", &Window_Cry::Btn_BgClick);
}
void Window_Cry::Open() {
    WindowBase::Open();
}
void Window_Cry::Btn_BgClick() {}

void Window_GirlSleep::Describe(engine::ClassBuilder<Window_GirlSleep>& c) {
    c.field("m_Bg", &Window_GirlSleep::m_Bg).handler("Btn_BgClick", &Window_GirlSleep::Btn_BgClick);
}
void Window_GirlSleep::Init(WindowName Name) {
    WindowBase::Init(Name);
}
void Window_GirlSleep::Open() {
    WindowBase::Open();
}
void Window_GirlSleep::Btn_BgClick() {}
