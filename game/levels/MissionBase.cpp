/*
 * Ties a level to the windows and managers around it. Open shows the level and fills m_Bag, which
 * the item helpers then work on, so it comes before them. Timed steps go through Delay to the
 * CoroutineManager, and an ending passes BeginEnding before its window is scheduled.
 */
#include "game/levels/MissionBase.h"

#include <utility>

#include "ads/AdManager.h"
#include "core/CoroutineManager.h"
#include "game/shell/EndWindows.h"
#include "game/shell/MissionManager.h"
#include "game/shell/WindowManager.h"
#include "game/shell/Window_Bag.h"
#include "game/shell/Window_Common.h"
#include "platform/engine/log.h"

namespace {

// The name in who serves the log line alone; the wait itself is not tied to it.
void Delay(const std::string& who, float seconds, std::function<void()> action) {
    Korvane::Core::CoroutineManager* host = Korvane::Core::CoroutineManager::Instance();
    if (!host) {
        engine::LogError(who + ": no routine host, a delayed step is lost");
        return;
    }
    host->DelayStart(seconds, std::move(action));
}

}  // namespace

void MissionBase::Open() {
    gameObject()->SetAsLastSibling();
    gameObject()->SetActive(true);
    WindowManager* windows = WindowManager::Instance();
    if (!windows) return;
    m_Bag = windows->OpenWindow<Window_Bag>(WindowName::Window_Bag);
    windows->OpenWindow<Window_Common>(WindowName::Window_Common);
}

// The managers are looked up and tested one by one, so a missing one does not stop the rest of the
// clean-up.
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
    // Set before MarkEnded, so a call that came back here from it would already be refused.
    // Nothing in this class clears the flag.
    m_IsEnded = true;
    MarkEnded();
    return true;
}

bool MissionBase::Selected(const std::string& item) const {
    const Window_Bag* bag = m_Bag.get();
    return bag && bag->IsSelect(item);
}

bool MissionBase::UseSelected(const std::string& item, bool remove) {
    if (!Selected(item)) return false;
    // Selected has just proved that the bag exists, hence no second test.
    m_Bag->UseItem(remove);
    return true;
}

void MissionBase::TakeItem(const std::string& item, std::shared_ptr<engine::Sprite> picture,
                           ItemType type) {
    if (Window_Bag* bag = m_Bag.get())
        bag->GetItem(ItemInfo(item, std::move(picture), type, nullptr), true);
}

void MissionBase::TakeItem(const std::string& item) {
    Window_Bag* bag = m_Bag.get();
    if (!bag) return;
    std::optional<ItemInfo> info = GameDataManager::GetItemInfo(item);
    if (!info) {
        engine::LogError(MemberName(m_MissionName) + ": no item \"" + item +
                         "\" in the item table");
        return;
    }
    bag->GetItem(*info, true);
}

void MissionBase::After(float seconds, std::function<void()> step) {
    // The step usually holds a bare pointer to the level; this Ref is what tells, when the wait is
    // over, whether that pointer may still be used.
    engine::Ref<MissionBase> self(this);
    Delay(MemberName(m_MissionName), seconds, [self, step = std::move(step)] {
        if (self) step();
    });
}

void MissionBase::AfterEvenIfGone(float seconds, std::function<void()> action) {
    Delay("MissionBase", seconds, std::move(action));
}

void MissionBase::OpenWakeWindow(bool wakeUp, bool success, float time) {
    if (!BeginEnding()) return;
    // Captures two bools and not the level, which may be gone by then. A loss ignores wakeUp:
    // (false, false, 1) opens the dance window after one second.
    AfterEvenIfGone(time, [wakeUp, success] {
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
