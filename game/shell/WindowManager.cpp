#include "game/shell/WindowManager.h"

namespace {

constexpr const char* kWindowNames[kWindowCount] = {
    "Window_Start",    "Window_Bag",       "Window_Result",  "Window_Tips",   "Window_CW",
    "Window_AdRemove", "Window_Common",    "Window_Pause",   "Window_WakeUp", "Window_Dance",
    "Window_Cry",      "Window_GirlSleep", "Window_ShowTip",
};

}  // namespace

std::string MemberName(WindowName name) {
    const int v = static_cast<int>(name);
    if (v < 0 || v >= kWindowCount) return std::to_string(v);
    return kWindowNames[v];
}

std::optional<WindowName> ParseWindowName(std::string_view name) {
    for (int i = 0; i < kWindowCount; ++i)
        if (name == kWindowNames[i]) return static_cast<WindowName>(i);
    return std::nullopt;
}

void WindowBase::Describe(engine::ClassBuilder<WindowBase>& c) {
    c.field("m_Depth", &WindowBase::m_Depth)
        .handler("Btn_CloseWindow", &WindowBase::Btn_CloseWindow);
}
void WindowBase::Init(WindowName Name) {
    m_WindowName = Name;
}
void WindowBase::Open() {}
void WindowBase::Close() {}
void WindowBase::Btn_CloseWindow() {}

WindowManager* WindowManager::Instance() {
    return nullptr;
}
void WindowManager::Init() {}
void WindowManager::CloseWindow(WindowName) {}
WindowBase* WindowManager::FindWindow(WindowName) const {
    return nullptr;
}
bool WindowManager::IsWindowActive(WindowName) const {
    return false;
}
WindowBase* WindowManager::OpenWindowBase(WindowName) {
    return nullptr;
}
WindowBase* WindowManager::MakeWindow(WindowName) {
    return nullptr;
}
