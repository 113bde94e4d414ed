// The analytics event facade and start-up. Events wait in a cache until the analytics SDK
// reports ready; with no SDK in this build they stay there.
#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace K_SDK {

// A parameter's value: a text, a whole number or a float.
using AnalyticsValue = std::variant<std::string, int, float>;
using AnalyticsParameters = std::map<std::string, AnalyticsValue>;

struct TalkingDataEvent {
    std::string eventID;
    AnalyticsParameters parameters;
};

class TalkingDataGA {
  public:
    static void Init(const std::string& appId, const std::string& channel);
    static void OnEvent(const std::string& eventId, const AnalyticsParameters& parameters);
    // The SDK's ready message: replays the cache once.
    static void onInitSuc();

    static std::vector<TalkingDataEvent>& eventCache();
    static bool isInit();
};

// Analytics start-up, run once by the service facade.
class AnalyzeInit {
  public:
    static void Init();
};

}  // namespace K_SDK
