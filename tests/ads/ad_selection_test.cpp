/*
 * Checks how an ad request finds its network, below the level of AdManager. Plug-ins are
 * registered by type in an AdCtr, and its requests, or the static helpers of AdReward,
 * AdInterstitial and AdBanner working on its map, pick a ready one and let it show. A test sets
 * readiness flags on scripted networks, makes a request and reads whose counter moved.
 * Interstitial spacing follows a manually set clock that moves with the frames, and weighted
 * choices draw from a generator shared through static functions, so tests seed it before they rely
 * on a sequence.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "ads/AdCtr.h"
#include "ads/AdInfo.h"
#include "ads/AdRandomCtr.h"
#include "ads/AdSelection.h"
#include "core/EventCenter.h"
#include "net/UserData.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "tests/ads/ad_test_plugin.h"
#include "tests/support/case_names.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ads_test::AddTestAd;
using ads_test::FakeNetwork;
using ads_test::TestAd;
using K_SDK::AdCtr;
using K_SDK::AdInterstitial;
using K_SDK::AdRandomCtr;
using K_SDK::AdReward;
using K_SDK::ADTYPE;
using K_SDK::ItemRandomObject;
using K_SDK::LookCount;
using Korvane::Core::EventCenter;
using Korvane::Core::EventCenterName;

// The registry is used directly, with no manager, wait gate or result queue in between. It is
// declared after the engine and is therefore destroyed before it.
class AdSelectionTest : public ::testing::Test {
  protected:
    AdSelectionTest() {
        engine::Application::set_persistentDataPath(folder.string());
        // The order of rewarded candidates depends on the system language, so it is fixed here and
        // changed only by the cases that test it.
        engine::Application::set_systemLanguage(engine::SystemLanguage::English);
        // The interstitial spacing reads the device clock, which then moves with the frames.
        engine.clock().SetManual(1'700'000'000'000);
        // Counts the general announcement of a show; the fixture itself is the listener's owner.
        EventCenter::AddEvent(this, EventCenterName::PlayAd, [this] { ++playAds; });
    }
    ~AdSelectionTest() override {}
    // One frame per second, so n is both the number of frames and the seconds the clock advances.
    void Seconds(int n) {
        for (int i = 0; i < n; ++i)
            engine.Step(1.0f);
    }

    engine::Engine engine;
    test_support::TempDir folder{"ads-selection-test"};
    AdCtr ctr;
    int playAds = 0;
};

// ---- names ----

TEST(AdTypeNames, MemberNamesReadBothWays) {
    for (ADTYPE t : K_SDK::AllADTYPE())
        EXPECT_EQ(K_SDK::ParseADTYPE(K_SDK::ToString(t)), t);
    EXPECT_EQ(K_SDK::AllADTYPE().size(), 17u);
    EXPECT_EQ(K_SDK::ToString(ADTYPE::A_Config), "A_Config");
    // A value outside the enumeration prints as its number, but numbers are not read back: parsing
    // accepts exact member names only, with their case.
    EXPECT_EQ(K_SDK::ToString(static_cast<ADTYPE>(42)), "42");
    EXPECT_EQ(K_SDK::ParseADTYPE("a_ttad"), std::nullopt);
    EXPECT_EQ(K_SDK::ParseADTYPE("6"), std::nullopt);
}

TEST(AdInfoRecord, EditorRecordAsDictionary) {
    Korvane::Core::AdInfo info;
    const auto dic = info.Editor("reward").ToDic();
    // Compares the whole text, so a change in key order or number format fails too. The two
    // amounts agree: 0.001 per show is 1.0 per thousand shows.
    EXPECT_EQ(dic.dump(), R"({"ad_platform":"editor","ad_source":"editor","ad_unit_name":"editor",)"
                          R"("ad_format":"editor","currency":"USD","value":0.001,"ecpm":1.0,)"
                          R"("adType":"reward"})");
}

// ---- the registry ----

TEST_F(AdSelectionTest, RegistryKeepsTheFirstPlugInOfAType) {
    engine::LogCapture log;
    // Plain pointers into plug-ins that the registry owns. The refused second one never enters the
    // map, so its pointer is not used afterwards.
    TestAd* first = nullptr;
    TestAd* second = nullptr;
    AddTestAd(ctr, ADTYPE::A_Auto, &first);
    ctr.Init();
    AddTestAd(ctr, ADTYPE::A_Auto, &second);
    // A null plug-in is ignored: the size checked below stays 1.
    ctr.RegisterAd(nullptr);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "===已经创建过了:A_Auto"));
    EXPECT_EQ(ctr.m_AdDic.size(), 1u);
    EXPECT_EQ(ctr.m_AdDic.Find(ADTYPE::A_Auto), first);
    // The start hook ran once, from Init; the refused duplicate did not trigger it again.
    EXPECT_EQ(first->registerInits, 1);

    // One registered after the start gets no start hook, but the per-frame one.
    TestAd* late = nullptr;
    AddTestAd(ctr, ADTYPE::A_GDT, &late);
    ctr.Update();
    EXPECT_EQ(late->registerInits, 0);
    EXPECT_EQ(late->updates, 1);
    EXPECT_EQ(first->updates, 1);
}

// Creation straight into a map guards the type separately from RegisterAd, with its own warning
// text. The second call returns null and leaves the first object in place.
TEST_F(AdSelectionTest, MapCreationRefusesATakenType) {
    K_SDK::AdMap map;
    engine::LogCapture log;
    EXPECT_NE(AdBase::CreateObj<TestAd>(ADTYPE::A_GDT, map), nullptr);
    EXPECT_EQ(AdBase::CreateObj<TestAd>(ADTYPE::A_GDT, map), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "== 已经创建过了:A_GDT"));
    EXPECT_EQ(map.size(), 1u);
}

TEST_F(AdSelectionTest, PlugInWithoutBridgeAnswersFalseEverywhere) {
    // A bare AdBase has no network behind it, so every question must answer false and every show
    // must do nothing.
    auto ad = std::make_unique<AdBase>();
    AdBase* bare = ad.get();
    ctr.RegisterAd(std::move(ad));
    EXPECT_FALSE(ctr.IsBannerReady(ADTYPE::A_Auto));
    EXPECT_FALSE(ctr.IsRewardAdReady(ADTYPE::A_Auto));
    EXPECT_FALSE(ctr.IsInterAdReady(ADTYPE::A_Auto));
    EXPECT_FALSE(bare->IsFullScreenVideoAdReady());
    ctr.ShowRewardAd(ADTYPE::A_Auto);
    bare->ShowRewardAd(ADTYPE::A_Auto);
    bare->ShowInterstitialAd(ADTYPE::A_Auto);
    // Capture starts after the plain shows, so the error found below can only come from the
    // callback-style calls.
    engine::LogCapture log;
    std::string error = "x";
    EXPECT_FALSE(bare->IsRewardAdReady(error));
    EXPECT_EQ(error, "");
    bare->ShowRewardAd(nullptr, nullptr, nullptr);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "== m_INewAd is null"));
    // A show that reached no network must not be announced as played.
    EXPECT_EQ(playAds, 0);
}

// Waiting between interstitials is the manager's business. At this level the request shows nothing
// even though the network is ready.
TEST_F(AdSelectionTest, WaitTimeRequestsOfTheRegistryDoNothing) {
    FakeNetwork& net = AddTestAd(ctr, ADTYPE::A_Auto);
    net.inter = true;
    EXPECT_FALSE(ctr.IsInterAd_WaitTimeReady(ADTYPE::A_Auto));
    ctr.ShowInterstitialAd_WaitTime(ADTYPE::A_Auto);
    EXPECT_EQ(net.interShows, 0);
}

TEST_F(AdSelectionTest, CallbackStyleRequestsGoToTheFirstReadyPlugIn) {
    FakeNetwork& a = AddTestAd(ctr, ADTYPE::A_GDT);
    FakeNetwork& b = AddTestAd(ctr, ADTYPE::A_Admob);
    a.errorText = "errorCode:NoFill  errorMessage:none";
    int called = 0;
    auto count = [&](const Korvane::Core::AdInfo&) { ++called; };
    // Neither network is ready, so the request reports false and reaches no network at all.
    EXPECT_FALSE(ctr.ShowInterstitialAd(count, count, count));
    EXPECT_EQ(a.callbackShows + b.callbackShows, 0);
    std::string error;
    EXPECT_FALSE(ctr.IsRewardAdReady(error));

    // Only the second plug-in becomes ready, so the search has to pass over the first, which still
    // holds an error text.
    b.reward = true;
    EXPECT_TRUE(ctr.IsRewardAdReady(error));
    EXPECT_TRUE(ctr.ShowRewardAd(count, count, count));
    EXPECT_EQ(b.callbackShows, 1);
    // True means that a network took the show; the callbacks are handed on and have not run yet.
    EXPECT_EQ(called, 0);
}

// ---- counting shows ----

TEST_F(AdSelectionTest, AShowIsCountedOnceWhenTheNetworkDisplaysIt) {
    TestAd* ad = nullptr;
    FakeNetwork& net = AddTestAd(ctr, ADTYPE::A_VungleAd, &ad);
    // Keeps the network from reporting a display by itself, so the test can report it by hand,
    // twice for one request.
    net.displays = false;
    std::vector<std::string> interstitials;
    EventCenter::AddEvent(this, EventCenterName::PlayInterstitialName, [&](const std::any& name) {
        interstitials.push_back(std::any_cast<std::string>(name));
    });
    K_SDK::UserData& record = K_SDK::UserData::GetData();
    const int inter = record.adInterCount;
    const int shown = record.adShowRewardCount;

    ad->ShowInterstitialAd(ADTYPE::A_Auto);
    ad->OnAdDisplayed(AdShowKind::Interstitial);
    ad->OnAdDisplayed(AdShowKind::Interstitial);
    ad->OnAdDisplayed(AdShowKind::Reward);  // no rewarded show was asked for
    EXPECT_EQ(record.adInterCount, inter + 1);
    EXPECT_EQ(record.adShowRewardCount, shown);
    // The announcement names the plug-in that showed the ad, not the A_Auto the request was made
    // with.
    EXPECT_EQ(interstitials, std::vector<std::string>{"A_VungleAd"});

    // The callback-style show is counted but not announced.
    ad->ShowRewardAd(nullptr, nullptr, nullptr);
    ad->OnAdDisplayed(AdShowKind::Reward);
    EXPECT_EQ(record.adShowRewardCount, shown + 1);
}

// ---- interstitials ----

struct SpacingCase {
    // Device-clock seconds between the two requests.
    int gapSeconds;
    bool secondShown;
};

void PrintTo(const SpacingCase& c, std::ostream* os) {
    *os << "gap " << c.gapSeconds << " s";
}

class AdSpacingTest : public AdSelectionTest, public ::testing::WithParamInterface<SpacingCase> {};

// The first show starts the spacing and the second is tried after the gap. A refused attempt
// returns false, reaches no network and raises no announcement.
TEST_P(AdSpacingTest, TwoInterstitialsAreNeverShownWithinSixSeconds) {
    FakeNetwork& net = AddTestAd(ctr, ADTYPE::A_Auto);
    net.inter = true;
    ASSERT_TRUE(AdInterstitial::ShowInterstitialAd(ADTYPE::A_Auto, ctr.m_AdDic));
    Seconds(GetParam().gapSeconds);
    EXPECT_EQ(AdInterstitial::ShowInterstitialAd(ADTYPE::A_Auto, ctr.m_AdDic),
              GetParam().secondShown);
    EXPECT_EQ(net.interShows, GetParam().secondShown ? 2 : 1);
    EXPECT_EQ(playAds, net.interShows);
}

// The gaps of 5 and 6 pin the limit: at exactly six seconds the next interstitial is allowed.
INSTANTIATE_TEST_SUITE_P(Gaps, AdSpacingTest,
                         ::testing::Values(SpacingCase{0, false}, SpacingCase{5, false},
                                           SpacingCase{6, true}, SpacingCase{30, true}),
                         test_support::PrintedName{});

TEST_F(AdSelectionTest, FullScreenVideoGoesFirstAndIsAnnouncedWithoutCounter) {
    FakeNetwork& net = AddTestAd(ctr, ADTYPE::A_Auto);
    // Both kinds are ready, so the choice between them is decided by order alone. The interstitial
    // counter of the user record must not move for a full-screen video.
    net.inter = net.fullScreen = true;
    const int inter = K_SDK::UserData::GetData().adInterCount;
    ctr.ShowInterstitialAd(ADTYPE::A_Auto);
    EXPECT_EQ(net.fullScreenShows, 1);
    EXPECT_EQ(net.interShows, 0);
    EXPECT_EQ(K_SDK::UserData::GetData().adInterCount, inter);
}

// ---- banners ----

TEST_F(AdSelectionTest, BannerOfAnUnlistedNetworkIsFoundAmongTheCandidates) {
    FakeNetwork& net = AddTestAd(ctr, ADTYPE::A_Honor);
    net.banner = true;
    // None of these four is registered. The helper appends registered types missing from the list,
    // which takes it from four entries to five with A_Honor last.
    std::vector<ADTYPE> list{ADTYPE::A_Admob, ADTYPE::A_GDT, ADTYPE::A_TTAd, ADTYPE::A_MTGAD};
    K_SDK::AdBanner::AddAdTypeToList(ctr.m_AdDic, list);
    EXPECT_EQ(list.size(), 5u);
    EXPECT_EQ(list.back(), ADTYPE::A_Honor);
    // Repeated so that a choice which now and then settled on one of the unregistered candidates
    // would show as a count below 10.
    for (int i = 0; i < 10; ++i)
        ctr.ShowBannerAd(ADTYPE::A_Auto);
    EXPECT_EQ(net.bannerShows, 10);
}

TEST_F(AdSelectionTest, NamedReadyNetworkShowsItsOwnBanner) {
    FakeNetwork& admob = AddTestAd(ctr, ADTYPE::A_Admob);
    FakeNetwork& gdt = AddTestAd(ctr, ADTYPE::A_GDT);
    admob.banner = gdt.banner = true;
    // Both networks are ready, so a request that ignored the named type would sooner or later show
    // up on the other counter.
    for (int i = 0; i < 5; ++i)
        ctr.ShowBannerAd(ADTYPE::A_GDT);
    EXPECT_EQ(gdt.bannerShows, 5);
    EXPECT_EQ(admob.bannerShows, 0);
    // Hiding goes to every registered network, whether or not it showed a banner: one call each
    // makes 2.
    ctr.HideBannerAd();
    EXPECT_EQ(admob.bannerHides + gdt.bannerHides, 2);
    // A named type is not replaced by another one that happens to be ready.
    EXPECT_FALSE(ctr.IsBannerReady(ADTYPE::A_TTAd));
}

// ---- rewarded videos ----

struct RewardChoiceCase {
    const char* name;
    engine::SystemLanguage language;
    std::vector<ADTYPE> ready;
    // The network shown last and how many times in a row. At 2 it is passed over, provided another
    // one is ready.
    LookCount look;
    ADTYPE shown;
};

void PrintTo(const RewardChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

class AdRewardChoiceTest : public AdSelectionTest,
                           public ::testing::WithParamInterface<RewardChoiceCase> {};

// All four networks are registered and only those of the case are ready, so the result depends on
// language, readiness and the repeat count.
TEST_P(AdRewardChoiceTest, CandidateOrderAndRepeatLimit) {
    const RewardChoiceCase& c = GetParam();
    engine::Application::set_systemLanguage(c.language);
    std::map<ADTYPE, FakeNetwork*> nets;
    for (ADTYPE t : {ADTYPE::A_Auto, ADTYPE::A_TTAd, ADTYPE::A_Admob, ADTYPE::A_FaceBook})
        nets[t] = &AddTestAd(ctr, t);
    for (ADTYPE t : c.ready)
        nets[t]->reward = true;
    ASSERT_TRUE(AdReward::ShowRewardAd(c.look, ADTYPE::A_Auto, ctr.m_AdDic));
    // Looks at every network, so a second show on another one would fail as well.
    for (auto& [type, net] : nets)
        EXPECT_EQ(net->rewardShows, type == c.shown ? 1 : 0);
}

// With the same two networks ready, Simplified Chinese takes A_TTAd while English and Traditional
// Chinese take A_Admob. A count of 2 moves the show on to A_FaceBook, a count of 1 does not, and
// with no alternative A_Admob is shown a third time instead of nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdRewardChoiceTest,
    ::testing::Values(
        RewardChoiceCase{"English",
                         engine::SystemLanguage::English,
                         {ADTYPE::A_TTAd, ADTYPE::A_Admob},
                         {},
                         ADTYPE::A_Admob},
        RewardChoiceCase{"Simplified",
                         engine::SystemLanguage::ChineseSimplified,
                         {ADTYPE::A_TTAd, ADTYPE::A_Admob},
                         {},
                         ADTYPE::A_TTAd},
        RewardChoiceCase{"Traditional",
                         engine::SystemLanguage::ChineseTraditional,
                         {ADTYPE::A_TTAd, ADTYPE::A_Admob},
                         {},
                         ADTYPE::A_Admob},
        RewardChoiceCase{"RepeatSkipped",
                         engine::SystemLanguage::English,
                         {ADTYPE::A_Admob, ADTYPE::A_FaceBook},
                         {ADTYPE::A_Admob, 2},
                         ADTYPE::A_FaceBook},
        RewardChoiceCase{"RepeatOnce",
                         engine::SystemLanguage::English,
                         {ADTYPE::A_Admob, ADTYPE::A_FaceBook},
                         {ADTYPE::A_Admob, 1},
                         ADTYPE::A_Admob},
        RewardChoiceCase{"RepeatOnlyChoice",
                         engine::SystemLanguage::English,
                         {ADTYPE::A_Admob},
                         {ADTYPE::A_Admob, 2},
                         ADTYPE::A_Admob},
        RewardChoiceCase{
            "OnlyAuto", engine::SystemLanguage::English, {ADTYPE::A_Auto}, {}, ADTYPE::A_Auto}),
    [](const ::testing::TestParamInfo<RewardChoiceCase>& p) { return std::string(p.param.name); });

// Both calls must end at the same network with one announcement each, hence 2 and 2.
TEST_F(AdSelectionTest, RewardedConfigRequestIsThePlainAutoRequest) {
    FakeNetwork& net = AddTestAd(ctr, ADTYPE::A_Auto);
    net.reward = true;
    ctr.ShowRewardAdConfig();
    ctr.ShowRewardAd(ADTYPE::A_Auto);
    EXPECT_EQ(net.rewardShows, 2);
    EXPECT_EQ(playAds, 2);
}

// ---- weighted choice ----

TEST_F(AdSelectionTest, ExclusionWithOnlyTheAutoPlugInReadyFallsToConfig) {
    AddTestAd(ctr, ADTYPE::A_Auto).reward = true;
    // The exclusion draws at random, so one call would prove little. With A_Auto excluded and
    // nothing else ready, each draw has to give A_Config; an empty map gives A_Auto instead.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(AdReward::GetRewardOkExclude(ADTYPE::A_Auto, ctr.m_AdDic), ADTYPE::A_Config);
    EXPECT_EQ(AdReward::GetRewardOkExclude(ADTYPE::A_Auto, K_SDK::AdMap{}), ADTYPE::A_Auto);
}

struct WeightsCase {
    std::vector<int> weights;
};

// Prints the list in one line, for example "weights 100 200", so that cases can be told apart.
void PrintTo(const WeightsCase& c, std::ostream* os) {
    *os << "weights";
    for (int w : c.weights)
        *os << " " << w;
}

class AdWeightedPickTest : public ::testing::TestWithParam<WeightsCase> {};

// Over a seeded generator each entry comes up in proportion to its weight; an entry of
// weight 0 never does.
TEST_P(AdWeightedPickTest, PicksFollowTheWeights) {
    const std::vector<int>& weights = GetParam().weights;
    std::vector<ItemRandomObject> list;
    int total = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        ItemRandomObject entry;
        // The item number is the index in the list, so a pick can be used directly as an index
        // into hits.
        entry.item = static_cast<int>(i);
        entry.Weight = weights[i];
        list.push_back(entry);
        total += weights[i];
    }
    // A fixed seed makes the draws repeat from run to run, so the tolerance below cannot fail by
    // chance now and then.
    AdRandomCtr::SeedGenerator(20240601);
    // For an even split the standard deviation of a share is about 0.0025 over this many draws, so
    // the tolerance of 0.01 is four times that.
    constexpr int kDraws = 40000;
    std::vector<int> hits(weights.size());
    for (int n = 0; n < kDraws; ++n)
        ++hits[AdRandomCtr::GetItemRandom3(list)->item];
    for (std::size_t i = 0; i < weights.size(); ++i) {
        // For weights 30 30 50 10 10 the total is 130, so the third entry is expected in 50 / 130,
        // about 0.385 of the draws.
        const double expected = static_cast<double>(weights[i]) / total;
        EXPECT_NEAR(static_cast<double>(hits[i]) / kDraws, expected, 0.01) << "entry " << i;
        // The tolerance alone would let up to 400 hits pass, so weight 0 gets an exact check.
        if (weights[i] == 0) {
            EXPECT_EQ(hits[i], 0);
        }
    }
}

// The case with zeros on both sides of 100 catches a draw that falls on the edge of a neighbouring
// entry.
INSTANTIATE_TEST_SUITE_P(Weights, AdWeightedPickTest,
                         ::testing::Values(WeightsCase{{100}}, WeightsCase{{100, 200}},
                                           WeightsCase{{300, 100}}, WeightsCase{{0, 100, 0}},
                                           WeightsCase{{30, 30, 50, 10, 10}}, WeightsCase{{1, 1}}),
                         test_support::PrintedName{});

TEST(AdWeightedPick, SameSeedSameSequenceAndEmptyListGivesNone) {
    std::vector<ItemRandomObject> list(3);
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i].item = static_cast<int>(i);
        list[i].Weight = 100;
    }
    // Seeds on each call, so both runs start from the same generator state.
    auto run = [&] {
        AdRandomCtr::SeedGenerator(7);
        std::vector<int> picks;
        for (int i = 0; i < 50; ++i)
            picks.push_back(AdRandomCtr::GetItemRandom3(list)->item);
        return picks;
    };
    EXPECT_EQ(run(), run());
    EXPECT_FALSE(AdRandomCtr::GetItemRandom3(std::vector<ItemRandomObject>{}));
    // Without any weight every entry may come up.
    for (auto& e : list)
        e.Weight = 0;
    // A total of 0 must neither divide by zero nor come back empty; only a list without entries
    // gives no result.
    EXPECT_TRUE(AdRandomCtr::GetItemRandom3(list));
}

// The network the choice of a weighted request settled on, from its log line.
std::string LastWeightedChoice(const engine::LogCapture& log) {
    const std::string mark = "即将播放插页广告: ";
    std::string chosen;
    for (const engine::LogLine& line : log.lines())
        if (auto at = line.text.find(mark); at != std::string::npos)
            chosen = line.text.substr(at + mark.size());
    return chosen;
}

// A network picked a third time in a row is replaced by the exclusion choice, whatever that
// choice draws: over many draws the third request never settles on the pick itself, and the
// repeat count starts over. The exclusion may draw A_Auto, which takes the plain choice.
TEST_F(AdSelectionTest, WeightedInterstitialChoiceLimitsRepeats) {
    // A_Admob is the only weighted entry, so each draw gives it and the repeat limit is reached
    // after two requests.
    ASSERT_TRUE(AdRandomCtr::InitRandomConfig(
        R"({"InterstitialAd": {"other": {"key": ["A_Admob"], "value": [1]}}})"));
    std::map<std::string, int> replacements;
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        AdRandomCtr::SeedGenerator(seed);
        // A new registry for each seed starts the repeat count afresh; only the configuration and
        // the generator are shared between rounds.
        AdCtr registry;
        FakeNetwork& gdt = AddTestAd(registry, ADTYPE::A_GDT);
        FakeNetwork& admob = AddTestAd(registry, ADTYPE::A_Admob);
        gdt.inter = admob.inter = true;
        registry.Init();
        engine::LogCapture log;
        // Running total of A_Admob shows after each request, which tells who got the third one.
        std::vector<int> admobAfter;
        for (int i = 0; i < 3; ++i) {
            registry.ShowInterstitialAd(ADTYPE::A_Config);
            admobAfter.push_back(admob.interShows);
            // Longer than the six-second spacing, so none of the three requests is refused for
            // coming too soon.
            Seconds(7);
        }
        const std::string chosen = LastWeightedChoice(log);
        EXPECT_NE(chosen, "A_Admob");
        ++replacements[chosen];
        EXPECT_EQ(gdt.interShows + admob.interShows, 3);
        // A_Auto hands over to the plain order, where A_Admob comes first, so it is shown a third
        // time after all. With the other two outcomes its count stays at 2 and A_GDT gets the
        // third show.
        if (chosen == "A_Auto") {
            EXPECT_EQ(admobAfter, (std::vector<int>{1, 2, 3}));  // the plain order's first
        } else {
            EXPECT_EQ(admobAfter, (std::vector<int>{1, 2, 2}));
            EXPECT_EQ(gdt.interShows, 1);
        }
        // Back at the starting values, so the pick that was just replaced may be chosen again next
        // time.
        EXPECT_EQ(registry.lookInterstitialCount.type, ADTYPE::A_Auto);
        EXPECT_EQ(registry.lookInterstitialCount.count, 0);
    }
    // Every entry of the exclusion came up among the draws.
    EXPECT_EQ(replacements.size(), 3u);
    EXPECT_GT(replacements["A_GDT"], 0);
    EXPECT_GT(replacements["A_Auto"], 0);
    EXPECT_GT(replacements["A_Config"], 0);
}

TEST_F(AdSelectionTest, WeightedChoiceWithoutConfigurationTakesThePlainChoice) {
    // The configuration used in the test above names only interstitials, so no rewarded weights
    // come from there.
    AddTestAd(ctr, ADTYPE::A_Auto).reward = true;
    ctr.Init();
    LookCount look;
    EXPECT_TRUE(AdReward::ShowRewardAdConfig(look, ctr.m_AdDic));
    EXPECT_EQ(look.type, ADTYPE::A_Auto);
    // The plain choice shows the video without recording it as a repeat: type and count stay at
    // their starting values.
    EXPECT_EQ(look.count, 0);
}

}  // namespace
