/*
 * Checks how ad settings are read from JSON resources, in two halves. The first loads weighted
 * lists of ad networks into AdRandomCtr, which multiplies weights by 100, rejects a faulty text
 * whole and draws entries by weight. The second loads one network's settings through
 * AdBase::GetConfig, which looks in the folder of the current channel and then at the root. A
 * shared fixture runs an engine, mounts either the shipped resources or a container packed on the
 * spot, and collects the alerts raised. Resources must be mounted and the channel set before a
 * lookup.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "ads/AdBase.h"
#include "ads/AdNetworkAssets.h"
#include "ads/AdRandomCtr.h"
#include "core/hooks.h"
#include "core/tools.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "tests/support/temp_dir.h"
#include "tools/packer/packer.h"

namespace {

namespace fs = std::filesystem;
using K_SDK::AdRandomCtr;
using K_SDK::ADTYPE;
using K_SDK::ChannelID;
using K_SDK::ItemRandomObject;

// GAME_TEST_CONTENT names the directory holding the shipped bundle. Without it the path is empty,
// and the tests that call MountShipped have nothing to mount.
fs::path ShippedResources() {
    const char* content = std::getenv("GAME_TEST_CONTENT");
    return content ? fs::path(content) / "resources.bundle" : fs::path();
}

// The part of a list entry the tests compare; the item number is left out and checked separately.
struct Entry {
    std::string name;
    int weight;
};

// Besides copying, this checks that the type and the name of each entry agree, so any test that
// compares lists also catches a name mapped to the wrong ADTYPE.
std::vector<Entry> Entries(const std::vector<ItemRandomObject>& list) {
    std::vector<Entry> out;
    for (const ItemRandomObject& e : list) {
        EXPECT_EQ(K_SDK::ToString(e.adtype), e.name);
        out.push_back({e.name, e.Weight});
    }
    return out;
}

// EXPECT_EQ on vectors of Entry needs this operator, and the one below makes a failure print as
// A_Admob:300 instead of raw bytes. Both sit in the namespace of Entry, where argument-dependent
// lookup finds them.
bool operator==(const Entry& a, const Entry& b) {
    return a.name == b.name && a.weight == b.weight;
}
std::ostream& operator<<(std::ostream& out, const Entry& e) {
    return out << e.name << ":" << e.weight;
}

// Base of the tests here. It replaces the alert hook and lets a test mount resources and switch
// the channel, all of which is process-wide state that the destructor puts back.
class AdConfigTest : public ::testing::Test {
  protected:
    AdConfigTest() {
        auto& java = Korvane::Core::CoreHooks::Get().java;
        // Alerts go to a list instead of a dialog. The title and the single button are the same
        // for each alert, so they are checked on the spot and just the message is kept. The lambda
        // holds this, so it must not outlive the fixture.
        java.ShowAlert = [this](const std::string& title, const std::string& message,
                                const std::string& button, const std::string& second) {
            EXPECT_EQ(title, "警告");
            EXPECT_EQ(button, "确定");
            EXPECT_EQ(second, "");
            alerts.push_back(message);
        };
    }
    // The hook goes first because it points into this object. The body runs before the members are
    // destroyed, so the resources are unmounted while the engine still exists and before scratch,
    // which holds a container made by MountOwn, goes away.
    ~AdConfigTest() override {
        Korvane::Core::CoreHooks::Get().java.ShowAlert = nullptr;
        K_SDK::Tools::SetChannelID(0);
        engine::Resources::Unmount();
    }
    // A failed ASSERT in a helper leaves the helper, not the test that called it; the test carries
    // on with its next line.
    void MountShipped() { ASSERT_TRUE(engine::Resources::Mount(ShippedResources().string())); }
    // A resources container of the given text resources only.
    void MountOwn(const std::vector<std::pair<std::string, std::string>>& resources) {
        // Each pair becomes a text item under its resource name, the path a later lookup asks for.
        // The container is written to disk and mounted as a real bundle, so the tests go through
        // the same loading path as the shipped resources.
        std::vector<packer::PackItem> items;
        for (const auto& [name, text] : resources)
            items.push_back({name, "text", name + ".json", {text.begin(), text.end()}});
        std::string error;
        ASSERT_TRUE(packer::WriteArchive(items, scratch / "resources.bundle", &error)) << error;
        ASSERT_TRUE(engine::Resources::Mount((scratch / "resources.bundle").string()));
    }

    engine::Engine engine;
    // Messages in the order they were raised; an empty list means no alert was shown.
    std::vector<std::string> alerts;
    test_support::TempDir scratch{"ads-config-test"};
};

// ---- the weighted configuration ----

TEST_F(AdConfigTest, ShippedConfigurationLoads) {
    MountShipped();
    // Without an argument the text comes from the mounted resources, so the mount has to come
    // first. The shipped weights of 3, 2 and 1 appear as 300, 200 and 100.
    ASSERT_TRUE(AdRandomCtr::InitRandomConfig());
    EXPECT_EQ(Entries(AdRandomCtr::other()),
              (std::vector<Entry>{{"A_Admob", 300}, {"A_FaceBook", 100}, {"A_Auto", 100}}));
    EXPECT_EQ(Entries(AdRandomCtr::cn()),
              (std::vector<Entry>{{"A_TTAd", 300}, {"A_GDT", 200}, {"A_Auto", 100}}));
    EXPECT_EQ(Entries(AdRandomCtr::otherInterstitialAd()),
              (std::vector<Entry>{{"A_Admob", 200}, {"A_Auto", 100}}));
    // 2 and 240 are also what a text without these members gives, as the Empty case below shows.
    EXPECT_EQ(AdRandomCtr::oneAdPlayMaxCount(), 2);
    EXPECT_EQ(AdRandomCtr::InterstitialAdWaitTime(), 240);
}

// Nothing is mounted here, so the load fails with a warning that names the resource, and the list
// stays as empty as it was before.
TEST_F(AdConfigTest, MissingResourceChangesNothing) {
    engine::LogCapture log;
    EXPECT_FALSE(AdRandomCtr::InitRandomConfig());
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "adsdkconfig"));
    EXPECT_TRUE(AdRandomCtr::other().empty());
}

// One accepted text with the lists and limits it must give. There is no field for the interstitial
// list of "other", since the test expects that one empty in each case.
struct GoodCase {
    const char* name;
    const char* json;
    std::vector<Entry> cn, other, cnInter;
    int limit, interLimit, interTime;
};

// gtest calls this to describe a parameter; otherwise it would dump the bytes of the struct.
void PrintTo(const GoodCase& c, std::ostream* os) {
    *os << c.name;
}

class AdConfigGoodTest : public AdConfigTest, public ::testing::WithParamInterface<GoodCase> {};

// A list the text leaves out must come out empty, and a limit it leaves out must come out at its
// default.
TEST_P(AdConfigGoodTest, ReadsWeightsTimesAHundred) {
    const GoodCase& c = GetParam();
    ASSERT_TRUE(AdRandomCtr::InitRandomConfig(std::string(c.json)));
    EXPECT_EQ(Entries(AdRandomCtr::cn()), c.cn);
    EXPECT_EQ(Entries(AdRandomCtr::other()), c.other);
    EXPECT_EQ(Entries(AdRandomCtr::cnInterstitialAd()), c.cnInter);
    EXPECT_TRUE(AdRandomCtr::otherInterstitialAd().empty());
    EXPECT_EQ(AdRandomCtr::oneAdPlayMaxCount(), c.limit);
    EXPECT_EQ(AdRandomCtr::oneAdPlayMaxCountInterstitialAd(), c.interLimit);
    EXPECT_EQ(AdRandomCtr::InterstitialAdWaitTime(), c.interTime);
    // The item number is the position in the list, counted from 0, whatever the weight.
    for (std::size_t i = 0; i < AdRandomCtr::cn().size(); ++i)
        EXPECT_EQ(AdRandomCtr::cn()[i].item, static_cast<int>(i));
}

// A null list counts the same as a missing or empty one, and a weight of 0 is accepted and keeps
// its entry. Absent limits read as 2, 2 and 240. In the interstitial case the outer
// oneAdPlayMaxCount is 4 and the nested one 1, which shows the two are kept apart. The last
// argument names the tests, so the case names must be made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, AdConfigGoodTest,
    ::testing::Values(GoodCase{"Weights",
                               R"({"cn": {"key": ["A_TTAd", "A_GDT"], "value": [3, 1]}})",
                               {{"A_TTAd", 300}, {"A_GDT", 100}},
                               {},
                               {},
                               2,
                               2,
                               240},
                      GoodCase{"Empty", "{}", {}, {}, {}, 2, 2, 240},
                      GoodCase{"NullLists",
                               R"({"cn": null, "other": {"key": [], "value": []}})",
                               {},
                               {},
                               {},
                               2,
                               2,
                               240},
                      GoodCase{
                          "Interstitials",
                          R"({"other": {"key": ["A_Config"], "value": [0]}, "oneAdPlayMaxCount": 4,
                     "InterstitialAd": {"cn": {"key": ["A_Auto"], "value": [2]},
                                        "oneAdPlayMaxCount": 1, "InterstitialAdTime": 60}})",
                          {},
                          {{"A_Config", 0}},
                          {{"A_Auto", 200}},
                          4,
                          1,
                          60}),
    [](const ::testing::TestParamInfo<GoodCase>& p) { return std::string(p.param.name); });

// The picks over a loaded configuration follow its weights.
TEST_F(AdConfigTest, PicksFollowTheConfiguredWeights) {
    // The weights add up to 10, so the expected shares are 0.6, 0.3 and 0.1; multiplying them by
    // 100 changes none of these.
    ASSERT_TRUE(AdRandomCtr::InitRandomConfig(std::string(
        R"({"other": {"key": ["A_Admob", "A_FaceBook", "A_MTGAD"], "value": [6, 3, 1]}})")));
    // A fixed seed repeats the same draws on each run, so the result does not vary by chance.
    AdRandomCtr::SeedGenerator(99);
    // With 20000 draws the standard error of a 0.6 share is about 0.0035, so the tolerance of
    // 0.015 is more than four times that. Fewer draws would need a wider margin.
    constexpr int kDraws = 20000;
    std::map<std::string, int> hits;
    for (int i = 0; i < kDraws; ++i)
        ++hits[AdRandomCtr::GetItemRandom3(AdRandomCtr::other())->name];
    EXPECT_NEAR(static_cast<double>(hits["A_Admob"]) / kDraws, 0.6, 0.015);
    EXPECT_NEAR(static_cast<double>(hits["A_FaceBook"]) / kDraws, 0.3, 0.015);
    EXPECT_NEAR(static_cast<double>(hits["A_MTGAD"]) / kDraws, 0.1, 0.015);
}

// The entries weigh 0, 100, 200 and 300, and the item number tells them apart in the results.
TEST_F(AdConfigTest, OtherPicksOverTheEntries) {
    std::vector<ItemRandomObject> list(4);
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i].item = static_cast<int>(i);
        list[i].name = "entry" + std::to_string(i);
        list[i].Weight = static_cast<int>(i) * 100;
    }
    // A count of zero or less, or one at or above the size of the list, gives the whole list:
    // asking for 9 out of 4 returns 4.
    for (int count : {0, -1, 4, 9})
        EXPECT_EQ(AdRandomCtr::GetRandomList(list, count).size(), 4u);
    // Entries are drawn without putting them back, so two picks cannot be the same one.
    const auto two = AdRandomCtr::GetRandomList(list, 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NE(two[0].item, two[1].item);

    engine::LogCapture log;
    auto got = AdRandomCtr::GetRandomItem2(list);
    ASSERT_TRUE(got);
    // The pick is announced in the log under the name of the entry returned. An empty list gives
    // no entry at all, so callers have to test the result.
    EXPECT_TRUE(log.Contains("恭喜获得一个" + got->name));
    EXPECT_FALSE(AdRandomCtr::GetRandomItem2(std::vector<ItemRandomObject>{}));
}

// One text the loader must refuse; the state expected afterwards is the same for each, so it
// stands in the test itself.
struct BadCase {
    const char* name;
    const char* json;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class AdConfigBadTest : public AdConfigTest, public ::testing::WithParamInterface<BadCase> {};

// A text that does not read whole leaves the configuration in force as it was.
TEST_P(AdConfigBadTest, IsRejectedWhole) {
    // The starting limits are 3 and 4 rather than the default 2, so a loader that fell back to
    // defaults on a bad text would be caught as well as one that applied part of it.
    ASSERT_TRUE(AdRandomCtr::InitRandomConfig(std::string(
        R"({"cn": {"key": ["A_GDT"], "value": [5]}, "oneAdPlayMaxCount": 3,
            "InterstitialAd": {"other": {"key": ["A_Admob"], "value": [1]},
                               "oneAdPlayMaxCount": 4}})")));
    engine::LogCapture log;
    EXPECT_FALSE(AdRandomCtr::InitRandomConfig(std::string(GetParam().json)));
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "广告配置无法读取"));
    // The weight of 5 given above, times 100, must still be there after the failed load.
    EXPECT_EQ(Entries(AdRandomCtr::cn()), (std::vector<Entry>{{"A_GDT", 500}}));
    EXPECT_EQ(Entries(AdRandomCtr::otherInterstitialAd()), (std::vector<Entry>{{"A_Admob", 100}}));
    EXPECT_EQ(AdRandomCtr::oneAdPlayMaxCount(), 3);
    EXPECT_EQ(AdRandomCtr::oneAdPlayMaxCountInterstitialAd(), 4);
}

// Names are matched with their exact case, and "key" and "value" must be arrays of equal length.
// Weights must be non-negative numbers that fit: 99999999999 is beyond the 2147483647 of a 32-bit
// int. The last case puts a valid "cn" list before a faulty nested one, so a loader that stored
// lists as it went along would already have replaced A_GDT.
INSTANTIATE_TEST_SUITE_P(
    Texts, AdConfigBadTest,
    ::testing::Values(
        BadCase{"NotJson", "{\"cn\": "}, BadCase{"NotObject", "[1, 2]"},
        BadCase{"UnknownName", R"({"cn": {"key": ["A_TTAd", "A_Nope"], "value": [1, 1]}})"},
        BadCase{"LowerCaseName", R"({"other": {"key": ["a_admob"], "value": [1]}})"},
        BadCase{"ShortValues", R"({"cn": {"key": ["A_TTAd", "A_GDT"], "value": [3]}})"},
        BadCase{"LongValues", R"({"cn": {"key": ["A_TTAd"], "value": [3, 1]}})"},
        BadCase{"NegativeWeight", R"({"cn": {"key": ["A_TTAd"], "value": [-1]}})"},
        BadCase{"HugeWeight", R"({"cn": {"key": ["A_TTAd"], "value": [99999999999]}})"},
        BadCase{"TextWeight", R"({"cn": {"key": ["A_TTAd"], "value": ["3"]}})"},
        BadCase{"KeyNotArray", R"({"cn": {"key": "A_TTAd", "value": [3]}})"},
        BadCase{"ListNotObject", R"({"other": [1]})"},
        BadCase{"LimitNotNumber", R"({"oneAdPlayMaxCount": "2"})"},
        BadCase{"InterstitialNotObject", R"({"InterstitialAd": 5})"},
        BadCase{"BadInterstitialList",
                R"({"cn": {"key": ["A_TTAd"], "value": [1]},
                    "InterstitialAd": {"other": {"key": ["A_Unknown"], "value": [1]}}})"}),
    [](const ::testing::TestParamInfo<BadCase>& p) { return std::string(p.param.name); });

// ---- the network configuration assets ----

TEST_F(AdConfigTest, ShippedAssetsReadWithoutSecrets) {
    MountShipped();
    engine::LogCapture log;
    // The channel chooses the folder, so it is switched before each group of lookups below.
    K_SDK::Tools::SetChannelID(static_cast<int>(ChannelID::GooglePlay));
    std::string json;
    auto admob = AdBase::GetConfig<K_SDK::AdmobAsset>("AdmobAsset", json);
    ASSERT_TRUE(admob);
    EXPECT_FALSE(admob->AdMobAppId.empty());
    // GetConfig also hands back the settings as JSON text, written compactly with no space after
    // the colon, which this search relies on.
    EXPECT_NE(json.find("\"AdMobAppId\":\"" + admob->AdMobAppId + "\""), std::string::npos);
    auto mtg = AdBase::GetConfig<K_SDK::MTGAdAsset>("MTGAdAsset", json);
    ASSERT_TRUE(mtg);
    EXPECT_EQ(mtg->AppKey, "");
    // The shipped asset carries public ids only; its app key is the build's (none by default).
    auto shippedTopOn =
        engine::Resources::Load<engine::TextAsset>("KSDK/Android/GooglePlay/TopOnAsset");
    ASSERT_TRUE(shippedTopOn);
    EXPECT_EQ(std::string(shippedTopOn->text()).find("appKey"), std::string::npos);
    auto topOn = AdBase::GetConfig<K_SDK::TopOnAsset>("TopOnAsset", json);
    ASSERT_TRUE(topOn);
    EXPECT_EQ(topOn->android.appKey, K_SDK::TopOnCfg::BuildAppKey());
    EXPECT_FALSE(topOn->ios.appId.empty());
    ASSERT_TRUE(AdBase::GetConfig<K_SDK::FBAdAsset>("FBAdAsset", json));
    ASSERT_TRUE(AdBase::GetConfig<K_SDK::VungleAdAsset>("VungleAdAsset", json));
    ASSERT_TRUE(AdBase::GetConfig<K_SDK::VexaAdAsset>("VexaAdAsset", json));
    ASSERT_TRUE(AdBase::GetConfig<K_SDK::ToBidAsset>("ToBidAsset", json));

    // The remaining networks are looked up under the channels that carry them; a wrong channel
    // here would end in an alert and an empty result.
    K_SDK::Tools::SetChannelID(static_cast<int>(ChannelID::TapTap));
    ASSERT_TRUE(AdBase::GetConfig<K_SDK::TTAdAsset>("TTAdAsset", json));
    ASSERT_TRUE(AdBase::GetConfig<K_SDK::GDTAdAsset>("GDTAdAsset", json));
    K_SDK::Tools::SetChannelID(static_cast<int>(ChannelID::M4399));
    ASSERT_TRUE(AdBase::GetConfig<K_SDK::M4399Asset>("M4399Asset", json));
    K_SDK::Tools::SetChannelID(static_cast<int>(ChannelID::M233));
    auto m233 = AdBase::GetConfig<K_SDK::M233Asset>("M233Asset", json);
    ASSERT_TRUE(m233);
    EXPECT_EQ(m233->RewardVideoCodeID, "999000000");
    K_SDK::Tools::SetChannelID(static_cast<int>(ChannelID::Other));
    auto brelo = AdBase::GetConfig<K_SDK::BreloADAsset>("BreloADAsset", json);
    ASSERT_TRUE(brelo);
    EXPECT_EQ(brelo->AppKey, "");
    EXPECT_TRUE(brelo->isCheckUmeng);

    // Checked once at the end for the lookups of all channels: each asset was found, was a JSON
    // object and had members of the expected kinds.
    EXPECT_TRUE(alerts.empty());
    EXPECT_FALSE(log.Contains(engine::LogType::Warning, "wrong kind"));
    EXPECT_FALSE(log.Contains(engine::LogType::Error, "not a JSON object"));
}

// A set of resources to mount and the id the lookup must find in them.
struct PathCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> resources;
    std::optional<std::string> adId;  // none: not found
};

void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class AdConfigPathTest : public AdConfigTest, public ::testing::WithParamInterface<PathCase> {};

// With the channel Oppo on Android the channel's folder is tried first, then the root.
TEST_P(AdConfigPathTest, ChannelFolderThenRoot) {
    MountOwn(GetParam().resources);
    K_SDK::Tools::SetChannelID(static_cast<int>(ChannelID::Oppo));
    // The old content must be gone in both outcomes: replaced by the settings when found, by {}
    // when not.
    std::string json = "stale";
    auto asset = AdBase::GetConfig<K_SDK::VexaAdAsset>("VexaAdAsset", json);
    if (GetParam().adId) {
        ASSERT_TRUE(asset);
        EXPECT_EQ(asset->AdId, *GetParam().adId);
        // The resource has a space after its colon and this text has none, so it is written anew
        // from the parsed asset, not copied from the file.
        EXPECT_EQ(json, R"({"AdId":")" + *GetParam().adId + R"("})");
        EXPECT_TRUE(alerts.empty());
    } else {
        EXPECT_FALSE(asset);
        EXPECT_EQ(json, "{}");
        // One alert is raised, naming the channel path tried first, even though the root was tried
        // too.
        EXPECT_EQ(alerts, std::vector<std::string>{
                              "没找到广告配置文件: Resources/KSDK/Android/Oppo/VexaAdAsset"});
    }
}

// The channel folder wins when both places have the asset, and the root serves when the folder has
// none. The folder of another channel, or of the same channel on another platform, is no
// substitute.
INSTANTIATE_TEST_SUITE_P(
    Layouts, AdConfigPathTest,
    ::testing::Values(PathCase{"ChannelAndRoot",
                               {{"KSDK/Android/Oppo/VexaAdAsset", R"({"AdId": "oppo"})"},
                                {"VexaAdAsset", R"({"AdId": "root"})"}},
                               "oppo"},
                      PathCase{"RootOnly", {{"VexaAdAsset", R"({"AdId": "root"})"}}, "root"},
                      PathCase{"OtherChannelOnly",
                               {{"KSDK/Android/Vivo/VexaAdAsset", R"({"AdId": "vivo"})"}},
                               std::nullopt},
                      PathCase{"OtherPlatformOnly",
                               {{"KSDK/IOS/Oppo/VexaAdAsset", R"({"AdId": "ios"})"}},
                               std::nullopt}),
    [](const ::testing::TestParamInfo<PathCase>& p) { return std::string(p.param.name); });

// Two levels of damage are told apart. A text that is no JSON object gives no asset, while a
// single member of the wrong kind costs just that member.
TEST_F(AdConfigTest, UnreadableAssetGivesNoneAndKeepsDefaultsOnBadMembers) {
    MountOwn({{"VexaAdAsset", "[1]"}});
    K_SDK::Tools::SetChannelID(static_cast<int>(ChannelID::Oppo));
    std::string json;
    engine::LogCapture log;
    EXPECT_FALSE(AdBase::GetConfig<K_SDK::VexaAdAsset>("VexaAdAsset", json));
    EXPECT_EQ(json, "{}");
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "VexaAdAsset: not a JSON object"));

    // The number 7 is not turned into text: AdAppId keeps its empty default and is named in a
    // warning. The valid member beside it is still read, and the unknown "extra" does not stop the
    // parse.
    auto brelo = K_SDK::AdNetworkAssets::Parse<K_SDK::BreloADAsset>(
        R"({"AdAppId": 7, "HaveRecommendAd": true, "extra": 1})");
    ASSERT_TRUE(brelo);
    EXPECT_EQ(brelo->AdAppId, "");
    EXPECT_TRUE(brelo->HaveRecommendAd);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "\"AdAppId\""));
    // The same holds for a nested group: "ios" as a string is warned about, while "android" is
    // read in full and takes its missing app key from the build.
    auto topOn = K_SDK::AdNetworkAssets::Parse<K_SDK::TopOnAsset>(
        R"({"android": {"appId": "a1"}, "ios": "none"})");
    ASSERT_TRUE(topOn);
    EXPECT_EQ(topOn->android.appId, "a1");
    EXPECT_EQ(topOn->android.appKey, K_SDK::TopOnCfg::BuildAppKey());
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "\"ios\""));
}

struct AppKeyCase {
    const char* name;
    const char* json;
    std::string androidKey;  // the key read for Android
    bool warned;             // the "unconfigured" line for Android
};

// The app key is a secret: it comes from the build alone (with no default there) unless the
// asset brings its own, and a platform left without one says so.
TEST_F(AdConfigTest, TheTopOnAppKeyIsTheBuildsOrTheAssetsOwn) {
    // The test must pass with or without a key in the build, so the expectations are worked out
    // from this value. If it is empty, the first case expects no key, an unconfigured platform and
    // the warning; if it is set, that key and silence.
    const std::string build = K_SDK::TopOnCfg::BuildAppKey();
    const std::vector<AppKeyCase> cases = {
        {"no key in the asset", R"({"android": {"appId": "a1"}})", build, build.empty()},
        {"the asset's own key", R"({"android": {"appId": "a1", "appKey": "own"}})", "own", false},
    };
    for (const AppKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        auto topOn = K_SDK::AdNetworkAssets::Parse<K_SDK::TopOnAsset>(c.json);
        ASSERT_TRUE(topOn);
        EXPECT_EQ(topOn->android.appKey, c.androidKey);
        // Both cases supply an appId, so here the app key alone decides whether Android counts as
        // configured.
        EXPECT_EQ(topOn->android.IsConfigured(), !c.androidKey.empty());
        EXPECT_EQ(log.Contains(engine::LogType::Warning,
                               "TopOnAsset: no app key for android (build setting "
                               "KORVANE_TOPON_APP_KEY is empty); the network stays unconfigured"),
                  c.warned);
    }
}

// An empty list of ids passes without an alert; it is an empty string among the ids that raises
// one. The message names the ad type but not which id is blank.
TEST_F(AdConfigTest, CheckIDAlertsOnAnEmptyId) {
    AdBase::CheckID(ADTYPE::A_GDT, {});
    AdBase::CheckID(ADTYPE::A_GDT, {"1", "2"});
    EXPECT_TRUE(alerts.empty());
    AdBase::CheckID(ADTYPE::A_GDT, {"1", ""});
    EXPECT_EQ(alerts, std::vector<std::string>{"未配置 A_GDT 相关ID"});
}

}  // namespace
