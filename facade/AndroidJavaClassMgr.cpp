/*
 * Turns plain C++ calls into calls on a Java helper object and keeps Java exceptions from reaching
 * the caller. Most operations go through CallHelper or CallHelperVoid, which check the platform,
 * obtain the helper and log a failure under the Java method's name; the few that need another
 * target or result type repeat that pattern themselves. One lazily made manager holds the
 * activity, the helper and the cached path, and Reset drops all three together. Install connects
 * the core's hooks to it.
 */
#include "facade/AndroidJavaClassMgr.h"

#include <mutex>

#include "core/build_setting.h"
#include "core/hooks.h"
#include "core/log.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/registry.h"
#include "platform/java/sqlite_bridge.h"

namespace K_SDK {
namespace {

std::unique_ptr<AndroidJavaClassMgr>& Slot() {
    static std::unique_ptr<AndroidJavaClassMgr> instance;
    return instance;
}

void LogJavaError(std::string_view method, const java::JavaException& e) {
    engine::LogWarning("AndroidJavaClassMgr." + std::string(method) + ": " + e.what());
}

}  // namespace

// The exception stops here so that a manager is made even without an activity; currentActivity
// then stays null. It is bound only here, so another activity is picked up only after Reset.
AndroidJavaClassMgr::AndroidJavaClassMgr() {
    if (!Korvane::Core::IsRuntimeAndroid()) return;
    try {
        currentActivity = java::CurrentActivity();
    } catch (const java::JavaException& e) {
        LogJavaError("currentActivity", e);
    }
}

AndroidJavaClassMgr& AndroidJavaClassMgr::Instance() {
    auto& slot = Slot();
    // Plain new, because the private constructor is out of make_unique's reach.
    if (!slot) slot.reset(new AndroidJavaClassMgr());
    return *slot;
}

void AndroidJavaClassMgr::Reset() {
    Slot().reset();
}

// Made on first need, then reused. When java::New throws, appUtils stays empty and the next call
// tries again, so callers must keep this call inside their try block.
std::shared_ptr<java::Object> AndroidJavaClassMgr::Helper() {
    if (!appUtils) appUtils = java::New(kAppUtils);
    return appUtils;
}

// offAndroid is the answer both off Android and after a JavaException, so a caller cannot tell
// either from a real answer of the same value. Callers spell out R because deduction from the
// default would go wrong: "" would give const char* instead of std::string.
template <class R, class... A>
R AndroidJavaClassMgr::CallHelper(const char* method, R offAndroid, A&&... args) {
    if (!Korvane::Core::IsRuntimeAndroid()) return offAndroid;
    try {
        return Helper()->Call<R>(method, std::forward<A>(args)...);
    } catch (const java::JavaException& e) {
        LogJavaError(method, e);
        return offAndroid;
    }
}

// The same pattern with no value to answer: a failure shows only as a log line, never to the
// caller.
template <class... A>
void AndroidJavaClassMgr::CallHelperVoid(const char* method, A&&... args) {
    if (!Korvane::Core::IsRuntimeAndroid()) return;
    try {
        Helper()->Call<void>(method, std::forward<A>(args)...);
    } catch (const java::JavaException& e) {
        LogJavaError(method, e);
    }
}

// A static call on the class, so it works without making the helper object.
std::shared_ptr<java::Object> AndroidJavaClassMgr::GetCurApplication() {
    if (!Korvane::Core::IsRuntimeAndroid()) return nullptr;
    try {
        return java::CallStatic<std::shared_ptr<java::Object>>(kAppUtils, "getCurApplication");
    } catch (const java::JavaException& e) {
        LogJavaError("getCurApplication", e);
        return nullptr;
    }
}

std::string AndroidJavaClassMgr::GetPackageName() {
    if (!Korvane::Core::IsRuntimeAndroid()) return "";
    try {
        // A missing activity is thrown as a JavaException so that it takes the same path as an
        // error from Java: one warning, then an empty string.
        if (!currentActivity)
            throw java::JavaException("java.lang.NullPointerException: no current activity");
        return currentActivity->Call<std::string>("getPackageName");
    } catch (const java::JavaException& e) {
        LogJavaError("getPackageName", e);
        return "";
    }
}

// Asks the helper and passes the activity along, where GetPackageName asks the activity itself.
std::string AndroidJavaClassMgr::GetPackageName2() {
    return CallHelper<std::string>("packageName", "", currentActivity);
}

std::string AndroidJavaClassMgr::GetAppVer() {
    return CallHelper<std::string>("appVer", "", currentActivity);
}

// Written out instead of using CallHelper because Java answers an int while the fallback is an
// empty string. A code of 42 gives "42"; a failure gives "", which no number can produce.
std::string AndroidJavaClassMgr::GetAppVersionCode() {
    if (!Korvane::Core::IsRuntimeAndroid()) return "";
    try {
        return std::to_string(Helper()->Call<int>("versionCode", currentActivity));
    } catch (const java::JavaException& e) {
        LogJavaError("versionCode", e);
        return "";
    }
}

void AndroidJavaClassMgr::ShowLoading(const std::string& title, const std::string& msg) {
    CallHelperVoid("showProgressDialog", title, msg);
}

void AndroidJavaClassMgr::HideLoading() {
    CallHelperVoid("hideProgressDialog");
}

void AndroidJavaClassMgr::ShowAlert(const std::string& sTitle, const std::string& sMsg,
                                    const std::string& sOneBtn, const std::string& sTwoBtn) {
    CallHelperVoid("ShowAlert", currentActivity, sTitle, sMsg, sOneBtn, sTwoBtn);
}

void AndroidJavaClassMgr::ShowPrivacy(const std::string& sTitle, const std::string& sContent,
                                      const std::string& sProtocol, const std::string& sBtnText) {
    CallHelperVoid("ShowPrivacyDialog", sTitle, sContent, sProtocol, sBtnText);
}

void AndroidJavaClassMgr::ShowPrivacyWeb(const std::string& sUrl) {
    CallHelperVoid("ShowWeb", sUrl);
}

// The default is true, so off Android or after a Java error callers see notifications as open.
bool AndroidJavaClassMgr::IsMessageNotificationServiceOpen() {
    return CallHelper<bool>("IsNotificationOpen", true, currentActivity);
}

void AndroidJavaClassMgr::OpenNotification() {
    CallHelperVoid("OpenNotificationSetting", currentActivity);
}

void AndroidJavaClassMgr::RequestPermissions(const std::string& permissions) {
    CallHelperVoid("requestPermissions", permissions);
}

std::string AndroidJavaClassMgr::GetUUID() {
    return CallHelper<std::string>("GetUUID", "");
}

std::string AndroidJavaClassMgr::GetInternalPath() {
    // Empty means not known yet: a failed call stores "" again, so the next one asks Java anew.
    if (!internalPath.empty()) return internalPath;
    internalPath = CallHelper<std::string>("GetInternalPath", "", currentActivity);
    return internalPath;
}

void AndroidJavaClassMgr::CopyTextToClipboard(const std::string& str) {
    CallHelperVoid("CopyTextToClipboard", currentActivity, str);
}

void AndroidJavaClassMgr::TestCrash() {
    // A release build must never be crashable on purpose.
    if (!BuildSetting::IsDB()) return engine::LogWarning("TestCrash: not a debug build");
    CallHelperVoid("TestCrash");
}

std::string AndroidJavaClassMgr::GetPermisions() {
    return CallHelper<std::string>("getPermisions", "");
}

void AndroidJavaClassMgr::ExitGame() {
    CallHelperVoid("exitGame");
}

void AndroidJavaClassMgr::ReStart() {
    CallHelperVoid("reStart");
}

// The fallback is "100" and not an empty string, so a caller that parses the answer still gets a
// number.
std::string AndroidJavaClassMgr::GetFreeSpace() {
    return CallHelper<std::string>("getInternalFreeSpace", "100");
}

std::string AndroidJavaClassMgr::GetIMEI() {
    return CallHelper<std::string>("getIMEI", "");
}

std::string AndroidJavaClassMgr::GetAndroidID() {
    return CallHelper<std::string>("getAndroidID", "");
}

bool AndroidJavaClassMgr::isAppInstalled(const std::string& packageName) {
    // An empty name is answered here, without a Java call or a warning.
    if (packageName.empty()) return false;
    return CallHelper<bool>("isAppInstalled", false, packageName);
}

std::int64_t AndroidJavaClassMgr::GetStartTime() {
    // The default 0 is logged below just like a real answer.
    const std::int64_t time = CallHelper<std::int64_t>("getStartTime", 0);
    Log::i("GetStartTime: ", time);
    return time;
}

// Reads the build setting without calling Java; TestCrash is gated by the same setting.
bool AndroidJavaClassMgr::IsDev() {
    return BuildSetting::IsDB();
}

void AndroidJavaClassMgr::Install() {
    static std::once_flag once;
    // Each hook looks up Instance when it is called and holds no manager, so this one-time setup
    // stays valid after Reset; a captured reference would dangle. The hooks are set on every
    // platform, since the methods behind them supply the defaults off Android.
    std::call_once(once, [] {
        auto& hooks = Korvane::Core::CoreHooks::Get();
        hooks.packageName = [] { return Instance().GetPackageName(); };
        auto& j = hooks.java;
        j.GetAppVer = [] { return Instance().GetAppVer(); };
        j.GetAppVersionCode = [] { return Instance().GetAppVersionCode(); };
        j.IsMessageNotificationServiceOpen = [] {
            return Instance().IsMessageNotificationServiceOpen();
        };
        j.OpenNotification = [] { Instance().OpenNotification(); };
        j.ShowAlert = [](const std::string& t, const std::string& m, const std::string& b1,
                         const std::string& b2) { Instance().ShowAlert(t, m, b1, b2); };
        j.RequestPermissions = [](const std::string& p) { Instance().RequestPermissions(p); };
        j.GetUUID = [] { return Instance().GetUUID(); };
        j.GetInternalPath = [] { return Instance().GetInternalPath(); };
        j.CopyTextToClipboard = [](const std::string& s) { Instance().CopyTextToClipboard(s); };
        j.TestCrash = [] { Instance().TestCrash(); };
        j.GetPermisions = [] { return Instance().GetPermisions(); };
        j.ExitGame = [] { Instance().ExitGame(); };
        j.ReStart = [] { Instance().ReStart(); };
        j.GetFreeSpace = [] { return Instance().GetFreeSpace(); };
        j.isAppInstalled = [](const std::string& p) { return Instance().isAppInstalled(p); };
        j.GetStartTime = [] { return Instance().GetStartTime(); };
        java::ServeSQLiteHelperThroughBridge();
        engine::TypeRegistry::Get().AddStartupHook(engine::StartupMoment::BeforeSceneLoad,
                                                   "JavaMessagePump", java::InstallMessagePump);
    });
}

}  // namespace K_SDK
