/*
 * Tests how script text becomes steps, and what a script that can't be parsed leaves behind. A
 * table of bad lines feeds two tests: one calls ParseScript directly, the other goes through
 * RunScriptText and checks that no pref, boot or frame happened. The remaining tests cover point
 * and address forms, quoting and comments, custom entries in a CommandTable, and script paths that
 * can't be read. Text is parsed as a whole first, and its steps run against an engine and a world
 * only if that succeeded.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/engine/engine.h"
#include "platform/runner/script.h"
#include "platform/runner/script_runner.h"
#include "platform/runner/script_world.h"

namespace runner {
namespace {

struct Malformed {
    const char* text;
    int line;
    const char* reason;  // a fragment of the message
};

// Two tests share these entries, and one of them puts two good lines in front. A new entry must
// therefore still fail at its own last position after a pref and a wait line.
const Malformed kMalformed[] = {
    {"frobnicate 1", 1, "unknown command 'frobnicate'"},
    {"wait 1\n\n# note\n  Wait 1", 4, "unknown command 'Wait'"},
    {"wait", 1, "wait: missing SECONDS"},
    {"wait soon", 1, "bad SECONDS 'soon'"},
    {"wait 1s", 1, "bad SECONDS '1s'"},
    {"wait -1", 1, "must not be negative"},
    {"wait inf", 1, "bad SECONDS 'inf'"},
    {"wait nan", 1, "bad SECONDS 'nan'"},
    {"wait -inf", 1, "bad SECONDS '-inf'"},
    {"wait 1e30", 1, "SECONDS must be at most 3600"},
    {"wait 3600.5", 1, "SECONDS must be at most 3600"},
    {"until active Menu inf", 1, "bad SECONDS 'inf'"},
    {"until active Menu 1e9", 1, "SECONDS must be at most 3600"},
    {"hold Piece nan", 1, "bad SECONDS 'nan'"},
    {"tapat 1 nan", 1, "bad Y 'nan'"},
    {"tilt infinity 0", 1, "bad X 'infinity'"},
    {"wait 1 2", 1, "too many arguments"},
    {"tapat 10", 1, "missing Y"},
    {"tapat 10 \"20\"", 1, "bad Y"},
    {"press x 1", 1, "bad X 'x'"},
    {"release now", 1, "too many arguments"},
    {"tap", 1, "missing HANDLER"},
    {"tap Btn_Start(x)", 1, "bad handler argument 'x'"},
    {"tap Btn_Start(2", 1, "bad handler 'Btn_Start(2'"},
    {"tap (2)", 1, "bad handler"},
    {"tap Btn_Start(2.5)", 1, "whole number"},
    {"tap \"Btn_Start\"", 1, "HANDLER must not be quoted"},
    {"drag Piece 5", 1, "missing Y"},
    {"drag Piece 5 5 0", 1, "FRAMES must be at least 1"},
    {"drag Piece 5 5 2.5", 1, "bad FRAMES"},
    {"touch", 1, "missing X"},
    {"touch 1 2 3", 1, "missing Y"},
    {"tilt 0.5", 1, "missing Y"},
    {"tilt 0 0 0 0", 1, "too many arguments"},
    {"key Banana", 1, "unknown key 'Banana'"},
    {"key", 1, "missing NAME"},
    {"expect", 1, "missing active, inactive, gui, nogui or pref"},
    {"expect active", 1, "missing NAME"},
    {"expect visible Menu", 1, "unknown expectation 'visible'"},
    {"expect pref Coins many", 1, "expected a whole number or a quoted text"},
    {"expect pref Coins", 1, "missing VALUE"},
    {"until active Menu", 1, "missing SECONDS"},
    {"until gone Menu 2", 1, "unknown condition 'gone'"},
    {"guipress", 1, "missing CAPTION or PATH"},
    {"guitype Name", 1, "missing TEXT"},
    {"guikey Delete", 1, "unknown GUI key 'Delete'"},
    {"expect gui", 1, "missing CAPTION"},
    {"until gui Console", 1, "missing SECONDS"},
    {"pref Name \"Ann", 1, "unterminated quote"},
    {"pref Name x\"y\"", 1, "quote inside a word"},
    {"pref Coins 1.5", 1, "expected a whole number or a quoted text"},
    {"wait 1\npref Coins 3", 2, "'pref' lines come before every other command"},
    {"\"wait\" 1", 1, "a line must start with a command"},
    {"tapat Board", 1, "tapat: missing X"},
    {"tapat Piece.m_Board 1", 1, "missing Y"},
    {"tapat .m_Board 1 2", 1, "bad address '.m_Board': expected TYPE or TYPE.FIELD"},
    {"tapat Piece. 1 2", 1, "bad address 'Piece.'"},
    {"tapat Piece.m_Board.x 1 2", 1, "bad address 'Piece.m_Board.x'"},
    {"tapat \"Board\" 1 2", 1, "ADDR must not be quoted"},
    {"tapat Board 1 2 3", 1, "too many arguments"},
    {"pressat 1 2", 1, "pressat: bad address '1'"},
    {"pressat Board 1", 1, "missing Y"},
    {"touchat Board", 1, "touchat: missing X"},
    {"touchat Board 1 2 3", 1, "missing Y"},
    {"touchat 1 2", 1, "bad address '1'"},
    {"dragto Piece", 1, "dragto: missing ADDR"},
    {"dragto Piece 10 20", 1, "bad address '10'"},
    {"dragto Piece Board 1", 1, "missing Y"},
    {"dragto Piece Board 1 2 0", 1, "FRAMES must be at least 1"},
    {"dragto Piece Board 1 2 3 4", 1, "too many arguments"},
    {"hold Piece", 1, "hold: missing SECONDS"},
    {"hold Piece -0.5", 1, "SECONDS must not be negative"},
    {"hold Piece 1 2", 1, "too many arguments"},
    {"tapempty 1 2", 1, "tapempty: too many arguments"},
    {"pressempty now", 1, "pressempty: too many arguments"},
};

// A point is told from an address by its first word: a number starts the screen form.
TEST(ScriptParseTest, PointOrAddressLinesParse) {
    // No engine exists here and neither Board nor Piece is registered, so parsing has to accept
    // addresses by their shape alone; looking up the type is left to the run. "wait 3600" and
    // "hold Piece 0" sit exactly on the allowed limits, and "wait 1e3" shows that exponents are
    // read.
    const char* lines[] = {
        "tapat 10 20",
        "tapat -3.5 4",
        "tapat Board 10 20",
        "tapat Piece.m_Board 0 -5",
        "pressat Board 1 2",
        "touchat Board 1 2 3 4",
        "dragto Piece Board 1 2",
        "dragto Piece Piece.m_Slot 1 2 3",
        "hold Piece 0",
        "hold Piece 2.5",
        "wait 3600",
        "wait 1e3",
        "tapempty",
        "pressempty",
    };
    for (const char* line : lines) {
        ParseResult r = ParseScript(line, "s.txt", CommandTable::Defaults());
        EXPECT_TRUE(r.ok()) << line << " -> " << r.error;
    }
}

TEST(ScriptParseTest, MalformedLinesNameTheirLine) {
    const CommandTable commands = CommandTable::Defaults();
    for (const Malformed& m : kMalformed) {
        ParseResult r = ParseScript(m.text, "s.txt", commands);
        EXPECT_FALSE(r.ok()) << m.text;
        EXPECT_EQ(r.line, m.line) << m.text;
        // A fragment is enough to match, so the wording around it can change without touching the
        // table.
        EXPECT_NE(r.error.find(m.reason), std::string::npos) << m.text << " -> " << r.error;
        // Steps parsed before the bad line must be dropped too: in "wait 1\npref Coins 3" the
        // first line is good, yet no step may remain.
        EXPECT_TRUE(r.script.steps.empty()) << m.text;
    }
}

// A malformed script runs nothing: not its good lines before the bad one, not the boot.
TEST(ScriptParseTest, MalformedScriptExitsTwoAndRunsNothing) {
    for (const Malformed& m : kMalformed) {
        // A fresh engine and world for each entry keep the checks for zero frames and an unset
        // pref from depending on earlier entries.
        engine::Engine engine;
        SceneScriptWorld world;
        bool booted = false;
        std::ostringstream err;
        std::string text = std::string("pref Early 1\nwait 1\n") + m.text;
        int code = RunScriptText(
            text, "s.txt", world, [&] { booted = true; }, err);
        EXPECT_EQ(code, kScriptMalformed) << m.text;
        // rfind with start position 0 can match only at the very beginning, so this checks that
        // the message starts with the file name and line.
        EXPECT_EQ(err.str().rfind("s.txt:" + std::to_string(m.line + 2) + ": ", 0), 0u)
            << err.str();
        EXPECT_FALSE(booted);
        EXPECT_EQ(engine.time().frameCount, 0);
        // Pref lines run even before the boot, so this catches a runner that applies them before
        // the whole text has been parsed.
        EXPECT_FALSE(world.GetPref("Early").has_value());
    }
}

TEST(ScriptParseTest, CommentsQuotesAndBlankLines) {
    const char* text =
        "# a replay\n"
        "\n"
        "pref \"Player Name\" \"Ann # not a comment\"   # a comment\n"
        "pref Motto \"say \\\"hi\\\" \\\\ bye\"\n"
        "pref Coins -3#tight comment\n"
        "   \t\n"
        "wait 0.5 # half a second\r\n"
        "expect active \"Main Menu\"\n";
    ParseResult r = ParseScript(text, "s.txt", CommandTable::Defaults());
    ASSERT_TRUE(r.ok()) << r.line << ": " << r.error;
    std::vector<int> lines;
    for (const ScriptStep& s : r.script.steps)
        lines.push_back(s.line);
    EXPECT_EQ(lines, (std::vector<int>{3, 4, 5, 7, 8}));

    engine::Engine engine;
    SceneScriptWorld world;
    ScriptRunner runner(engine, world);
    RunResult result = runner.Run(r.script);
    EXPECT_EQ(result.exitCode, kScriptFailed);  // no "Main Menu" in an empty scene
    EXPECT_EQ(result.line, 8);
    EXPECT_EQ(result.reason, "Main Menu is not active");
    EXPECT_EQ(world.GetPref("Player Name"), PrefValue("Ann # not a comment"));
    EXPECT_EQ(world.GetPref("Motto"), PrefValue("say \"hi\" \\ bye"));
    EXPECT_EQ(world.GetPref("Coins"), PrefValue(-3));
    // 0.5 s at 60 frames a second is 30 frames; the failing expect adds none.
    EXPECT_EQ(engine.time().frameCount, 30);
}

TEST(ScriptParseTest, LaterCodeAddsAndReplacesCommands) {
    // Add changes this table only. A table from Defaults() made afterwards still doesn't know
    // screenshot, as the second parse check below shows.
    CommandTable commands = CommandTable::Defaults();
    std::vector<std::string> shots;
    // The outer lambda runs while parsing and reads the arguments; the Executor it returns runs
    // later, when the step's turn comes. The file name is captured by value because the local is
    // gone by then, while shots is captured by reference and must outlive the run.
    commands.Add({"screenshot", false, [&shots](ArgReader& a) -> Executor {
                      std::string file = a.Name("FILE");
                      return [&shots, file](ScriptRunner& r) -> CommandError {
                          // A CommandError with text fails the script at this line, and the empty
                          // one returned below means success.
                          if (file == "bad.png") return "can't write " + file;
                          shots.push_back(file + "@" +
                                          std::to_string(r.engine().time().frameCount));
                          return {};
                      };
                  }});
    // A replaced built-in: wait now counts frames.
    commands.Add({"wait", false, [](ArgReader& a) -> Executor {
                      int frames = a.Int("FRAMES");
                      return [frames](ScriptRunner& r) -> CommandError {
                          r.Frames(frames);
                          return {};
                      };
                  }});
    EXPECT_FALSE(ParseScript("screenshot", "s", commands).ok());
    EXPECT_FALSE(ParseScript("screenshot \"a.png\"", "s", CommandTable::Defaults()).ok());

    engine::Engine engine;
    SceneScriptWorld world;
    std::ostringstream err;
    EXPECT_EQ(RunScriptText("wait 3\nscreenshot \"a.png\"\nscreenshot bad.png\nwait 5", "s", world,
                            {}, err, commands),
              kScriptFailed);
    EXPECT_EQ(shots, (std::vector<std::string>{"a.png@3"}));
    EXPECT_EQ(err.str(), "s:3: can't write bad.png\n");
    EXPECT_EQ(engine.time().frameCount, 3);
}

TEST(ScriptParseTest, UnreadableFileIsMalformed) {
    engine::Engine engine;
    SceneScriptWorld world;
    std::ostringstream err;
    // A file that can't be read gives the same exit code as bad text, so callers see one code for
    // every script that could not start.
    EXPECT_EQ(RunScriptFile("/nonexistent/replay.txt", world, {}, err), kScriptMalformed);
    EXPECT_NE(err.str().find("/nonexistent/replay.txt"), std::string::npos);
}

TEST(ScriptParseTest, FolderGivenAsScriptIsMalformedAndBootsNothing) {
    engine::Engine engine;
    SceneScriptWorld world;
    std::ostringstream err;
    // On some systems a folder can be opened like a file and fails only on reading, or reads as
    // empty text. The checks below make sure that it is not taken for an empty script that passes
    // and boots the game.
    const std::string folder = ::testing::TempDir();
    bool booted = false;
    EXPECT_EQ(RunScriptFile(
                  folder, world, [&] { booted = true; }, err),
              kScriptMalformed);
    EXPECT_FALSE(booted);
    EXPECT_NE(err.str().find("it is a folder"), std::string::npos) << err.str();
    EXPECT_EQ(engine.time().frameCount, 0);
}

}  // namespace
}  // namespace runner
