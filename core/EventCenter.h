// The service layer's synchronous event bus. Senders and listeners meet only by event name;
// an EventCenterName member is sent under its member name, so it shares one key space with
// plain text names. Main thread only.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Korvane::Core {

// The shared event names; the comment gives each event's payload.
enum class EventCenterName : std::int32_t {
    PlayVideoName = 0,         // std::string: the ad network's ADTYPE name
    PlayInterstitialName = 1,  // std::string: the ad network's ADTYPE name
    RewardComplete = 2,
    RewardClose = 3,
    RewardFail = 4,  // bool
    InterstitialClose = 5,
    AdClose = 6,
    PlayAd = 7,
    TopOnEcpm = 8,
    UserInfo = 9,  // std::string: the outside user id
    LoginOut = 10,
    SwitchAccount = 11,
    IDFA = 12,  // std::string: the advertising id
    LanguageChanged = 13,
    OnUserDataSignError = 14,
    AdRevenue = 15,   // AdInfo
    AdPlayInfo = 16,  // AdInfo
    IAPInitOk = 17,
    InstallReferrer = 18,     // the Meta referrer's text-to-text property map
    InstallReferrer_gp = 19,  // the Google Play referrer's property map
    RestartGame = 20,
};

// The member name ("RewardComplete"); a value that is no member gives its decimal digits.
std::string ToString(EventCenterName name);

// One listener. The owner stands for the object the callback belongs to: listeners are
// removed by owner, and an entry without one is never called.
struct EventStruct {
    const void* regTaget = nullptr;
    std::function<void(const std::any&)> action;
    std::function<void()> action2;
};

class EventCenter {
  public:
    using Action = std::function<void(const std::any&)>;
    using Action0 = std::function<void()>;

    // Appends a listener. A null owner (a callback that belongs to no object) is refused with
    // an error line. The same owner and callback may be added twice; each copy is called.
    static void AddEvent(const void* regTaget, std::string_view Name, Action action);
    static void AddEvent(const void* regTaget, std::string_view Name, Action0 action);
    static void AddEvent(const void* regTaget, EventCenterName Name, Action action);
    static void AddEvent(const void* regTaget, EventCenterName Name, Action0 action);

    // Replaces every listener of the name by this one. A null owner is stored; the next send
    // drops it without calling it.
    static void SetEvent(const void* regTaget, std::string_view Name, Action action);
    static void SetEvent(const void* regTaget, std::string_view Name, Action0 action);
    static void SetEvent(const void* regTaget, EventCenterName Name, Action action);
    static void SetEvent(const void* regTaget, EventCenterName Name, Action0 action);

    // Removes every listener of this owner from every event.
    static void RemoveEvent(const void* regTaget);

    // Calls the name's listeners in registration order. Listeners added during the send are
    // called in it; listeners removed during it are not. A throwing listener is logged and
    // the others still run. Text payloads are std::string.
    static void SendEvent(std::string_view Name, const std::any& args = {});
    static void SendEvent(EventCenterName Name, const std::any& args = {});
};

}  // namespace Korvane::Core
