#include "core/shared_random.h"

#include "core/random.h"

namespace Korvane::Core {

std::int64_t SharedRandomInt(std::int64_t a, std::int64_t b) {
    return SharedRandom::Range(a, b);
}

double SharedRandomUnit() {
    // The top 53 bits make every double in [0, 1) on an even grid.
    return static_cast<double>(SharedRandom::Next() >> 11) * 0x1.0p-53;
}

}  // namespace Korvane::Core
