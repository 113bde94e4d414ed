// The script's seed command: a play recorded under the level tests' seeds wins again when a
// script sets those seeds itself, as a chained run of every level does between levels.
#include <filesystem>

#include "game/levels/LevelCommon.h"
#include "platform/engine/tween.h"
#include "tests/levels/level_fixture.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;

namespace {

class SeedCommand : public level_test::LevelGame {};

TEST_F(SeedCommand, ReseedsTheDrawsSoASeededPlayWinsAgain) {
    // Drawn from elsewhere first, as the levels before it in a chain would leave them.
    LevelRandom::Seed(7);
    engine::tween::SetSeed(7);
    ASSERT_EQ(Run("seed 1023 2023\n", "seed"), runner::kScriptPassed) << errors;
    OpenLevel(23);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Run(test_support::ReadFile(fs::path(LEVEL_PLAYS_DIR) / "Mission23.win.txt"),
                  "Mission23.win.txt"),
              runner::kScriptPassed)
        << errors;
    ASSERT_TRUE(StepUntil([&] { return Shown(WindowName::Window_Result); }, 20));
    EXPECT_TRUE(Result()->m_SuccessGo && Result()->m_SuccessGo->activeSelf());
}

TEST_F(SeedCommand, NeedsBothSeeds) {
    EXPECT_EQ(Run("seed 1023\n", "seed"), runner::kScriptMalformed);
}

}  // namespace
