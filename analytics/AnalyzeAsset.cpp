/*
 * Loads the analytics records shipped for each channel and starts the analytics parts in a fixed
 * order. AnalyzeInit::Init deals with TalkingData first, then the Umeng and beacon steps, and
 * Bugly last; the later steps draw on the records that the two GetConfig methods return. Those
 * records live in the per-run State, so the returned pointers refer to shared data. The Check
 * methods raise an alert and return false when a record carries ids for a part that is not
 * switched on in the build.
 */
#include "analytics/AnalyzeAsset.h"

#include "analytics/AnalyticsServices.h"
#include "analytics/TalkingDataGA.h"
#include "core/RunLocal.h"
#include "core/hooks.h"
#include "core/json_util.h"
#include "core/platform.h"
#include "core/tools.h"
#include "platform/engine/log.h"

namespace K_SDK {

KORVANE_JSON_RECORD(AnalyzeAsset, BuglyAppID, TalkingDataAppId, UmengAppKey, UmengChannel,
                    GDTActionAppID, GDTActionSecretKey, GDTActionChannel, BDActionAppID,
                    BDActionAppName)
KORVANE_JSON_RECORD(BeaconAsset, AppKey, ChannelID, Version)

namespace {

// analyzeGot is kept apart from the record so that a failed search is remembered too; beacon has
// no such flag.
struct State {
    bool analyzeGot = false;
    std::optional<AnalyzeAsset> analyze;
    std::optional<BeaconAsset> beacon;
    bool buglyInit = false;
};

State& Run() {
    static Korvane::Core::RunLocal<State> perRun;
    return perRun.get();
}

// A shipped record by resource path; none when missing or unreadable (with an error line).
template <class T>
std::optional<T> LoadRecord(const std::string& path) {
    // A missing resource gives none without an error line here, because AnalyzeAsset::GetConfig
    // tries several paths in turn. Text that is present but does not parse is logged.
    std::optional<std::string> text = Korvane::Core::LoadTextResource(path);
    if (!text) return std::nullopt;
    std::optional<T> record = Korvane::Core::JsonUtil::FromJson<T>(*text, path);
    if (!record) engine::LogError("Analytics: the resource " + path + " cannot be read, ignored");
    return record;
}

// An empty folder must not leave a leading slash: "" and "X" give "X", while "KSDK" and "X" give
// "KSDK/X".
std::string Join(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

void DeveloperAlert(const std::string& message) {
    Tools::ShowNativeAlert("警告", message, "确定", "", nullptr, nullptr);
}

}  // namespace

// ---- AnalyzeAsset ----

const AnalyzeAsset* AnalyzeAsset::GetConfig() {
    State& s = Run();
    if (s.analyzeGot) return s.analyze ? &*s.analyze : nullptr;
    // Set before loading, so when no record is found later calls return null at once, without
    // repeating the search or its error lines.
    s.analyzeGot = true;
    const std::string channel = Tools::ChannelName();
    if (!channel.empty()) {
        // For a channel C, iOS looks in KSDK/C and then in KSDK/IOS/C. Elsewhere both folders are
        // KSDK/<platform>/C.
        const std::string first = Platform::IsiOS()
                                      ? "KSDK/" + channel
                                      : "KSDK/" + Tools::GetPlatformName() + "/" + channel;
        const std::string second = Platform::IsiOS() ? "KSDK/IOS/" + channel : first;
        s.analyze = LoadRecord<AnalyzeAsset>(Join(first, kName));
        if (!s.analyze) s.analyze = LoadRecord<AnalyzeAsset>(Join(second, kName));
    }
    // The record outside any folder is the last resort, used when the channel name is empty or its
    // folders gave nothing.
    if (!s.analyze) s.analyze = LoadRecord<AnalyzeAsset>(kName);
    return s.analyze ? &*s.analyze : nullptr;
}

// True means there is nothing to warn about, which includes a null config, so a caller that goes
// on to use the record needs its own null test.
bool AnalyzeAsset::CheckUmeng(const AnalyzeAsset* config) {
    if (!config || config->UmengAppKey.empty()) return true;
    DeveloperAlert("你配置了友盟统计ID,但是你没有使用宏定义");
    return false;
}

bool AnalyzeAsset::CheckGDTAction(const AnalyzeAsset* config) {
    // Either of the two ids is enough to raise the alert; both must be empty to pass.
    // CheckBDAction follows the same rule.
    if (!config || (config->GDTActionAppID.empty() && config->GDTActionSecretKey.empty()))
        return true;
    DeveloperAlert("你配置 [广点通] 归因ID,但是你没有使用[宏定义]");
    return false;
}

bool AnalyzeAsset::CheckBDAction(const AnalyzeAsset* config) {
    if (!config || (config->BDActionAppID.empty() && config->BDActionAppName.empty())) return true;
    DeveloperAlert("你配置 [数说] 归因[ID],但是你没有使用[宏定义]");
    return false;
}

// ---- BeaconAsset ----

BeaconAsset* BeaconAsset::GetConfig() {
    State& s = Run();
    // Only a loaded record is kept. After a failure the next call searches again.
    if (s.beacon) return &*s.beacon;
    const std::string channel = Tools::ChannelName();
    std::string folder;
    if (!channel.empty()) {
        // Android has a folder per channel, iOS one for the whole platform. Other platforms, or an
        // empty channel name, read the record outside any folder. Just one path is tried, with no
        // fallback.
        if (Platform::IsAndroid())
            folder = "KSDK/" + Tools::GetPlatformName() + "/" + channel;
        else if (Platform::IsiOS())
            folder = "KSDK/" + Tools::GetPlatformName();
    }
    s.beacon = LoadRecord<BeaconAsset>(Join(folder, kName));
    return s.beacon ? &*s.beacon : nullptr;
}

bool BeaconAsset::CheckBeacon(const BeaconAsset* config) {
    if (!config || config->AppKey.empty()) return true;
    DeveloperAlert("你配置了[腾讯灯塔]ID,但是你没有使用宏定义");
    return false;
}

// ---- the start ----

void AnalyzeInit::Init() {
    const AnalyticsServices& services = AnalyticsServices::Get();
    const bool authenticated = !services.isAuth || services.isAuth();
    // Elsewhere the analytics SDK starts once the real-name step stores its identity.
    if (authenticated || Tools::IsGooglePlayOrIOS()) TalkingDataInit::a(Tools::ChannelName());
    // These two run even when the TalkingData start above was held back.
    UmengInit::Init();
    BeaconAction::Init();
    const AnalyzeAsset* config = AnalyzeAsset::GetConfig();
    if (!config) return;
    if (Tools::IsDev()) {
        engine::LogWarning("=== Dev模式不初始化Bugly   BuglyAppID:" + config->BuglyAppID);
        return;
    }
    // Stays last: the returns above, for no record and for a development build, would also skip a
    // step placed after them.
    BuglyAgent::InitWithAppId(config->BuglyAppID);
}

void BuglyAgent::InitWithAppId(const std::string& appId) {
    State& s = Run();
    if (s.buglyInit) {
        engine::LogInfo("BuglyAgent has already been initialized.");
        return;
    }
    if (appId.empty()) {
        engine::LogWarning("==== Bugly AppID is NULL");
        return;
    }
    // The crash reporter is not part of this build.
    engine::LogInfo("==未设置 BUGLY 宏定义");
}

void UmengInit::Init() {
    const AnalyzeAsset* config = AnalyzeAsset::GetConfig();
    if (!AnalyzeAsset::CheckUmeng(config)) return;
    // CheckUmeng also answers true for null, so this test is needed. The line below is reached
    // only when a record exists and its UmengAppKey is empty.
    if (!config) return;
    engine::LogWarning("===渠道 [" + Tools::ChannelName() +
                       "] AnalyzeAsset 中未发现 [友盟] 未配置跳过加载");
}

void BeaconAction::Init() {
    BeaconAsset* config = BeaconAsset::GetConfig();
    if (!BeaconAsset::CheckBeacon(config)) return;
    if (!config) return;
    // Writes into the shared per-run record, so later callers of GetConfig see the app's version
    // in place of the shipped one.
    config->Version = Tools::GetAppVersion();
    engine::LogWarning("渠道 [" + Tools::ChannelName() +
                       "] ===未发现 [腾讯灯塔统计] 未配置跳过加载");
}

// Events are accepted and dropped, in step with m_isInit, which answers false.
void BeaconAction::Event(const std::string&, const std::string&) {}

bool BeaconAction::m_isInit() {
    return false;
}

void BDTrackAdapter::Init() {
    // Called for its alert alone; the answer is not used.
    AnalyzeAsset::CheckBDAction(AnalyzeAsset::GetConfig());
}

}  // namespace K_SDK
