#include "routine.h"

namespace engine {

void Routines::Tick(RoutinePhase) {}

}  // namespace engine
