/*
 * Keeps one callback and the list of tapped ids in a process-wide state guarded by a single mutex.
 * A tap is recorded whether or not a callback is set, and is not replayed to one set later.
 */
#include "platform/vendor/local_notifications.h"

#include <mutex>

namespace vendor {

namespace {
struct State {
    std::mutex mutex;
    LocalNotifications::ClickCallback callback;
    std::vector<std::string> clicks;
};
State& Self() {
    static State state;
    return state;
}
}  // namespace

void LocalNotifications::SetOnNotificationClick(ClickCallback callback) {
    std::lock_guard lock(Self().mutex);
    Self().callback = std::move(callback);
}

bool LocalNotifications::HasClickCallback() {
    std::lock_guard lock(Self().mutex);
    return static_cast<bool>(Self().callback);
}

void LocalNotifications::SimulateClick(const std::string& id) {
    ClickCallback callback;
    {
        std::lock_guard lock(Self().mutex);
        Self().clicks.push_back(id);
        callback = Self().callback;
    }
    // Runs on the copy with the mutex released, so the callback may itself use this class; the
    // mutex is not recursive.
    if (callback) callback(id);
}

std::vector<std::string> LocalNotifications::clicks() {
    std::lock_guard lock(Self().mutex);
    return Self().clicks;
}

void LocalNotifications::Reset() {
    std::lock_guard lock(Self().mutex);
    Self().callback = nullptr;
    Self().clicks.clear();
}

}  // namespace vendor
