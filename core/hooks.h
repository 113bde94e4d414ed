// What the core asks of the subsystems built on top of it. Each hook is empty until the
// subsystem that answers it fills it in at start-up; an empty hook gives the core's own
// answer, told beside it. Set them before the first frame; they are read from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class SceneObject;
}

namespace Korvane::Core {

struct CoreHooks {
    // Seams over the engine, for tests. Empty: the engine's answer (see the functions below).
    // The app's persistent data folder.
    std::function<std::string()> persistentDataPath;
    // A text resource shipped with the app, by path.
    std::function<std::optional<std::string>(std::string_view path)> loadTextResource;
    // Whether the engine reports the Android platform at run time.
    std::function<bool()> isRuntimeAndroid;
    // The developer switch of the SDK tools (Tools.IsDev). Empty: false.
    std::function<bool()> isDev;
    // The app's package name from the Java bridge (AndroidJavaClassMgr.GetPackageName).
    // Empty: the empty text, which the channel rules read as Other.
    std::function<std::string()> packageName;
    // The facade's channel name (KSDK.ChannelName). Empty: Tools::ChannelName(), which is what
    // the facade answers.
    std::function<std::string()> facadeChannelName;
    // The game manager's scene object (GameManager.Instance, the game shell), on which
    // CoroutineManager lives. Empty, or none: CoroutineManager has no home and its Instance
    // is none, with an error line.
    std::function<engine::SceneObject*()> gameManagerObject;

    // Stored settings.
    std::function<int(std::string_view key, int defaultValue)> getStoredInt;
    std::function<void(std::string_view key, int value)> setStoredInt;
    std::function<std::string(std::string_view key, std::string_view defaultValue)> getStoredString;
    std::function<void(std::string_view key, std::string_view value)> setStoredString;

    // The user record's fields (UserData.installTime, startCount, gameTotalTime) and its
    // SetInstallTime. Empty: an install time kept in memory for the run, which, like the
    // record, takes only the first positive value; the counters read 0.
    std::function<int()> installTime;
    std::function<void(int time)> setInstallTime;
    std::function<int()> startCount;
    std::function<int()> gameTotalTime;

    // Hands the facade the handler of the native alert's answer "1" or "2"
    // (KSDK.OnAlertCallBack). Empty: the handler is dropped, as nothing could answer.
    std::function<void(std::function<void(const std::string& buttonId)>)> setOnAlertCallBack;

    // The analytics SDK's device id (TalkingDataGA.GetDeviceId). Empty: the SDK's own
    // fallback, the lower-case MD5 of the engine's device unique identifier.
    std::function<std::string()> analyticsDeviceId;

    // Calls of the maker's Java helper (AndroidJavaClassMgr), named after its operations.
    // Empty: the version and code are the engine's own record of the app, the rest answer
    // what the bridge answers when it calls nothing.
    struct JavaBridge {
        std::function<std::string()> GetAppVer;                  // Application::version()
        std::function<std::string()> GetAppVersionCode;          // Application::versionCode()
        std::function<bool()> IsMessageNotificationServiceOpen;  // true
        std::function<void()> OpenNotification;
        std::function<void(const std::string& sTitle, const std::string& sMsg,
                           const std::string& sOneBtn, const std::string& sTwoBtn)>
            ShowAlert;
        std::function<void(const std::string& permissions)> RequestPermissions;
        std::function<std::string()> GetUUID;          // ""
        std::function<std::string()> GetInternalPath;  // "": no internal copy of the device id
        std::function<void(const std::string& str)> CopyTextToClipboard;
        std::function<void()> TestCrash;
        std::function<std::string()> GetPermisions;  // ""
        std::function<void()> ExitGame;
        std::function<void()> ReStart;
        std::function<std::string()> GetFreeSpace;                           // "100"
        std::function<bool(const std::string& packageName)> isAppInstalled;  // false
        std::function<std::int64_t()> GetStartTime;                          // 0
    } java;
    // The text of a key in the chosen language (LanguageManager.Instance.GetText). Empty: the
    // answer of a language manager without a table: the error line
    // "ID = {0} Language Not Found" with the key, and the empty text.
    std::function<std::string(std::string_view id)> languageText;

    static CoreHooks& Get();
};

// The persistent data folder: the hook's, else the engine's application folder.
std::string PersistentDataPath();
// A shipped text resource: the hook's, else the engine's resources.
std::optional<std::string> LoadTextResource(std::string_view path);
// The hook's answer, else whether the engine reports the Android platform.
bool IsRuntimeAndroid();

// Stored settings: through the hooks, else the engine's store (main thread only then).
int StoredInt(std::string_view key, int defaultValue = 0);
void SetStoredInt(std::string_view key, int value);
std::string StoredString(std::string_view key, std::string_view defaultValue = {});
void SetStoredString(std::string_view key, std::string_view value);
// The language table's text of a key, through the hook or its default.
std::string LanguageText(std::string_view id);

}  // namespace Korvane::Core
