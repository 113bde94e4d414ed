// Touches, the mouse, keys and the accelerometer, as fed by an input source.
#pragma once

namespace engine {

class Input {
  public:
    // Polls the input source for this frame.
    void BeginFrame();
};

}  // namespace engine
