#include "ui/event_system.h"

namespace engine {

void EventSystemHub::Process() {}

}  // namespace engine
