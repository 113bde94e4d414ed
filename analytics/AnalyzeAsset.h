// The analytics start-up and its configuration records: the per-channel ids of the reporters
// (AnalyzeAsset, BeaconAsset) and the start of each. Only the analytics SDK can start in this
// game; the crash reporter, Umeng, Beacon and the BD tracker are absent from the build, and
// their starts only warn the developer who configured an id for one of them.
#pragma once

#include <optional>
#include <string>

namespace K_SDK {

struct AnalyzeAsset {
    static constexpr const char* kName = "AnalyzeAsset";
    std::string BuglyAppID, TalkingDataAppId, UmengAppKey, UmengChannel, GDTActionAppID,
        GDTActionSecretKey, GDTActionChannel, BDActionAppID, BDActionAppName;

    // Found by channel and platform path on the first call and kept, also when none was found.
    static const AnalyzeAsset* GetConfig();
    // True when the reporter's ids are empty; otherwise the developer alert and false.
    static bool CheckUmeng(const AnalyzeAsset* config);
    static bool CheckGDTAction(const AnalyzeAsset* config);
    static bool CheckBDAction(const AnalyzeAsset* config);
};

struct BeaconAsset {
    static constexpr const char* kName = "BeaconAsset";
    std::string AppKey, ChannelID, Version;

    // Kept once found; a missing asset is looked for again on the next call.
    static BeaconAsset* GetConfig();
    static bool CheckBeacon(const BeaconAsset* config);
};

class AnalyzeInit {
  public:
    // Run once by the service facade's start.
    static void Init();
};

class BuglyAgent {
  public:
    static void InitWithAppId(const std::string& appId);
};
class BuglyCallback {
  public:
    virtual ~BuglyCallback() = default;
};

class UmengInit {
  public:
    static void Init();
};

class BeaconAction {
  public:
    static void Init();
    // Sends nothing: the reporter never starts.
    static void Event(const std::string& actionId, const std::string& parameters);
    static bool m_isInit();
};

// The BD attribution tracker: only its configuration check runs.
class BDTrackAdapter {
  public:
    static void Init();
    static void InitBDTrack(const std::string&, const std::string&, bool) {}
    static void registerEvent(const std::string&) {}
    static void loginEventByMethod(const std::string&) {}
    static void updateLevelEventWithLevel(const std::string&) {}
    static void questEventWithQuestID(const std::string&, const std::string&, const std::string&,
                                      const std::string&, const std::string&) {}
    static void checkoutEvent(const std::string&, const std::string&, const std::string&, int,
                              int) {}
    static void purchaseEvent(const std::string&, const std::string&, const std::string&, int,
                              const std::string&, int) {}
    static void EventV3(const std::string&, const std::string&) {}
};
class BDTrackAdapterIOS {};

}  // namespace K_SDK
