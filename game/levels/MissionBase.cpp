#include "game/levels/MissionBase.h"

#include "ads/AdManager.h"
#include "core/CoroutineManager.h"
#include "game/shell/EndWindows.h"
#include "game/shell/MissionManager.h"
#include "game/shell/WindowManager.h"
#include "game/shell/Window_Bag.h"
#include "game/shell/Window_Common.h"
#include "platform/engine/log.h"

void MissionBase::Open() {
    gameObject()->SetAsLastSibling();
    gameObject()->SetActive(true);
    WindowManager* windows = WindowManager::Instance();
    if (!windows) return;
    m_Bag = windows->OpenWindow<Window_Bag>(WindowName::Window_Bag);
    windows->OpenWindow<Window_Common>(WindowName::Window_Common);
}

void MissionBase::Close() {
    gameObject()->SetActive(false);
    if (MissionManager* missions = MissionManager::Instance()) missions->DestroyAllPop();
    if (Window_Bag* bag = m_Bag.get()) bag->Clear();
    if (K_SDK::AdManager* ads = K_SDK::AdManager::Instance()) ads->HideBannerAd();
}

bool MissionBase::BeginEnding() {
    if (m_IsEnded) {
        engine::LogWarning(MemberName(m_MissionName) + " 已经结束，忽略再次结束");
        return false;
    }
    m_IsEnded = true;
    MarkEnded();
    return true;
}

void MissionBase::OpenWakeWindow(bool wakeUp, bool success, float time) {
    if (!BeginEnding()) return;
    Korvane::Core::CoroutineManager* host = Korvane::Core::CoroutineManager::Instance();
    if (!host) return;
    host->DelayStart(time, [wakeUp, success] {
        WindowManager* windows = WindowManager::Instance();
        if (!windows) return;
        if (success) {
            if (auto* wake = windows->OpenWindow<Window_WakeUp>(WindowName::Window_WakeUp))
                wake->Open(wakeUp, success);
        } else {
            windows->OpenWindow<Window_Dance>(WindowName::Window_Dance);
        }
    });
}
