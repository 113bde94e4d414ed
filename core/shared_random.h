// Free-function forms over the process-wide generator (core/random.h), for code that
// shuffles ranges rather than vectors. Safe from any thread.
#pragma once

#include <cstdint>
#include <iterator>
#include <utility>

namespace Korvane::Core {

// Uniform in [minInclusive, maxInclusive]; the bounds may come in either order.
std::int64_t SharedRandomInt(std::int64_t minInclusive, std::int64_t maxInclusive);
// Uniform in [0, 1).
double SharedRandomUnit();

// Fisher-Yates over the shared generator.
template <class RandomIt>
void SharedShuffle(RandomIt first, RandomIt last) {
    const auto n = static_cast<std::int64_t>(std::distance(first, last));
    for (std::int64_t i = n - 1; i > 0; --i) {
        std::int64_t j = SharedRandomInt(0, i);
        using std::swap;
        swap(first[i], first[j]);
    }
}

}  // namespace Korvane::Core
