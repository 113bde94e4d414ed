/*
 * Checks the web-service facade without any network: the built-in hosts must pass its HTTPS test,
 * the endpoint builders must give exact URLs, and its redactor must keep credentials out of log
 * text. The endpoint test puts plain loopback hosts in the settings, so URL building is tested
 * apart from the HTTPS rule.
 */
#include "facade/KorvaneWebServices.h"

#include <gtest/gtest.h>

namespace {

using K_SDK::KorvaneWebServices;
using K_SDK::WebServiceSettings;

TEST(WebServicesTest, EveryDefaultHostUsesHttps) {
    const WebServiceSettings s;
    for (const std::string* host :
         {&s.cnHost, &s.intlHost, &s.relayApiHost, &s.relaySecondApiHost, &s.relayTestHost})
        EXPECT_TRUE(KorvaneWebServices::IsSecure(*host)) << *host;
    // The calendar too, though it was once fetched over plain HTTP.
    EXPECT_TRUE(KorvaneWebServices::HolidayCalendarUrl(s).starts_with("https://"));
    EXPECT_FALSE(KorvaneWebServices::IsSecure("http://api.korvane.cn"));
    // A scheme with no host after it must not count as secure.
    EXPECT_FALSE(KorvaneWebServices::IsSecure("https://"));
}

TEST(WebServicesTest, EndpointsJoinTheConfiguredHosts) {
    WebServiceSettings s;
    // This host alone ends in a slash, and the expected URLs still have a single slash after the
    // port, so a plain concatenation would fail here. The ports all differ, so a builder that
    // picks the wrong host shows up in the compared text.
    s.cnHost = "http://127.0.0.1:8081/";
    s.intlHost = "http://127.0.0.1:8082";
    s.relayApiHost = "http://127.0.0.1:9001";
    s.relaySecondApiHost = "http://127.0.0.1:9002";
    s.relayTestHost = "http://127.0.0.1:9003";
    using W = KorvaneWebServices;
    // A non-empty last argument such as "T1" moves the real-name and behaviour URLs to the test
    // host and becomes a path segment there. The hostile gift code must come out percent-encoded,
    // or its "&exchange=no" would add a second parameter.
    const struct {
        std::string got, want;
    } cases[] = {
        {W::TimeUrl(s, true), "http://127.0.0.1:8081/time_json.php"},
        {W::TimeUrl(s, false), "http://127.0.0.1:8082/time_json.php"},
        {W::SelfPromotionUrl(s), "http://127.0.0.1:8081/api/app_ad.php"},
        {W::GiftCodeUrl(s, "AB12"),
         "http://127.0.0.1:8081/littlegametime.php?gameid=AB12&exchange=yes"},
        {W::GiftCodeUrl(s, "a&exchange=no #"),
         "http://127.0.0.1:8081/littlegametime.php?gameid=a%26exchange%3Dno%20%23&exchange=yes"},
        {W::RealNameSettingsUrl(s), "http://127.0.0.1:8081/api/get_authentication_setting.php"},
        {W::HolidayCalendarUrl(s), "http://127.0.0.1:8081/api/getHolidayDate.php"},
        {W::StorageKeyUrl(s), "http://127.0.0.1:8081/cos/tmpkey"},
        {W::RealNameCheckUrl(s, ""), "http://127.0.0.1:9001/idcard/authentication/check"},
        {W::RealNameCheckUrl(s, "T1"), "http://127.0.0.1:9003/test/authentication/check/T1"},
        {W::RealNameQueryUrl(s, "ai9", ""),
         "http://127.0.0.1:9002/idcard/authentication/query?ai=ai9"},
        {W::RealNameQueryUrl(s, "ai9", "T2"),
         "http://127.0.0.1:9003/test/authentication/query/T2?ai=ai9"},
        {W::BehaviourReportUrl(s, ""), "http://127.0.0.1:9002/behavior/collection/loginout"},
        {W::BehaviourReportUrl(s, "T3"), "http://127.0.0.1:9003/test/collection/loginout/T3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(WebServicesTest, SecretsNeverReachTheLogText) {
    const std::string settings =
        R"({"data":[{"name":"game","appID":"app1","secretKey":"0123abcd","bizId":"b1"}],)"
        R"("selfAntiAddiction":1})";
    std::string shown = KorvaneWebServices::RedactForLog(settings);
    EXPECT_EQ(shown.find("0123abcd"), std::string::npos) << shown;
    EXPECT_NE(shown.find("app1"), std::string::npos);
    EXPECT_NE(shown.find("\"secretKey\":\"***\""), std::string::npos);

    // These key names are lower case, unlike "secretKey" above, and must be masked too.
    shown = KorvaneWebServices::RedactForLog(
        R"({"secretid":"ID7","secretkey":"K7","token":"T7","expire_time":5})");
    for (const char* secret : {"ID7", "K7", "T7"})
        EXPECT_EQ(shown.find(secret), std::string::npos) << shown;

    // The text is not valid JSON, so masking may not depend on a successful parse.
    shown = KorvaneWebServices::RedactForLog(R"({"secretKey":"s3cr3t", truncated)");
    EXPECT_EQ(shown.find("s3cr3t"), std::string::npos) << shown;
}

}  // namespace
