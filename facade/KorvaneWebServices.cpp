/*
 * Builds the request addresses of the web services and masks secrets in their replies; it sends
 * nothing itself. Each address function picks a host from the settings and joins it to a path
 * through Url, with caller-supplied codes and ids passing through PercentEncode first. No state is
 * kept between calls, so changed settings apply to the next address built.
 */
#include "facade/KorvaneWebServices.h"

#include <array>

#include "platform/engine/json.h"

namespace K_SDK {

namespace {

// Works byte by byte: "a&b" becomes "a%26b", and a two-byte UTF-8 letter becomes two escapes. The
// loop variable is unsigned so that c >> 4 stays within 0 to 15 as an index into kHex.
std::string PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Compares whole names and minds letter case, so a service that returns a secret under another
// name needs that name added here.
bool IsSecretKey(const std::string& key) {
    static const std::array<std::string_view, 4> kSecrets = {"secretKey", "secretkey", "secretid",
                                                             "token"};
    for (auto s : kSecrets)
        if (key == s) return true;
    return false;
}

// Edits the tree in place. A secret's value is replaced whole, even if it is an object or array;
// other values are searched further down.
void Redact(nlohmann::json& j) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (IsSecretKey(it.key()))
                it.value() = "***";
            else
                Redact(it.value());
        }
    } else if (j.is_array()) {
        for (auto& v : j)
            Redact(v);
    }
}

}  // namespace

std::string KorvaneWebServices::Url(std::string_view host, std::string_view path) {
    while (!host.empty() && host.back() == '/')
        host.remove_suffix(1);
    std::string out(host);
    if (!path.starts_with('/')) out += '/';
    out += path;
    return out;
}

const std::string& KorvaneWebServices::ApiHost(const WebServiceSettings& s, bool chinese) {
    return chinese ? s.cnHost : s.intlHost;
}

std::string KorvaneWebServices::TimeUrl(const WebServiceSettings& s, bool chinese) {
    return Url(ApiHost(s, chinese), kTime);
}

std::string KorvaneWebServices::SelfPromotionUrl(const WebServiceSettings& s) {
    return Url(s.cnHost, kSelfPromotion);
}

std::string KorvaneWebServices::GiftCodeUrl(const WebServiceSettings& s, std::string_view code) {
    return Url(s.cnHost, "/littlegametime.php?gameid=" + PercentEncode(code) + "&exchange=yes");
}

std::string KorvaneWebServices::RealNameSettingsUrl(const WebServiceSettings& s) {
    return Url(s.cnHost, kRealNameSettings);
}

std::string KorvaneWebServices::HolidayCalendarUrl(const WebServiceSettings& s) {
    return Url(s.cnHost, kHolidayCalendar);
}

std::string KorvaneWebServices::StorageKeyUrl(const WebServiceSettings& s) {
    return Url(s.cnHost, kStorageKey);
}

// The test code switches host and path together and becomes the last path segment: "ab" gives
// "/test/authentication/check/ab" on the test host.
std::string KorvaneWebServices::RealNameCheckUrl(const WebServiceSettings& s,
                                                 std::string_view testCode) {
    if (testCode.empty()) return Url(s.relayApiHost, kRealNameCheck);
    return Url(s.relayTestHost, std::string(kRealNameCheckTest) + PercentEncode(testCode));
}

// The ai value is a query parameter in both forms; the test code comes before it, as part of the
// path.
std::string KorvaneWebServices::RealNameQueryUrl(const WebServiceSettings& s, std::string_view ai,
                                                 std::string_view testCode) {
    if (testCode.empty())
        return Url(s.relaySecondApiHost, std::string(kRealNameQuery) + "?ai=" + PercentEncode(ai));
    return Url(s.relayTestHost, std::string(kRealNameQueryTest) + PercentEncode(testCode) +
                                    "?ai=" + PercentEncode(ai));
}

std::string KorvaneWebServices::BehaviourReportUrl(const WebServiceSettings& s,
                                                   std::string_view testCode) {
    if (testCode.empty()) return Url(s.relaySecondApiHost, kBehaviourReport);
    return Url(s.relayTestHost, std::string(kBehaviourReportTest) + PercentEncode(testCode));
}

bool KorvaneWebServices::IsSecure(std::string_view host) {
    // The length test demands at least one character after the 8-character scheme.
    return host.size() > 8 && (host.substr(0, 8) == "https://" || host.substr(0, 8) == "HTTPS://");
}

std::string KorvaneWebServices::RedactForLog(std::string_view reply) {
    // Parsing without exceptions turns bad input into a discarded value; the log then gets only
    // its byte count.
    auto j = nlohmann::json::parse(reply, nullptr, false);
    if (j.is_discarded())
        return "<reply not shown: not JSON, " + std::to_string(reply.size()) + " bytes>";
    Redact(j);
    // The text is written anew from the parsed tree, so its spacing and member order can differ
    // from the reply's.
    return j.dump();
}

}  // namespace K_SDK
