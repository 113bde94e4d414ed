// Tweens and sequences over normalised time.
#pragma once

namespace engine {

class Tweens {
  public:
    void Tick(float scaledDelta, float unscaledDelta);
};

}  // namespace engine
