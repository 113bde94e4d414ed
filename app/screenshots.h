// Pictures of the screen each time a window or a level opens, for looking over a run's
// screens afterwards (--screenshot-dir DIR).
#pragma once

#include <string>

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

    // What draws the screen into a PNG file; false (logged) when it can't. The drawing
    // libraries are not part of a headless run, so whoever has them sets this: the executable
    // opens them for the first picture, a program linking the renderer sets it directly.
    using Taker = bool (*)(engine::Engine& engine, const std::string& path);
    static void SetTaker(Taker taker);
    // Through the taker; false (logged) without one.
    static bool Take(engine::Engine& engine, const std::string& path);
};

}  // namespace game
