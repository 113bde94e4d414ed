// Runs an input script against the engine: it owns the frame stepping (frames of 1/60 s)
// and feeds the pointer, touches, keys and tilt through the engine's manual input source.
//
//   runner::SceneScriptWorld world;
//   int status = runner::RunScriptFile("replay.txt", world, [&] { engine.Boot("Start"); },
//                                      std::cerr);
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "platform/engine/math.h"
#include "platform/runner/script.h"
#include "platform/runner/script_world.h"

namespace runner {

// Exit codes.
inline constexpr int kScriptPassed = 0;
inline constexpr int kScriptFailed = 1;     // an expectation failed or a command found no target
inline constexpr int kScriptMalformed = 2;  // nothing ran

inline constexpr float kFrameSeconds = 1.0f / 60.0f;

struct RunResult {
    int exitCode = kScriptPassed;
    int line = 0;
    std::string reason;
};

class ScriptRunner {
  public:
    ScriptRunner(engine::Engine& engine, ScriptWorld& world) : engine_(engine), world_(world) {}

    // The setup lines, then boot (which loads the first scene), then the rest in order.
    RunResult Run(const Script& script, const std::function<void()>& boot = {});

    // For commands.
    engine::Engine& engine() { return engine_; }
    ScriptWorld& world() { return world_; }
    // What the next frame reads; it holds until changed.
    engine::InputSnapshot& input() { return engine_.input().manual().state; }
    // Steps one frame; false once the game asked to quit.
    bool Frame();
    bool Frames(int count);
    // Press this frame, release the next.
    void Tap(engine::Vector2 screen);
    // Whole frames for that much frame time.
    static int FramesFor(float seconds);

  private:
    engine::Engine& engine_;
    ScriptWorld& world_;
};

// Parses the whole script, then runs it; a failure is printed to err as "name:line: reason".
// Answers the exit code.
int RunScriptText(std::string_view text, const std::string& name, ScriptWorld& world,
                  const std::function<void()>& boot, std::ostream& err,
                  const CommandTable& commands = CommandTable::Defaults());
// The same for a file; an unreadable file is malformed.
int RunScriptFile(const std::string& path, ScriptWorld& world, const std::function<void()>& boot,
                  std::ostream& err, const CommandTable& commands = CommandTable::Defaults());

}  // namespace runner
