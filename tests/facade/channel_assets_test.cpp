/*
 * Checks two ways of getting a typed channel record: Load, which reads from the content bundle
 * mounted by the fixture, and Parse, which takes JSON text directly. Either result is tested as a
 * bool before its members are read.
 */
#include "facade/ChannelAssets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/engine/log.h"
#include "platform/engine/resources.h"

namespace {

using K_SDK::ChannelAssets;

class ChannelAssetsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* content = std::getenv("GAME_TEST_CONTENT");
        // A failed assertion here skips the test body, but TearDown still runs, so Unmount can be
        // called when nothing was mounted.
        ASSERT_NE(content, nullptr);
        ASSERT_TRUE(engine::Resources::Mount(
            (std::filesystem::path(content) / "resources.bundle").string()));
    }
    void TearDown() override { engine::Resources::Unmount(); }
};

// Shipped content holds public identifiers only, and none filled in: no secret leaves with
// the app.
TEST_F(ChannelAssetsTest, ShippedRecordsLoadAndAreEmpty) {
    auto honor = ChannelAssets::Load<K_SDK::HonorAsset>();
    ASSERT_TRUE(honor);
    EXPECT_EQ(honor->AdAppKey, "");
    EXPECT_EQ(honor->IntervalTime, 0);
    EXPECT_FALSE(honor->isTest);
    auto huawei = ChannelAssets::Load<K_SDK::HuaWeiAsset>();
    ASSERT_TRUE(huawei);
    EXPECT_EQ(huawei->CPID, "");
    auto oppo = ChannelAssets::Load<K_SDK::OppoAsset>();
    ASSERT_TRUE(oppo);
    EXPECT_EQ(oppo->AppSecret, "");
    auto vivo = ChannelAssets::Load<K_SDK::VivoAsset>();
    ASSERT_TRUE(vivo);
    EXPECT_EQ(vivo->InterteristalCodeID2, "");
    auto xiaomi = ChannelAssets::Load<K_SDK::XiaoMiAsset>();
    ASSERT_TRUE(xiaomi);
    EXPECT_EQ(xiaomi->AppKey, "");
}

// A bad member costs just that member: "soon" is no number, so IntervalTime stays 0 with a
// warning, while the members around it are still read.
TEST_F(ChannelAssetsTest, RecordsReadTheirMembersAndKeepDefaultsOnBadOnes) {
    engine::LogCapture log;
    auto a = ChannelAssets::Parse<K_SDK::HuaWeiAsset>(
        R"({"APPID": "104", "isTest": true, "IntervalTime": "soon", "extra": 1,
            "RewardVideoCodeID_Test": "testslot"})");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->APPID, "104");
    EXPECT_TRUE(a->isTest);
    EXPECT_EQ(a->IntervalTime, 0);
    EXPECT_EQ(a->RewardVideoCodeID_Test, "testslot");
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "IntervalTime"));

    // An array is valid JSON but not an object, so it gives no record, just as broken text does.
    EXPECT_FALSE(ChannelAssets::Parse<K_SDK::VivoAsset>("[1, 2]"));
    EXPECT_FALSE(ChannelAssets::Parse<K_SDK::VivoAsset>("{broken"));
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "VivoAsset"));
}

}  // namespace
