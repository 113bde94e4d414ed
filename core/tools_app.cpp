// The SDK tools' app information, configuration stamp and forwards to the Java bridge.
#include <charconv>
#include <mutex>
#include <optional>
#include <string_view>

#include "core/RunLocal.h"
#include "core/hooks.h"
#include "core/json_util.h"
#include "core/log.h"
#include "core/sdk_file_util.h"
#include "core/tools.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace K_SDK {
namespace {

using Korvane::Core::CoreHooks;

// A text asked of the platform once per run, from any thread.
class RunCache {
  public:
    // With renewEmpty an empty answer counts as not yet asked.
    template <class Ask>
    std::string Get(Ask&& ask, bool renew = false, bool renewEmpty = false) {
        // The lock stays held while ask() runs, so two threads don't put the same question twice.
        // For the same reason ask() must not call Get on its own cache: the mutex isn't recursive.
        std::lock_guard lock(mutex_);
        const std::uint64_t run = Korvane::Core::CurrentRunId();
        // An answer from an earlier run is dropped here, since static objects outlive a run. The
        // first call finds value_ empty and asks whatever the run id is.
        if (run != run_ || renew || (renewEmpty && value_ && value_->empty())) value_.reset();
        run_ = run;
        // If ask() throws, value_ stays empty and the next call asks again.
        if (!value_) value_ = ask();
        return *value_;
    }

  private:
    std::mutex mutex_;
    std::uint64_t run_ = 0;
    std::optional<std::string> value_;
};

// Each cache has its own mutex, so a slow question in one doesn't hold up the others. Only
// strCfgVersion is read with the renew flags; the other three keep even an empty answer for the
// rest of the run.
RunCache AppVersion, AppVersionCode, permisions, strCfgVersion;

const CoreHooks::JavaBridge& java() {
    return CoreHooks::Get().java;
}

// The integer under "_time" of a JSON object text; 0 when there is none.
std::int64_t ConfigTime(std::string_view text) {
    if (text.empty()) return 0;
    // The last argument turns exceptions off: malformed text comes back as a discarded value,
    // which the is_object test then sends to 0.
    const auto json = Korvane::Core::Json::parse(text, nullptr, false);
    if (!json.is_object()) return 0;
    auto it = json.find("_time");
    // A time in quotes or written as a fraction also counts as none, so "_time": "5" and "_time":
    // 5.5 both give 0.
    if (it == json.end() || !it->is_number_integer()) return 0;
    return it->get<std::int64_t>();
}

// Until the number helpers land: an empty text gives the default, a text with exactly one
// "." is cut before it, then the decimal integer or the default.
int ToInt(std::string_view text, int defaultValue) {
    if (text.empty()) return defaultValue;
    // "12.9" becomes "12" and gives 12. "1.2.3" has a second dot and stays whole, so the number
    // reader stops at the first dot and the default is returned. ".5" is cut to nothing and gives
    // the default too.
    const auto dot = text.find('.');
    if (dot != std::string_view::npos && text.find('.', dot + 1) == std::string_view::npos)
        text = text.substr(0, dot);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // std::from_chars takes a minus but no plus, so the plus has to go first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Leftover characters and a number too large for int both give the default, not a partly read
    // value.
    return text.empty() || ec != std::errc() || ptr != end ? defaultValue : value;
}

}  // namespace

std::string Tools::GetAppVersion() {
    return AppVersion.Get([] {
        // The bridge has the first word and the engine is only the fallback. With neither, the
        // empty text is what the cache keeps for this run.
        if (java().GetAppVer) return java().GetAppVer();
        return engine::Engine::Current() ? engine::Application::version() : std::string();
    });
}

std::string Tools::GetAppVersionCode() {
    return AppVersionCode.Get([] {
        if (java().GetAppVersionCode) return java().GetAppVersionCode();
        // The engine holds the code as a number, while the bridge hands over text.
        return engine::Engine::Current() ? std::to_string(engine::Application::versionCode())
                                         : std::string();
    });
}

std::string Tools::GetConfigVersion(bool update) {
    // The passed flags mean that update forces a fresh comparison and that an empty stamp isn't
    // kept: once the shipped time can be read, the next call finds it without update.
    return strCfgVersion.Get(
        [] {
            const std::int64_t downloaded = ConfigTime(FileUtil::ReadFileByPath(
                Korvane::Core::PersistentDataPath() + "/config/configfiles.json"));
            std::int64_t shipped = 0;
            if (auto text = Korvane::Core::LoadTextResource("cfg_data/configfiles"))
                shipped = ConfigTime(*text);
            // Without a shipped time there is no stamp, even when a downloaded file has one.
            if (shipped == 0) return std::string();
            // The later of the two times wins, and a tie counts as shipped: 1000 against 2000
            // downloaded gives "R.", 2000 against 2000 gives "L.".
            const std::int64_t newest = shipped < downloaded ? downloaded : shipped;
            // The file times are in milliseconds and GetDateTime takes seconds, hence the
            // division. The date is shown in local time.
            const std::string stamp = GetDateTime(newest / 1000, true).ToString("MMdd.HHmm");
            return (shipped < downloaded ? "R." : "L.") + stamp;
        },
        update, true);
}

std::string Tools::GetPlatformName() {
    using engine::RuntimePlatform;
    // Without a running engine the answer is Android.
    const RuntimePlatform platform =
        engine::Engine::Current() ? engine::Application::platform() : RuntimePlatform::Android;
    switch (platform) {
        case RuntimePlatform::Android:
            return "Android";
        case RuntimePlatform::IPhonePlayer:
            return "IOS";
        case RuntimePlatform::WindowsPlayer:
            return "Windows";
        case RuntimePlatform::WebGL:
            return "WebGL";
        // Editor and LinuxPlayer have no name here: the call logs an error and gives an empty
        // text, which callers must be ready for.
        case RuntimePlatform::Editor:
            Log::e(std::string("Editor 不在打包范围内"));
            return {};
        case RuntimePlatform::LinuxPlayer:
            Log::e(std::string("LinuxPlayer 不在打包范围内"));
            return {};
    }
    // Reached for a platform value that has no case above.
    return {};
}

bool Tools::IsNotificationOpen() {
    const auto& hook = java().IsMessageNotificationServiceOpen;
    // With no hook to ask, notifications count as open.
    return hook ? hook() : true;
}

void Tools::OpenNotificationSetting() {
    if (const auto& hook = java().OpenNotification) hook();
}

void Tools::ShowNativeAlert(const std::string& sTitle, const std::string& sMsg,
                            const std::string& sOneBtn, const std::string& sTwoBtn,
                            std::function<void()> btnOneCall, std::function<void()> btnTwoCall) {
    // The handler is registered before the alert is shown, so a quick press can't come before
    // there is anyone to take it. It owns both callbacks, because the press comes after this call
    // may have returned.
    if (const auto& setHandler = CoreHooks::Get().setOnAlertCallBack) {
        setHandler([one = std::move(btnOneCall),
                    two = std::move(btnTwoCall)](const std::string& buttonId) {
            // The bridge names the buttons "1" and "2"; another id does nothing, and a button
            // without a callback is skipped.
            if (buttonId == "1" && one) one();
            if (buttonId == "2" && two) two();
        });
    }
    if (const auto& hook = java().ShowAlert) hook(sTitle, sMsg, sOneBtn, sTwoBtn);
}

void Tools::RequestPermissions(const std::string& permissions) {
    // An empty request stops here and doesn't reach the bridge.
    if (permissions.empty()) return;
    if (const auto& hook = java().RequestPermissions) hook(permissions);
}

std::string Tools::GetPermisions() {
    return permisions.Get([] {
        const auto& hook = java().GetPermisions;
        return hook ? hook() : std::string();
    });
}

void Tools::CopyToClipboard(const std::string& input) {
    if (const auto& hook = java().CopyTextToClipboard) hook(input);
}

void Tools::TestCrash() {
    if (const auto& hook = java().TestCrash) hook();
}

void Tools::ExitGame() {
    if (const auto& hook = java().ExitGame) hook();
}

void Tools::ReStart() {
    if (const auto& hook = java().ReStart) hook();
}

int Tools::GetDiskFreeSpace() {
    const auto& hook = java().GetFreeSpace;
    // Without a hook the free space counts as 100. An answer of "2048.7" gives 2048, and one that
    // isn't a number gives 0.
    return ToInt(hook ? hook() : std::string("100"), 0);
}

bool Tools::isAppInstalled(const std::string& packageName) {
    const auto& hook = java().isAppInstalled;
    // The order matters: the hook is tested before it is called, and an empty package name gives
    // false without asking the bridge.
    const bool installed = hook && !packageName.empty() && hook(packageName);
    engine::LogInfo((installed ? "安装了" : "未安装") + packageName);
    return installed;
}

std::int64_t Tools::GetAppStartTime() {
    const auto& hook = java().GetStartTime;
    return hook ? hook() : 0;
}

bool Tools::IsDev() {
    // The developer switch is off in every build; the hook lets a test or a tool turn it on,
    // and Platform::IsDebug reads the same hook.
    const auto& hook = CoreHooks::Get().isDev;
    return hook ? hook() : false;
}

}  // namespace K_SDK
