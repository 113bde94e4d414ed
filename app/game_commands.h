// The game's own commands of the input script, added to the runner's table.
#pragma once

#include "platform/runner/script.h"

namespace game {

void RegisterGameCommands(runner::CommandTable& table);

}  // namespace game
