// Event systems: pointer events from the input to the top-most UI element under the pointer.
#pragma once

namespace engine {

class EventSystemHub {
  public:
    // Sends this frame's pointer events through the current event system.
    void Process();
};

}  // namespace engine
