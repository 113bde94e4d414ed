/*
 * Computes easing curves in closed form, without any state. EaseValue settles the two ends first,
 * then picks a formula by the curve's name; the bounce curves share OutBounce, and the others are
 * written out in place.
 */
#include "platform/engine/ease.h"

#include <cmath>

#include "platform/engine/math.h"

namespace engine {
namespace {

// Sets how far the Back curves overshoot. InBack stays below 0 until t = k / (k + 1), about 0.63;
// at t = 1 the factor (k + 1) - k is 1 for any k.
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;
// Sine factors: with 10 * t this one gives a swing every 0.3 of the time, and the next, with 20 *
// t, every 0.225.
constexpr float kElastic = 2 * kPi / 3;
constexpr float kElasticInOut = 2 * kPi / 4.5f;

// Four parabolas of the same steepness, each moved to its own middle and lowest point. As n is d
// squared, neighbours meet at 1: the second arc is 0.5 / d wide on each side, which adds 0.25 to
// 0.75.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

}  // namespace

float EaseValue(Ease ease, float t) {
    // The ends are pinned so a finished tween lands exactly on its end value.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // The time left. An Out curve is its In curve turned round, 1 - In(u), and an InOut curve uses
    // t up to the middle and u after it: InOutQuad gives 0.125 at 0.25 and 0.875 at 0.75.
    const float u = 1 - t;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return (1 - std::cos(kPi * t)) / 2;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - u * u;
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - 2 * u * u;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - u * u * u;
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - 4 * u * u * u;
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            return 1 - u * u * u * u;
        case Ease::InOutQuart:
            return t < 0.5f ? 8 * t * t * t * t : 1 - 8 * u * u * u * u;
        case Ease::InExpo:
            // At t = 0 this would be 2^-10, about 0.001; the test at the top is what makes it 0.
            return std::exp2(10 * t - 10);
        case Ease::OutExpo:
            return 1 - std::exp2(-10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::exp2(20 * t - 10) / 2 : (2 - std::exp2(10 - 20 * t)) / 2;
        case Ease::InBack:
            return t * t * ((kBack + 1) * t - kBack);
        case Ease::OutBack:
            return 1 - u * u * ((kBack + 1) * u - kBack);
        case Ease::InOutBack: {
            const float s = 2 * t;
            if (t < 0.5f) return s * s * ((kBackInOut + 1) * s - kBackInOut) / 2;
            const float r = 2 * u;
            return 1 - r * r * ((kBackInOut + 1) * r - kBackInOut) / 2;
        }
        case Ease::InElastic:
            return -std::exp2(10 * t - 10) * std::sin((10 * t - 10.75f) * kElastic);
        case Ease::OutElastic:
            return std::exp2(-10 * t) * std::sin((10 * t - 0.75f) * kElastic) + 1;
        case Ease::InOutElastic: {
            const float s = std::sin((20 * t - 11.125f) * kElasticInOut);
            return t < 0.5f ? -std::exp2(20 * t - 10) * s / 2 : std::exp2(10 - 20 * t) * s / 2 + 1;
        }
        case Ease::InBounce:
            return 1 - OutBounce(u);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    // Reached only by a value that is none of the enumerators, which is then treated as Linear.
    return t;
}

}  // namespace engine
