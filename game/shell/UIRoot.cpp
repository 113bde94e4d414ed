#include "game/shell/UIRoot.h"

void UIRoot::Describe(engine::ClassBuilder<UIRoot>& c) {
    c.field("m_InputMask", &UIRoot::m_InputMask)
        .field("m_LoadingBg", &UIRoot::m_LoadingBg)
        .field("m_LoadingSign", &UIRoot::m_LoadingSign)
        .field("m_FloatingBg", &UIRoot::m_FloatingBg)
        .field("m_FloatingText", &UIRoot::m_FloatingText)
        .field("m_TopMaskBg", &UIRoot::m_TopMaskBg)
        .field("m_TopText", &UIRoot::m_TopText)
        .field("m_AdMask", &UIRoot::m_AdMask)
        .field("m_MissionPanel", &UIRoot::m_MissionPanel)
        .field("m_WindowPanels", &UIRoot::m_WindowPanels)
        .field("m_GraphicRaycast", &UIRoot::m_GraphicRaycast)
        .field("m_PopCloseMask", &UIRoot::m_PopCloseMask)
        .field("m_PopPanel", &UIRoot::m_PopPanel)
        .field("m_PopScaleTrans", &UIRoot::m_PopScaleTrans)
        .handler("Btn_ClosePop", &UIRoot::Btn_ClosePop);
}

UIRoot* UIRoot::Instance() {
    return nullptr;
}
UIRoot::ScreenFit UIRoot::FitScreen(int, int, engine::Vector2) {
    return {};
}
void UIRoot::Init() {}
void UIRoot::ShowBlack(bool, std::function<void()>) {}
void UIRoot::HideBlack(bool, std::function<void()>) {}
void UIRoot::ShowPops(bool, engine::Vector2) {}
void UIRoot::HidePops() {}
void UIRoot::ShowFloatingText(TextID, bool) {}
void UIRoot::ShowFloatingText(const std::string&, bool) {}
void UIRoot::ShowTransLoading() {}
void UIRoot::ShowLoading(bool) {}
void UIRoot::CloseLoading(bool) {}
engine::Routine UIRoot::DelayHideText() {
    co_return;
}
void UIRoot::Btn_ClosePop() {}
void UIRoot::SetAccount() {}
void UIRoot::VeilTo(bool, bool, std::function<void()>) {}
void FitToFullScreen(engine::RectTransform*) {}
