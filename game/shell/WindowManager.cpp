/*
 * Opens, finds and closes windows by WindowName, making each one on its first opening and reusing
 * it afterwards. OpenWindowBase looks in m_WindowDic and falls back on MakeWindow, which loads the
 * template, copies it under the UI root and moves the copy to the layer given by its m_Depth. The
 * base Close only deactivates the object, so a window keeps its state until it is opened again.
 * UIRoot::Init must have run before the first window is made.
 */
#include "game/shell/WindowManager.h"

#include "assets/ABMgr.h"
#include "game/shell/GameManager.h"
#include "game/shell/SoundManager.h"
#include "platform/engine/template.h"

namespace {

// Indexed by WindowName's value, so the order must follow the enum. The same strings are the
// template names MakeWindow loads.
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

void WindowBase::Open() {
    if (!gameObject()->activeInHierarchy()) gameObject()->SetActive(true);
    // Last in its layer, so a reopened window comes in front of those opened before it.
    gameObject()->SetAsLastSibling();
}

void WindowBase::Close() {
    if (gameObject()->activeSelf()) gameObject()->SetActive(false);
}

void WindowBase::Btn_CloseWindow() {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayEffect(SoundName::effect_button);
    Close();
}

WindowManager* WindowManager::Instance() {
    return ShellComponent<WindowManager>();
}

void WindowManager::Init() {}

WindowBase* WindowManager::FindWindow(WindowName Name) const {
    auto it = m_WindowDic.find(Name);
    return it == m_WindowDic.end() ? nullptr : it->second.get();
}

bool WindowManager::IsWindowActive(WindowName Name) const {
    WindowBase* w = FindWindow(Name);
    return w && w->gameObject()->activeInHierarchy();
}

void WindowManager::CloseWindow(WindowName Name) {
    WindowBase* w = FindWindow(Name);
    if (!w) {
        engine::LogWarning("不存在可关闭窗口：" + MemberName(Name));
        return;
    }
    w->Close();
}

WindowBase* WindowManager::OpenWindowBase(WindowName Name) {
    WindowBase* w = FindWindow(Name);
    if (!w) w = MakeWindow(Name);
    if (!w) return nullptr;
    w->Open();
    return w;
}

// Logs and returns null when the template, the UI root, the window component or the layer is
// missing. Nothing is entered in m_WindowDic then, so the next opening tries again.
WindowBase* WindowManager::MakeWindow(WindowName Name) {
    const std::string name = MemberName(Name);
    std::shared_ptr<engine::ObjectTemplate> prefab;
    {
        // Held across lookup, load and store, so two threads wanting the same template do not both
        // load it.
        std::lock_guard lock(m_PrefabLock);
        auto it = m_WindowPrefabDic.find(name);
        if (it != m_WindowPrefabDic.end()) {
            prefab = it->second;
        } else if (AssetBundleManager* assets = AssetBundleManager::Instance()) {
            prefab = assets->LoadAsset<engine::ObjectTemplate>(AssetBundleNames::prefabs, name);
            // Only a successful load is kept, so a failed one is retried next time.
            if (prefab) m_WindowPrefabDic[name] = prefab;
        }
    }
    if (!prefab) {
        engine::LogError("窗口模板不存在：" + name);
        return nullptr;
    }
    UIRoot* root = UIRoot::Instance();
    if (!root) {
        engine::LogError("UIRoot 未初始化，无法打开窗口：" + name);
        return nullptr;
    }
    engine::SceneObject* copy = engine::Instantiate(prefab, root->gameObject());
    if (!copy) {
        engine::LogError("窗口模板无法创建：" + name);
        return nullptr;
    }
    auto* window = copy->GetComponent<WindowBase>();
    // The depth can be read only from the copy's own component, which is why the copy starts under
    // the root and moves later. Without a component, -1 fails the range check and leaves no layer.
    const int depth = window ? static_cast<int>(window->m_Depth) : -1;
    engine::RectTransform* layer =
        depth >= 0 && depth < static_cast<int>(root->m_WindowPanels.size())
            ? root->m_WindowPanels[static_cast<std::size_t>(depth)].get()
            : nullptr;
    if (!window || !layer) {
        engine::LogError(window ? "窗口层级无效：" + name + " m_Depth = " + std::to_string(depth)
                                : "窗口模板没有窗口组件：" + name);
        // The rejected copy would otherwise stay under the UI root.
        engine::DestroyImmediate(copy);
        return nullptr;
    }
    copy->SetParent(layer->gameObject(), false);
    // Entered before Init, so a lookup by name made during Init already finds the window.
    m_WindowDic[Name] = window;
    window->Init(Name);
    return window;
}
