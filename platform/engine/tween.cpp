#include "tween.h"

namespace engine {

void Tweens::Tick(float, float) {}

}  // namespace engine
