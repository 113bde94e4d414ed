/*
 * Plays a parsed script against the engine and turns the outcome into an exit code. A file's text
 * goes to RunScriptText, which parses all of it before a ScriptRunner runs the setup steps, the
 * boot and then the other steps. Steps advance the game through Frame, which uses a fixed time
 * step and answers false once the game wants to quit.
 */
#include "platform/runner/script_runner.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

namespace runner {

// Tested on both sides of the step: the engine is not stepped after a quit request, and the frame
// that makes the request already answers false.
bool ScriptRunner::Frame() {
    if (engine_.quitRequested()) return false;
    engine_.Step(kFrameSeconds);
    return !engine_.quitRequested();
}

bool ScriptRunner::Frames(int count) {
    for (int i = 0; i < count; ++i)
        if (!Frame()) return false;
    return true;
}

void ScriptRunner::Tap(engine::Vector2 screen) {
    input().mouseHeld = true;
    input().mousePosition = screen;
    Frame();
    input().mouseHeld = false;
    Frame();
}

// Rounds to the nearest frame, because the division may fall just below a whole number and cutting
// it off would lose a frame.
int ScriptRunner::FramesFor(float seconds) {
    return seconds > 0 ? static_cast<int>(std::lround(seconds / kFrameSeconds)) : 0;
}

RunResult ScriptRunner::Run(const Script& script, const std::function<void()>& boot) {
    auto runStep = [&](const ScriptStep& step) -> RunResult {
        // A quit is noticed only when another step follows, so a script whose last step makes the
        // game quit still passes.
        if (engine_.quitRequested())
            return {kScriptFailed, step.line, "the game quit before this line"};
        if (CommandError error = step.run(*this)) return {kScriptFailed, step.line, *error};
        return {};
    };
    for (const ScriptStep& step : script.steps)
        if (step.setup)
            if (RunResult r = runStep(step); r.exitCode != kScriptPassed) return r;
    if (boot) boot();
    for (const ScriptStep& step : script.steps)
        if (!step.setup)
            if (RunResult r = runStep(step); r.exitCode != kScriptPassed) return r;
    return {};
}

int RunScriptText(std::string_view text, const std::string& name, ScriptWorld& world,
                  const std::function<void()>& boot, std::ostream& err,
                  const CommandTable& commands) {
    ParseResult parsed = ParseScript(text, name, commands);
    if (!parsed.ok()) {
        err << name << ":" << parsed.line << ": " << parsed.error << "\n";
        return kScriptMalformed;
    }
    ScriptRunner runner(engine::Engine::Get(), world);
    RunResult result = runner.Run(parsed.script, boot);
    if (result.exitCode != kScriptPassed)
        err << name << ":" << result.line << ": " << result.reason << "\n";
    return result.exitCode;
}

int RunScriptFile(const std::string& path, ScriptWorld& world, const std::function<void()>& boot,
                  std::ostream& err, const CommandTable& commands) {
    // A folder opens like a file here and then reads as nothing at all.
    std::error_code ec;
    // This overload reports trouble through ec instead of throwing; a path that can't be examined
    // goes on to the open below, which reports it.
    if (std::filesystem::is_directory(path, ec)) {
        err << path << ": can't read the script: it is a folder\n";
        return kScriptMalformed;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err << path << ": can't read the script\n";
        return kScriptMalformed;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file marks only `text` as failed, not `in`, and so runs as a script without steps.
    if (in.bad()) {
        err << path << ": can't read the script\n";
        return kScriptMalformed;
    }
    return RunScriptText(text.str(), path, world, boot, err, commands);
}

}  // namespace runner
