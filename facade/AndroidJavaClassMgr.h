// The service layer's table of calls into the maker's Java helper com.korvane.sdk.AppUtils.
// Off Android every operation answers a fixed default and calls nothing; a Java error is
// caught, logged and answered with that same default.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/java/bridge.h"

namespace K_SDK {

class AndroidJavaClassMgr {
  public:
    static constexpr const char* kAppUtils = "com.korvane.sdk.AppUtils";

    // On first use makes the manager and, on Android, binds the running activity.
    static AndroidJavaClassMgr& Instance();
    // Drops the manager, for a new run; the next Instance binds again.
    static void Reset();
    // Fills the core's hooks this bridge answers (CoreHooks::packageName and CoreHooks::java),
    // serves the SQLite helper through the Java bridge and has the Java message pump made
    // before the first scene loads. Once per process; later calls do nothing.
    static void Install();

    std::shared_ptr<java::Object> GetCurrentActivity() const { return currentActivity; }

    std::shared_ptr<java::Object> GetCurApplication();
    std::string GetPackageName();
    std::string GetPackageName2();
    std::string GetAppVer();
    std::string GetAppVersionCode();
    void ShowLoading(const std::string& title, const std::string& msg);
    void HideLoading();
    void ShowAlert(const std::string& sTitle, const std::string& sMsg, const std::string& sOneBtn,
                   const std::string& sTwoBtn);
    void ShowPrivacy(const std::string& sTitle, const std::string& sContent,
                     const std::string& sProtocol, const std::string& sBtnText);
    void ShowPrivacyWeb(const std::string& sUrl);
    bool IsMessageNotificationServiceOpen();
    void OpenNotification();
    void RequestPermissions(const std::string& permissions);
    std::string GetUUID();
    // A non-empty answer is kept and returned without a call from then on.
    std::string GetInternalPath();
    void CopyTextToClipboard(const std::string& str);
    // Crashes the app from Java, for crash-report tests; debug builds only.
    void TestCrash();
    std::string GetPermisions();
    void ExitGame();
    void ReStart();
    std::string GetFreeSpace();
    // Built for completeness; the game reads no hardware identifiers.
    std::string GetIMEI();
    std::string GetAndroidID();
    bool isAppInstalled(const std::string& packageName);
    std::int64_t GetStartTime();
    bool IsDev();

  private:
    AndroidJavaClassMgr();
    std::shared_ptr<java::Object> Helper();
    template <class R, class... A>
    R CallHelper(const char* method, R offAndroid, A&&... args);
    template <class... A>
    void CallHelperVoid(const char* method, A&&... args);

    std::shared_ptr<java::Object> currentActivity;
    std::shared_ptr<java::Object> appUtils;
    std::string internalPath;
};

}  // namespace K_SDK
