// The process-wide random generator of the service layer: seeded once from the operating
// system's secure random source, so ids made in the same clock tick differ and cannot be
// guessed from the time. Any thread may draw from it.
#pragma once

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace Korvane::Core {

class SharedRandom {
  public:
    using result_type = std::uint64_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }
    // One draw; usable wherever the standard library takes a generator.
    result_type operator()() const { return Next(); }

    static result_type Next();
    // A uniform integer from lo to hi, both ends included (the ends may come in either order).
    static std::int64_t Range(std::int64_t lo, std::int64_t hi);

    // Fisher-Yates: every order equally likely.
    template <class T>
    static void Shuffle(std::vector<T>& items) {
        for (std::size_t i = items.size(); i > 1; --i) {
            const auto j = static_cast<std::size_t>(Range(0, static_cast<std::int64_t>(i - 1)));
            using std::swap;
            swap(items[i - 1], items[j]);
        }
    }
};

}  // namespace Korvane::Core
