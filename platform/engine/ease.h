// Easing curves: map normalised time [0, 1] to progress. Every curve gives exactly 0 at 0 and
// exactly 1 at 1; Back and Elastic overshoot in between.
#pragma once

namespace engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// The curve of tweens that name none. Sequences are the exception: they default to Linear so
// that the times of what they hold stay where they were put.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Progress at time t; t is clamped to [0, 1].
float EaseValue(Ease ease, float t);

}  // namespace engine
