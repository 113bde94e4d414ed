// The game in a desktop window: the window's mouse and keys as input, the mixer for sound,
// the device's dialogs over the frame, each frame drawn and shown, paced to the target rate.
#pragma once

#include <functional>

#include "platform/desktop/window.h"
#include "platform/engine/engine.h"

namespace game {

struct WindowRun {
    long frames = -1;   // stop after this many frames; negative: until the window closes
    bool paced = true;  // false: frames of 1/60 s one after another, for tests
    // Called with each frame drawn, before its overlay and before it shows; false ends the run.
    std::function<bool(engine::Engine&, desktop::Window&)> drawn;
};

// Opens the window, then boots and runs the game in it until the window closes or the game
// quits. False, before booting, when no window can open (no display): the caller runs
// headless.
bool RunInWindow(engine::Engine& engine, const std::function<void()>& boot, const WindowRun& run);

}  // namespace game
