// The whole game in one sitting from a fresh data folder: level 1 opened from the start
// window, each level won with its winning play, the result window's next button to the next
// level, until the last; every level ends up unlocked.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/levels/LevelCommon.h"
#include "platform/engine/prefs.h"
#include "platform/engine/tween.h"
#include "tests/levels/level_fixture.h"

namespace fs = std::filesystem;

namespace {

// The first winning play of level n ("MissionN.win.txt"), or "" when there is none.
std::string WinningPlay(int n) {
    std::ifstream in(fs::path(LEVEL_PLAYS_DIR) / ("Mission" + std::to_string(n) + ".win.txt"),
                     std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class FullRun : public level_test::LevelGame {};

TEST_F(FullRun, WinsEveryLevelInOrderAndUnlocksThemAll) {
    int last = 0;
    while (last < 40 && !WinningPlay(last + 1).empty())
        ++last;
    if (last == 0) GTEST_SKIP() << "no level has a winning play yet";

    EXPECT_EQ(engine::StoredSettings::GetInt("Mission1", 0), 1);
    EXPECT_EQ(engine::StoredSettings::GetInt("Mission2", 0), 0);
    // Seeded as the single plays are: before the level opens, since levels draw at start.
    auto seed = [](int n) {
        LevelRandom::Seed(static_cast<std::uint32_t>(1000 + n));
        engine::tween::SetSeed(static_cast<std::uint32_t>(2000 + n));
    };
    seed(1);
    ASSERT_EQ(Run("tap Btn_OpenMission\ntap Btn_MissionClick(0)\nwait 2.5\n", "start"),
              runner::kScriptPassed)
        << errors;
    for (int n = 1; n <= last; ++n) {
        SCOPED_TRACE("Mission" + std::to_string(n));
        ASSERT_NE(CurrentLevel(), nullptr);
        ASSERT_EQ(CurrentLevel()->m_MissionName, static_cast<MissionName>(n - 1));
        // Each level starts with the phone flat and no finger down, as a player would begin
        // it (a tilt left over from the level before would count as the first tilt).
        engine.input().manual().state = engine::InputSnapshot{};
        const int before = Endings();
        ASSERT_EQ(Run(WinningPlay(n), "Mission" + std::to_string(n) + ".win.txt"),
                  runner::kScriptPassed)
            << errors;
        ASSERT_TRUE(StepUntil([&] { return Shown(WindowName::Window_Result); }, 30));
        EXPECT_EQ(Endings(), before + 1);
        ASSERT_TRUE(Result()->m_SuccessGo && Result()->m_SuccessGo->activeSelf());
        if (n < 40) {
            EXPECT_EQ(engine::StoredSettings::GetInt("Mission" + std::to_string(n + 1), 0), 1);
            if (n < last) {
                seed(n + 1);
                ASSERT_EQ(Run("tap Btn_Next\nwait 2.5\n", "next"), runner::kScriptPassed) << errors;
            }
        }
    }
    if (last == 40) {
        for (int n = 1; n <= 40; ++n)
            EXPECT_EQ(engine::StoredSettings::GetInt("Mission" + std::to_string(n), 0), 1) << n;
    }
}

}  // namespace
