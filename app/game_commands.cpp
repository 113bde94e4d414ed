#include "game_commands.h"

namespace game {

// Game commands of the input script are added here.
void RegisterGameCommands(runner::CommandTable& /*table*/) {}

}  // namespace game
