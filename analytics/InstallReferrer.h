// The install referrers on the Google Play channel: Google Play's answer published as a
// property map, and Meta's encrypted referrer decrypted with AES-GCM, published and forwarded
// to an optional analytics library as user properties and one event.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/routine.h"

namespace K_SDK {

using ReferrerMap = std::map<std::string, std::string>;

struct FBInstallReferrerAsset {
    static constexpr const char* kName = "FBInstallReferrerAsset";
    // Hex text. Never logged.
    std::string FB_Install_Referrer_Decryption_Key;
    // The shipped record with the build's key when it has none; none without the record.
    static std::optional<FBInstallReferrerAsset> GetConfig();
};

class GooglePlayInstallReferrer {
  public:
    static constexpr const char* kJavaClass =
        "com.korvane.google.installreferrer.GooglePlayInstallReferrer";
    static constexpr float kStartDelay = 1.0f;

    static void Init();
    static void GetInstallReferrer();
    void Parse(const std::string& referrer);
    static ReferrerMap& dicProperty();
    static void i(const std::string& text);
    static void e(const std::string& text);

  private:
    std::string _referrer;
};

class MetaInstallReferrer {
  public:
    static constexpr const char* kJavaClass =
        "com.korvane.google.installreferrer.MetaInstallReferrer";
    static constexpr float kStartDelay = 1.2f;
    static constexpr const char* kErrorKey = "InstallReferrerError";

    static void Init();
    static void GetInstallReferrer();
    void Parse(const std::string& referrer);
    static ReferrerMap& dicProperty();
    static void i(const std::string& text);
    static void e(const std::string& text);

    // Two hex digits a byte, either case; throws std::invalid_argument for an odd length or a
    // character that is no hex digit.
    static std::vector<std::uint8_t> HexStringToBytes(const std::string& hex);
    // AES-GCM, 128-bit tag at the end of the cipher text, no additional data; none when the
    // tag does not verify or the key or nonce is unfit.
    static std::optional<std::vector<std::uint8_t>> Decrypt(
        const std::vector<std::uint8_t>& ciphertext, const std::vector<std::uint8_t>& nonce,
        const std::vector<std::uint8_t>& key);

  private:
    void ExtractUtmContent(const std::string& utmContent, std::string& cipher, std::string& nonce);
    void DecryptInto(const std::string& cipher, const std::string& nonce);
};

// An analytics library the app may carry, found by its name at run time; the app runs
// without it. A test fills the registry with its own.
class AnalyticsSink {
  public:
    virtual ~AnalyticsSink() = default;
    virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
    virtual void LogEvent(const std::string& actionId, const ReferrerMap& parameters) = 0;
};

class AnalyticsSinks {
  public:
    static constexpr const char* kFirebase = "Firebase.Analytics";
    static void Register(const std::string& name, std::shared_ptr<AnalyticsSink> sink);
    static void Unregister(const std::string& name);
    static std::shared_ptr<AnalyticsSink> Find(const std::string& name);
};

// Forwards a copy of the Meta referrer's map to the optional analytics library.
class InstallReferrerSend : public std::enable_shared_from_this<InstallReferrerSend> {
  public:
    static constexpr float kSendDelay = 3.0f;
    static constexpr float kPropertyInterval = 0.5f;
    static constexpr const char* kRoutineName = "gppay_SendUserProperty";

    void SetInstallReferrerInfo(const ReferrerMap& map);
    void SendUserProperty();
    static void SetUserProperty(const std::string& key, const std::string& value);
    static void OnEvent(const std::string& actionId, const ReferrerMap& parameters);

    ReferrerMap dic;

  private:
    static engine::Routine SendUserPropertyRoutine(std::shared_ptr<InstallReferrerSend> self);
};

// The start-up hook after the first scene load: both readers, on the Google Play channel only.
class InstallReferrerStart {
  public:
    static void OnAfterSceneLoad();
};

}  // namespace K_SDK
