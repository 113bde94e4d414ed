// The game's start scene "Start": the bootstrap object carrying GameManager and the event
// system that takes the player's taps.
#pragma once

#include "platform/engine/engine.h"

namespace game {

inline constexpr const char* kStartScene = "Start";

// Makes the shell's and the levels' component classes known to the type registry.
void RegisterGameTypes();
// Registers the game's types and the start scene with the engine.
void RegisterStartScene(engine::Engine& engine);
// Fills the hooks through which the core and the service facade reach the Java side, the
// user record and advertising, and adds their start-up hooks. Once per process.
void InstallServices();

}  // namespace game
