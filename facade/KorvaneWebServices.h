// The maker's own web services in one place: their hosts (run-time settings, HTTPS by default,
// so tests can point them at loopback) and the fixed paths the callers rely on.
#pragma once

#include <string>
#include <string_view>

namespace K_SDK {

struct WebServiceSettings {
    // Time service, self-promotion, gift codes, real-name settings, holiday calendar and the
    // storage key service live on the maker's API hosts: one for Chinese players, one for the
    // rest of the world.
    std::string cnHost = "https://api.korvane.cn";
    std::string intlHost = "https://api.korvane.com";
    // The real-name relay: its API host (checks), second API host (queries and behaviour
    // reports) and test host.
    std::string relayApiHost = "https://auth.korvane.cn";
    std::string relaySecondApiHost = "https://auth2.korvane.cn";
    std::string relayTestHost = "https://authtest.korvane.cn";
};

class KorvaneWebServices {
  public:
    static constexpr std::string_view kTime = "/time_json.php";
    static constexpr std::string_view kSelfPromotion = "/api/app_ad.php";
    static constexpr std::string_view kRealNameSettings = "/api/get_authentication_setting.php";
    static constexpr std::string_view kHolidayCalendar = "/api/getHolidayDate.php";
    static constexpr std::string_view kStorageKey = "/cos/tmpkey";
    static constexpr std::string_view kRealNameCheck = "/idcard/authentication/check";
    static constexpr std::string_view kRealNameQuery = "/idcard/authentication/query";
    static constexpr std::string_view kBehaviourReport = "/behavior/collection/loginout";
    static constexpr std::string_view kRealNameCheckTest = "/test/authentication/check/";
    static constexpr std::string_view kRealNameQueryTest = "/test/authentication/query/";
    static constexpr std::string_view kBehaviourReportTest = "/test/collection/loginout/";

    // host + path, with exactly one slash between them.
    static std::string Url(std::string_view host, std::string_view path);
    // The API host for the player: the Chinese one when chinese.
    static const std::string& ApiHost(const WebServiceSettings& s, bool chinese);

    static std::string TimeUrl(const WebServiceSettings& s, bool chinese);
    static std::string SelfPromotionUrl(const WebServiceSettings& s);
    // The code is percent-encoded, so it can't add members to the query.
    static std::string GiftCodeUrl(const WebServiceSettings& s, std::string_view code);
    static std::string RealNameSettingsUrl(const WebServiceSettings& s);
    static std::string HolidayCalendarUrl(const WebServiceSettings& s);
    static std::string StorageKeyUrl(const WebServiceSettings& s);
    // The test paths only when a test code is given.
    static std::string RealNameCheckUrl(const WebServiceSettings& s, std::string_view testCode);
    static std::string RealNameQueryUrl(const WebServiceSettings& s, std::string_view ai,
                                        std::string_view testCode);
    static std::string BehaviourReportUrl(const WebServiceSettings& s, std::string_view testCode);

    // Whether the host is reached over HTTPS.
    static bool IsSecure(std::string_view host);

    // A service reply made fit for the log: the values of the secrets the services hand out
    // (real-name "secretKey", the storage key service's "secretkey", "secretid" and "token")
    // are replaced by "***" at any depth. A reply that isn't JSON is not shown at all, as it
    // might still hold them.
    static std::string RedactForLog(std::string_view reply);
};

}  // namespace K_SDK
