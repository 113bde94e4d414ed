// The stored real-name state and the real-name flow: consent, the settings wait and the identity
// step on the service overlay, and the gates other subsystems read (isAuth, IsEn).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace K_SDK::RealName {

class AuthData {
  public:
    // The placeholder identity of the channels that need no check: an adult born 1990-01-01,
    // its check character made by the checksum rule; no person's number.
    static constexpr const char* kPlaceholderName = "TapTap实名";
    static constexpr const char* kPlaceholderIdBody = "11010519900101002";
    static std::string PlaceholderIdNumber();

    // Whether this build and channel run the real-name check at all.
    static bool IsUseAuthUser();
    static void SaveAuthentication(const std::string& name, const std::string& idNumber);
    static void SaveAuthentication();
    static void SaveAgreement(const std::string& status);
    static bool IsAgreement();
    static void SaveAuthenticationSuc();
    static void SavePi(const std::string& pi);
    static std::string GetName();
    static std::string GetIDNumber();
    static std::string GetPi();
    static int CalculateAge();
    static std::int64_t GetServerTime();
    static bool IsGetCosUser();
    static void SaveGetCosUserState();

    // What the stored identity asks of the subsystems beside it; filled in at start-up.
    // Empty: nothing is started.
    struct Services {
        std::function<void()> talkingDataInit;
        static Services& Get();
    };
};

class Authentication_Flow {
  public:
    static bool isAuth();
    static bool isNonage();
    // Exempt from the check; when true it first stores consent and the placeholder identity.
    static bool IsEn();
    static bool isTapTapInstalled();
    static void CheckGetUser();
    // The flow's entry; a second call while a flow runs only replaces the continuation.
    static void Init(std::function<void()> endCall);
    static void ShowPrivacyPop(std::function<void()> endCall, bool cosUser = false);
    static void ShowAuthenticationPop(std::function<void()> endCall, bool showQuickService);

    static bool& isReqAuthenticationOk();
    static bool& isUseSelf();
    static bool isFlowRunning();
    // The seconds the settings wait lasts at most.
    static constexpr int kSettingsWaitSeconds = 10;
};

// Installs the accounts subsystem: its types, the settings fetch, and the gates read by the
// self-promotion popup and the service facade.
void InstallAccounts();

}  // namespace K_SDK::RealName
