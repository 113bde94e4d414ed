// The game's start scene "Start": the bootstrap object carrying GameManager and the event
// system that takes the player's taps.
#pragma once

#include "engine.h"

namespace game {

inline constexpr const char* kStartScene = "Start";

// Registers the game's types and the start scene with the engine.
void RegisterStartScene(engine::Engine& engine);

}  // namespace game
