// Every level played through the real game: the packed content, the start scene and the
// services, with the player's input fed through the input script's commands. Each play is a
// script in plays/, named MissionN.win[-what].txt or MissionN.lose[-what].txt; the script
// starts once level N is open and its loading card is gone, and may end before the level
// does (the test waits for the ending).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/levels/LevelCommon.h"
#include "game/shell/GameDataManager.h"
#include "game/shell/LanguageManager.h"
#include "platform/engine/prefs.h"
#include "platform/engine/tween.h"
#include "tests/levels/level_fixture.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;

namespace {

struct Play {
    int level = 0;
    bool win = false;
    fs::path file;
};

void PrintTo(const Play& play, std::ostream* os) {
    *os << play.file.filename().string();
}

std::vector<Play> Plays() {
    std::vector<Play> plays;
    const std::regex name(R"(Mission([0-9]+)\.(win|lose)(-[A-Za-z0-9_-]+)?\.txt)");
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(LEVEL_PLAYS_DIR, ec)) {
        std::smatch m;
        const std::string file = entry.path().filename().string();
        if (!std::regex_match(file, m, name)) continue;
        plays.push_back({std::stoi(m[1]), m[2] == "win", entry.path()});
    }
    std::sort(plays.begin(), plays.end(), [](const Play& a, const Play& b) {
        return std::tie(a.level, a.file) < std::tie(b.level, b.file);
    });
    return plays;
}

using test_support::ReadFile;

class LevelPlay : public level_test::LevelGame, public ::testing::WithParamInterface<Play> {};

TEST_P(LevelPlay, EndsAsScripted) {
    const Play& play = GetParam();
    ASSERT_GE(play.level, 1);
    ASSERT_LE(play.level, 40);
    // The levels that draw at random play the same way every run.
    LevelRandom::Seed(static_cast<std::uint32_t>(1000 + play.level));
    engine::tween::SetSeed(static_cast<std::uint32_t>(2000 + play.level));

    OpenLevel(play.level);
    if (HasFatalFailure()) return;

    ASSERT_EQ(Run(ReadFile(play.file), play.file.filename().string()), runner::kScriptPassed)
        << errors;
    ASSERT_TRUE(StepUntil([&] { return Endings() > 0; }, 20))
        << "the level did not end within 20 s of the script's end";
    // One ending: nothing else opens in the seconds after the first.
    StepSeconds(4);
    EXPECT_EQ(Endings(), 1);

    const std::string next = "Mission" + std::to_string(play.level + 1);
    if (play.win) {
        EXPECT_EQ(watch->Opened(WindowName::Window_Dance), 0);
        ASSERT_TRUE(StepUntil([&] { return Shown(WindowName::Window_Result); }, 10))
            << "a win opened no result window";
        ASSERT_TRUE(Result()->m_SuccessGo);
        EXPECT_TRUE(Result()->m_SuccessGo->activeSelf());
        if (play.level < 40) {
            EXPECT_EQ(engine::StoredSettings::GetInt(next, 0), 1) << next;
        }
    } else {
        EXPECT_EQ(watch->Opened(WindowName::Window_WakeUp), 0);
        EXPECT_EQ(engine::StoredSettings::GetInt(next, 0), 0) << next << " unlocked by a loss";
        if (Shown(WindowName::Window_Dance)) {
            ASSERT_EQ(Run("tap Btn_BgClick\nwait 2\n", "after the dance"), runner::kScriptPassed)
                << errors;
        }
        ASSERT_TRUE(StepUntil([&] { return Shown(WindowName::Window_Result); }, 10))
            << "a loss led to no result window";
        ASSERT_TRUE(Result()->m_FailedGo);
        EXPECT_TRUE(Result()->m_FailedGo->activeSelf());
        EXPECT_EQ(engine::StoredSettings::GetInt(next, 0), 0) << next << " unlocked by a loss";
    }
    EXPECT_LE(watch->Opened(WindowName::Window_Result), 1);
}

std::string PlayName(const ::testing::TestParamInfo<Play>& info) {
    std::string name = info.param.file.stem().string();
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelPlay, ::testing::ValuesIn(Plays()), PlayName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LevelPlay);

// Every level the game ships has a winning play, and every play names a shipped level.
TEST(LevelPlays, CoverEveryShippedLevel) {
    std::vector<int> shipped;
    for (int n = 1; n <= 40; ++n)
        if (fs::exists(fs::path(LEVEL_SOURCE_CONTENT) / "prefabs" /
                       ("Mission" + std::to_string(n) + ".template.json")))
            shipped.push_back(n);
    std::map<int, int> wins;
    for (const Play& p : Plays()) {
        EXPECT_TRUE(std::count(shipped.begin(), shipped.end(), p.level))
            << p.file.filename() << " plays a level the game does not ship";
        if (p.win) ++wins[p.level];
    }
    for (int n : shipped)
        EXPECT_GT(wins[n], 0) << "Mission" << n << " has no winning play";
}

// The answer of a level leads through its winning play: it names, in every language, the
// steps that play takes and that a player would not find alone (a panel paged to, the piece
// of the scene that takes the tap, the order that beats a timer).
struct AnswerCase {
    int level;
    const char* step;
    const char* en;
    const char* cn;
    const char* jp;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << "level " << c.level << ": " << c.step;
}

class AnswerText : public level_test::LevelGame,
                   public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerText, NamesAStepOfTheWinningPlay) {
    const AnswerCase& c = GetParam();
    const TipsInfo* answer = LanguageManager::tipData.GetTipInfoByID(1001 + 2 * (c.level - 1));
    ASSERT_NE(answer, nullptr) << "the game loaded no answer for level " << c.level;
    EXPECT_NE(answer->TextEN.find(c.en), std::string::npos) << answer->TextEN;
    EXPECT_NE(answer->TextCN.find(c.cn), std::string::npos) << answer->TextCN;
    EXPECT_NE(answer->TextJP.find(c.jp), std::string::npos) << answer->TextJP;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerText,
    ::testing::Values(AnswerCase{10, "the revealed circle is not tapped",
                                 "blue circle: don't tap it", "蓝色圆圈：不要点它",
                                 "青い円が現れるだけ。それはタップしないこと"},
                      AnswerCase{10, "the man jumps", "tap the man who is ready to jump",
                                 "点击准备起跳的人", "跳ぶ準備をしている男をそのままタップ"},
                      AnswerCase{12, "the hall is paged to", "page to the next panel",
                                 "翻到下一个画面", "次の画面（廊下）へ移動"},
                      AnswerCase{12, "the door goes on the second spot", "second portal spot",
                                 "第二个传送点", "二つ目のワープ地点"},
                      AnswerCase{14, "two panels on to the window", "page on twice", "连翻两个画面",
                                 "二つ先の画面"},
                      AnswerCase{14, "the window", "tap the window", "点击窗户", "窓をタップ"},
                      AnswerCase{19, "the kite before the storm", "Take the kite first", "先拿风筝",
                                 "まず凧を取る"},
                      AnswerCase{24, "the ball's place after the ball",
                                 "tap the place where it lay", "点击它原来的位置",
                                 "ボールがあった場所をタップ"},
                      AnswerCase{34, "the cord draws the curtain", "tap the cord",
                                 "点击水箱旁边的拉绳", "ひもをタップ"}),
    [](const ::testing::TestParamInfo<AnswerCase>& p) {
        std::string name = "Level" + std::to_string(p.param.level) + "_" + p.param.step;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

}  // namespace
