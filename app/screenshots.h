// Pictures of the screen each time a window or a level opens, for looking over a run's
// screens afterwards (--screenshot-dir DIR).
#pragma once

#include "platform/engine/engine.h"

namespace game {

class Screenshots {
  public:
    static constexpr const char* kUsage =
        "  --screenshot-dir DIR  write NNNN-<window or level>.png there as each one opens\n";

    // Takes "--screenshot-dir DIR" out of the arguments, so the rest read as before. False
    // (after printing why) when the folder is missing.
    static bool TakeOption(int* argc, char** argv);
    // With a folder given: watches the game from its first scene on. Before Boot.
    static void Install(engine::Engine& engine);
};

}  // namespace game
