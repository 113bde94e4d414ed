#include "input.h"

namespace engine {

void Input::BeginFrame() {}

}  // namespace engine
