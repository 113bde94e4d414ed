// The window framework: the thirteen windows by name, their base, and the manager that makes
// each window once from its template and then only opens, closes and finds it.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "game/shell/UIRoot.h"
#include "platform/engine/asset.h"
#include "platform/engine/log.h"
#include "platform/engine/registry.h"

// A member's name is the window's template name in "prefabs".
enum class WindowName : int {
    Window_Start = 0,
    Window_Bag = 1,
    Window_Result = 2,
    Window_Tips = 3,
    Window_CW = 4,
    Window_AdRemove = 5,
    Window_Common = 6,
    Window_Pause = 7,
    Window_WakeUp = 8,
    Window_Dance = 9,
    Window_Cry = 10,
    Window_GirlSleep = 11,
    Window_ShowTip = 12,
};

inline constexpr int kWindowCount = 13;

// "Window_Start" ...; a value outside the thirteen gives its decimal digits.
std::string MemberName(WindowName name);
std::optional<WindowName> ParseWindowName(std::string_view name);

// Base of every window: where it is drawn and which window it is.
class WindowBase : public engine::Component {
    ENGINE_TYPE(WindowBase, engine::Component)
  public:
    static void Describe(engine::ClassBuilder<WindowBase>& c);

    virtual void Init(WindowName Name);
    // Shows the window on top of its layer.
    virtual void Open();
    virtual void Close();
    void Btn_CloseWindow();

    Depth m_Depth = Depth::Mid;
    WindowName m_WindowName = WindowName::Window_Start;
};

class WindowManager : public engine::Component {
    ENGINE_TYPE(WindowManager, engine::Component)
  public:
    WindowManager() { NoFrameSteps(); }

    // On the game manager's object, added on first use.
    static WindowManager* Instance();

    void Init();

    // Makes the window on first use (Init once), then opens it. None, logged, when its
    // template is missing, is no window of type T, or names a layer that does not exist.
    template <class T>
    T* OpenWindow(WindowName Name) {
        return As<T>(OpenWindowBase(Name), Name);
    }
    // The window once made (open or not); none with a warning when it was never made.
    template <class T>
    T* GetWindow(WindowName Name) {
        WindowBase* w = FindWindow(Name);
        if (!w) {
            engine::LogWarning("不存在已打开窗口：" + MemberName(Name));
            return nullptr;
        }
        return As<T>(w, Name);
    }
    void CloseWindow(WindowName Name);

    // The window once made, or none, quietly.
    WindowBase* FindWindow(WindowName Name) const;
    // Whether the window was made and is active in the hierarchy.
    bool IsWindowActive(WindowName Name) const;

    WindowBase* OpenWindowBase(WindowName Name);

    std::map<WindowName, engine::Ref<WindowBase>> m_WindowDic;
    std::map<std::string, std::shared_ptr<engine::ObjectTemplate>> m_WindowPrefabDic;

  private:
    template <class T>
    static T* As(WindowBase* w, WindowName Name) {
        if (!w) return nullptr;
        T* t = dynamic_cast<T*>(w);
        if (!t) engine::LogError("窗口类型不符：" + MemberName(Name));
        return t;
    }
    WindowBase* MakeWindow(WindowName Name);

    std::mutex m_PrefabLock;
};
