// The log console: what it keeps of the log hub's lines and how it shows them.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "devtools/LogToScreen.h"
#include "platform/engine/log.h"
#include "platform/engine/scene_object.h"
#include "tests/support/engine_fixture.h"

namespace devtools_test {
namespace {

using Korvane::Develope::LogToScreen;

// Gives each test a fresh console on its own scene object. Tests log lines, step a frame so the
// console takes them in, then look at it.
class ConsoleTest : public test_support::EngineTest {
  protected:
    ConsoleTest() {
        console = engine::SceneObject::Create("Console")->AddComponent<LogToScreen>();
        Steps(1);
    }
    // Reads the lines as they would be displayed, after collapsing and formatting; logs() gives
    // the kept entries instead.
    std::vector<std::string> ShownTexts() const {
        std::vector<std::string> out;
        for (const auto& s : console->ShownLines())
            out.push_back(s.text);
        return out;
    }
    LogToScreen* console = nullptr;
};

// The warning comes first on the same hidden console, so the opening can only be due to the error.
TEST_F(ConsoleTest, AWarningLeavesAHiddenConsoleHiddenTheNextErrorOpensIt) {
    console->set_windowShown(false);
    engine::LogWarning("careful");
    Steps(1);
    EXPECT_FALSE(console->windowShown());
    engine::LogError("broken");
    Steps(1);
    EXPECT_TRUE(console->windowShown());
}

TEST_F(ConsoleTest, AnExceptionOpensAHiddenConsoleToo) {
    console->set_windowShown(false);
    engine::LogException("thrown", "in a test");
    Steps(1);
    EXPECT_TRUE(console->windowShown());
}

TEST_F(ConsoleTest, CollapseHidesOnlyRepeatsInARow) {
    for (const char* line : {"a", "a", "a", "b", "a"})
        engine::LogInfo(line);
    Steps(1);
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"a", "a", "a", "b", "a"}));
    // No frame is stepped after this: collapsing is applied when the lines are asked for, and the
    // kept list stays whole. The last "a" survives because "b" stands between it and the others.
    console->collapse = true;
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"a", "b", "a"}));
}

TEST_F(ConsoleTest, AnErrorShowsItsTraceAnExceptionOnlyItsMessage) {
    // Written to the hub directly so that the trace text is fixed and can be compared.
    engine::LogHub::Write(engine::LogType::Error, "bad", "at frame 1");
    engine::LogHub::Write(engine::LogType::Exception, "thrown", "at frame 2");
    engine::LogHub::Write(engine::LogType::Warning, "careful", "at frame 3");
    Steps(1);
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"bad\nat frame 1", "thrown", "careful"}));
}

TEST_F(ConsoleTest, EachKindHasItsColour) {
    engine::LogInfo("log");
    engine::LogWarning("warning");
    engine::LogError("error");
    Steps(1);
    const auto shown = console->ShownLines();
    // Asserted, since the indexing below needs three lines.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].color, engine::Color::White());
    EXPECT_EQ(shown[1].color, (engine::Color{1, 0.92156863f, 0.015686275f, 1}));
    EXPECT_EQ(shown[2].color, (engine::Color{1, 0, 0, 1}));
}

TEST_F(ConsoleTest, LinesFromAnotherThreadArriveWithTheNextFrame) {
    std::thread worker([] {
        for (int i = 0; i < 500; ++i)
            engine::LogInfo("worker " + std::to_string(i));
    });
    // After the join all 500 lines have been logged, so their absence below shows that they are
    // waiting, not that they are late.
    worker.join();
    // Not before the main thread drains them.
    for (const auto& l : console->logs())
        EXPECT_EQ(l.message.rfind("worker", 0), std::string::npos);
    Steps(1);
    ASSERT_EQ(console->logs().size(), 500u);
    EXPECT_EQ(console->logs().back().message, "worker 499");
}

TEST_F(ConsoleTest, TheListKeepsTheNewestLinesAndCountsTheDropped) {
    const std::size_t total = LogToScreen::kMaxLogs + 250;
    for (std::size_t i = 0; i < total; ++i)
        engine::LogInfo("line " + std::to_string(i));
    Steps(1);
    EXPECT_EQ(console->logs().size(), LogToScreen::kMaxLogs);
    EXPECT_EQ(console->droppedCount(), 250u);
    EXPECT_EQ(console->logs().front().message, "line 250");
    EXPECT_EQ(console->logs().back().message, "line " + std::to_string(total - 1));
}

}  // namespace
}  // namespace devtools_test
