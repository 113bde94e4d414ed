/*
 * Registers the shell's component classes with the engine's type registry and gives the core a way
 * to reach the object that hosts long-lived routines. Both happen in one call, which has to come
 * before templates using these classes are bound.
 */
#include "game/shell/ShellTypes.h"

#include "ads/AdManager.h"
#include "core/hooks.h"
#include "game/shell/EndWindows.h"
#include "game/shell/GameManager.h"
#include "game/shell/HintWindows.h"
#include "game/shell/HttpRequestManager.h"
#include "game/shell/MissionManager.h"
#include "game/shell/ScreenAdaptCtrl.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UIRoot.h"
#include "game/shell/WindowManager.h"
#include "game/shell/Window_Bag.h"
#include "game/shell/Window_Common.h"
#include "game/shell/Window_Pause.h"
#include "game/shell/Window_Start.h"
#include "game/shell/mission_interface.h"
#include "platform/engine/registry.h"

// A new component class whose fields or handlers a template binds needs its own line in this list.
// The hook at the end stores a function and not an object, so ShellHome() is called when the core
// asks for it and not during registration.
void RegisterShellTypes() {
    auto& r = engine::TypeRegistry::Get();
    r.Register<GameManager>();
    r.Register<UIRoot>();
    r.Register<WindowBase>();
    r.Register<WindowManager>();
    r.Register<MissionManager>();
    r.Register<IMission>();
    r.Register<PopBase>();
    r.Register<BagPopBase>();
    r.Register<PanelBase>();
    r.Register<SoundManager>();
    r.Register<ScreenAdaptCtrl>();
    r.Register<HttpRequestManager>();
    r.Register<OppoAudioSource>();
    r.Register<K_SDK::AdManager>();
    r.Register<BagItem>();
    r.Register<Window_Bag>();
    r.Register<Window_Start>();
    r.Register<Window_Common>();
    r.Register<Window_Pause>();
    r.Register<Window_WakeUp>();
    r.Register<Window_Result>();
    r.Register<Window_Dance>();
    r.Register<Window_Cry>();
    r.Register<Window_GirlSleep>();
    r.Register<Window_ShowTip>();
    r.Register<Window_Tips>();
    r.Register<Window_CW>();
    r.Register<Window_AdRemove>();
    // Routines that outlive a level (its ending) live on the shell's object.
    Korvane::Core::CoreHooks::Get().gameManagerObject = [] { return ShellHome(); };
}
