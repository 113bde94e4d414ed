// What the shell relies on from the ad facade and the request helper while no ad plug-in and
// no peer is there: nothing is ready, nothing calls back, exit quits, and only https is asked.
#include <gtest/gtest.h>

#include "ads/AdManager.h"
#include "game/shell/HttpRequestManager.h"
#include "platform/engine/application.h"
#include "tests/shell/shell_fixture.h"

namespace shell_test {

struct Answer {
    int value = 7;
};
KORVANE_JSON_RECORD(Answer, value)

namespace {

TEST_F(ShellTest, AdFacadeWithoutPlugInOffersNothing) {
    Boot();
    K_SDK::AdManager& ads = *K_SDK::AdManager::Instance();
    EXPECT_TRUE(ads.IsInit);
    EXPECT_FALSE(ads.IsRewardAdOk(K_SDK::ADTYPE::A_Auto));
    EXPECT_FALSE(ads.IsInterAd_WaitTimeOk());
    int calls = 0;
    ads.ShowRewardAd([&](bool) { ++calls; }, K_SDK::ADTYPE::A_Auto);
    ads.ShowBannerAd();
    Steps(3);
    EXPECT_EQ(calls, 0);
    // The exit goes to the ad plug-ins, which show their exit dialog or quit; with none,
    // nothing happens.
    ads.ExitGame();
    Steps(1);
    EXPECT_FALSE(engine::Application::quitCalled());
}

TEST_F(ShellTest, RequestHelperFetchesOnlyHttps) {
    Boot();
    HttpRequestManager& http = *HttpRequestManager::Instance();
    std::vector<int> got;
    http.Request<Answer>(
        "http://127.0.0.1:1/x", [&](Answer a) { got.push_back(a.value); }, true);
    http.Request<Answer>(
        "ftp://x", [&](Answer a) { got.push_back(a.value); }, false);
    Steps(2);
    EXPECT_EQ(got, std::vector<int>{7});  // the default record, for the caller that asked
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "只请求 https 地址"));
}

}  // namespace
}  // namespace shell_test
