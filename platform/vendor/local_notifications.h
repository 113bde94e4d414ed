// The simulated local-notification plug-in: the game sets the callback for a tapped
// notification; a tap on the simulated device (SimulateClick, from a test or a tool) is
// recorded and handed to it on the caller's thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vendor {

class LocalNotifications {
  public:
    using ClickCallback = std::function<void(const std::string& id)>;

    static void SetOnNotificationClick(ClickCallback callback);
    static bool HasClickCallback();
    static void SimulateClick(const std::string& id);
    // The ids tapped so far in this process, oldest first.
    static std::vector<std::string> clicks();
    static void Reset();
};

}  // namespace vendor
