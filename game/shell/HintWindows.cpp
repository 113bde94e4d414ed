#include "game/shell/HintWindows.h"

void Window_ShowTip::Describe(engine::ClassBuilder<Window_ShowTip>& c) {
    c.field("m_MaskTrans", &Window_ShowTip::m_MaskTrans)
        .field("m_TweenTrans", &Window_ShowTip::m_TweenTrans)
        .field("m_hintBtn", &Window_ShowTip::m_hintBtn)
        .field("m_fullHintBtn", &Window_ShowTip::m_fullHintBtn)
        .field("m_titleBg", &Window_ShowTip::m_titleBg)
        .field("m_title", &Window_ShowTip::m_title)
        .field("m_fullIcon", &Window_ShowTip::m_fullIcon)
        .field("m_fullHintText", &Window_ShowTip::m_fullHintText)
        .field("m_haveFullHintText", &Window_ShowTip::m_haveFullHintText)
        .field("m_contentText", &Window_ShowTip::m_contentText)
        .handler("OnClickHint", &Window_ShowTip::OnClickHint)
        .handler("OnClickFullHint", &Window_ShowTip::OnClickFullHint);
}
void Window_ShowTip::Init(WindowName Name) {
    WindowBase::Init(Name);
}
void Window_ShowTip::Open() {
    WindowBase::Open();
}
void Window_ShowTip::Close() {
    WindowBase::Close();
}
void Window_ShowTip::UpdateHint() {}
void Window_ShowTip::OnClickHint() {}
void Window_ShowTip::OnClickFullHint() {}
void Window_ShowTip::ShowHint(const std::string&) {}
void Window_ShowTip::ShowAdsFail() {}

void Window_Tips::Describe(engine::ClassBuilder<Window_Tips>& c) {
    c.field("m_TipImage", &Window_Tips::m_TipImage)
        .field("m_TipRatio", &Window_Tips::m_TipRatio)
        .field("m_TipContentTrans", &Window_Tips::m_TipContentTrans)
        .field("m_BgTrans", &Window_Tips::m_BgTrans)
        .field("m_contentText", &Window_Tips::m_contentText);
}
void Window_Tips::Init(WindowName Name) {
    WindowBase::Init(Name);
}
void Window_Tips::Open() {
    WindowBase::Open();
}
void Window_Tips::Close() {
    WindowBase::Close();
}
void Window_Tips::SetCloseCallBack(std::function<void()> callback) {
    m_CloseCallBack = std::move(callback);
}

void Window_CW::Describe(engine::ClassBuilder<Window_CW>& c) {
    c.field("m_CWTitleText", &Window_CW::m_CWTitleText)
        .field("m_CWContent", &Window_CW::m_CWContent)
        .field("m_CWOKText", &Window_CW::m_CWOKText)
        .field("m_CWYesText", &Window_CW::m_CWYesText)
        .field("m_CWNoText", &Window_CW::m_CWNoText)
        .field("m_CWYNGo", &Window_CW::m_CWYNGo)
        .field("m_CWOkGo", &Window_CW::m_CWOkGo)
        .field("m_MaskTrans", &Window_CW::m_MaskTrans)
        .field("m_TweenTrans", &Window_CW::m_TweenTrans)
        .handler("Btn_CWYes", &Window_CW::Btn_CWYes)
        .handler("Btn_CWCancel", &Window_CW::Btn_CWCancel);
}
void Window_CW::Init(WindowName Name) {
    WindowBase::Init(Name);
}
void Window_CW::Open() {
    WindowBase::Open();
}
void Window_CW::Btn_CWYes() {}
void Window_CW::Btn_CWCancel() {}
void Window_CW::OpenCWOk() {}
void Window_CW::OpenCWYesNo() {}
void Window_CW::ShowAdNotReady(std::function<void()>) {}
void Window_CW::ShowAppraiseConfirm(std::function<void()>) {}
void Window_CW::ShowADConfirm(std::function<void()>) {}
void Window_CW::ShowCongratulation(std::function<void()>) {}
void Window_CW::ShowConnectionFailed() {}

void Window_AdRemove::Describe(engine::ClassBuilder<Window_AdRemove>& c) {
    c.field("m_TipText", &Window_AdRemove::m_TipText)
        .field("m_RestoreText", &Window_AdRemove::m_RestoreText)
        .field("m_TipPriceText", &Window_AdRemove::m_TipPriceText)
        .field("m_TipInfoText", &Window_AdRemove::m_TipInfoText)
        .field("m_TipTrans", &Window_AdRemove::m_TipTrans)
        .field("m_RestoreGo", &Window_AdRemove::m_RestoreGo)
        .handler("Btn_BuyAd", &Window_AdRemove::Btn_BuyAd)
        .handler("Btn_RestorePurchase", &Window_AdRemove::Btn_RestorePurchase);
}
void Window_AdRemove::Init(WindowName Name) {
    WindowBase::Init(Name);
}
void Window_AdRemove::Btn_BuyAd() {
    Close();
}
void Window_AdRemove::Btn_RestorePurchase() {}
void Window_AdRemove::RefreshMoney() {}
