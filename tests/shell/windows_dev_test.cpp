// The developer buttons, shown and working only in debug builds.
#include "tests/shell/windows_fixture.h"

namespace windows_test {
namespace {

struct DevCase {
    const char* name;
    const char* buildSet;  // none: no build settings at all
    bool shown;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const DevCase& c, std::ostream* os) {
    *os << c.name;
}

// Of the markers tried below, 0, 1 and 500, only 500 is expected to show the buttons.
constexpr const char* kDebugBuild = R"({"db": 500})";

// WithParamInterface adds the parameter alone; GameRoadTest already brings the testing::Test base.
class DevButtonsTest : public GameRoadTest, public ::testing::WithParamInterface<DevCase> {};

TEST_P(DevButtonsTest, ShowAndWorkOnlyInDebugBuilds) {
    const DevCase& c = GetParam();
    // A null buildSet becomes an empty text, which SetFile takes as removing the file. This has to
    // come before BootWith, since the content is packed there.
    SetFile("resources/BuildSet.json", c.buildSet ? c.buildSet : "");
    BootWith();
    auto* start = Window<Window_Start>(WindowName::Window_Start);
    SceneObject* dev = start->gameObject()->Find("DevButtons");
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(Active(dev), c.shown);
    EXPECT_EQ(Active(start->gameObject()->Find("DevButtons/BtnUnLock")), c.shown);
    EXPECT_EQ(Active(start->gameObject()->Find("DevButtons/BtnLock")), c.shown);
    // A hidden button can't be tapped, so the other builds call its handler directly to show that
    // the handler checks the build as well.
    if (c.shown)
        Tap(start->gameObject()->Find("DevButtons/BtnUnLock"));
    else
        start->Btn_UnLockMission();  // reached anyway, the button still unlocks nothing
    // The condition groups as (name == "Mission1" || c.shown): a debug build expects 1 for all
    // forty levels, any other build 1 for the first and -1 for the rest.
    for (const std::string& name : MissionNames())
        EXPECT_EQ(Stored(name), name == "Mission1" || c.shown ? 1 : -1) << name;
    EXPECT_TRUE(Shown(WindowName::Window_Start));

    if (c.shown) return;
    // Gives the reset something to delete, so that its survival shows the handler did nothing.
    engine::StoredSettings::SetInt("Mission3Tip", 1);
    start->Btn_LockMission();
    EXPECT_EQ(Stored("Mission1"), 1);
    EXPECT_EQ(Stored("Mission3Tip"), 1);
}

INSTANTIATE_TEST_SUITE_P(Builds, DevButtonsTest,
                         ::testing::Values(DevCase{"no build settings", nullptr, false},
                                           DevCase{"release marker", R"({"db": 0})", false},
                                           DevCase{"other marker", R"({"db": 1})", false},
                                           DevCase{"debug marker", kDebugBuild, true}),
                         test_support::PrintedName{});

// The developer reset starts the game's progress over and leaves the service layer's
// records alone: the device id, the privacy consent and what was bought.
TEST_F(GameRoadTest, DeveloperResetKeepsDeviceIdConsentAndPurchases) {
    SetFile("resources/BuildSet.json", kDebugBuild);
    BootWith({{"Mission2", 1},
              {"Mission7", 1},
              {"Mission3Tip", 1},
              {"Mission3TipFull", 1},
              {"Sound", 0},
              {"Language", 2},
              {"GamePrivacyOk", 1},
              {"r17_remove_ad", 1}});
    engine::StoredSettings::SetString("IAPBuy", "r17_remove_ad");
    // Read before the reset for the comparison at the end; the check for empty keeps two empty ids
    // from passing as equal.
    const std::string device = K_SDK::Tools::GetDeviceID();
    ASSERT_FALSE(device.empty());
    // This key is not among the seeded ones. Checking it here means its absence after the tap
    // comes from the reset.
    ASSERT_EQ(Stored("IsApprise"), 1);

    auto* start = Window<Window_Start>(WindowName::Window_Start);
    Tap(start->gameObject()->Find("DevButtons/BtnLock"));

    // HasKey tells a deleted key from one set to zero, as "Sound" was seeded with 0. "Mission1"
    // must go too, although start-up had unlocked it.
    for (const char* gone : {"Mission1", "Mission2", "Mission7", "Mission3Tip", "Mission3TipFull",
                             "Sound", "Language", "IsApprise"})
        EXPECT_FALSE(engine::StoredSettings::HasKey(gone)) << gone;
    EXPECT_EQ(Stored("GamePrivacyOk"), 1);
    EXPECT_EQ(Stored("r17_remove_ad"), 1);
    EXPECT_EQ(engine::StoredSettings::GetString("IAPBuy"), "r17_remove_ad");
    EXPECT_EQ(K_SDK::Tools::GetDeviceID(), device);
}

}  // namespace
}  // namespace windows_test
