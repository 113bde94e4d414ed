// The iOS plug-in's entry list. On Android nothing of it is called, and it does nothing.
#pragma once

#include <string>

namespace K_SDK {

class DeviceInfo_IOS {
  public:
    static void hideLoading() {}
    static void showLoading(const std::string&, const std::string&) {}
    static void ShowPrivacy(const std::string&, const std::string&, const std::string&,
                            const std::string&) {}
    static void ShowPrivacyWeb(const std::string&) {}
    static void OpenNotification() {}
    static void P_ShowAlert(const std::string&, const std::string&, const std::string&,
                            const std::string&) {}
    static void P_UnZip(const std::string&, const std::string&) {}
    static void P_CopyTextToClipboard(const std::string&) {}
    static void p_CallCrash() {}
    static void p_exit() {}
    static void p_Rater() {}
    static void p_DeviceInfo() {}
    static bool IsMessageNotificationServiceOpen() { return true; }
    static bool p_IsDev() { return true; }
    static std::string GetBundleVersion_IOS() { return ""; }
    static std::string GetAppInfo() { return ""; }
    // No advertising id here: a fixed one would be shared by every user.
    static std::string P_GetIdfa() { return ""; }
};

}  // namespace K_SDK
