// The window, drawing and sound half of the game. The executable carries it as a module of
// its own, opened only when a window or a screenshot needs it, so that a headless run never
// loads the display's, the renderer's and the mixer's libraries.
#pragma once

#include <functional>
#include <string>

#include "platform/engine/engine.h"

namespace game {

struct WindowModule {
    // As RunInWindow (desktop_run.h), paced, for `frames` frames (negative: until closed).
    bool (*runInWindow)(engine::Engine& engine, const std::function<void()>& boot, long frames);
    // As render::Screenshot.
    bool (*screenshot)(engine::Engine& engine, const std::string& path);
    // A line added to the window's help (F1).
    void (*addHelpLine)(const std::string& line);
};

// The module's table (what the executable looks the module up by).
const WindowModule& WindowModuleTable();

}  // namespace game

// The module's one entry point, found by name once the module is open.
extern "C" const game::WindowModule* game_window_module();
