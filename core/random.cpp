/*
 * Draws all numbers from one 64-bit Mersenne Twister, built and seeded on the first draw and then
 * shared under its mutex. Next returns the raw output, while Range maps it evenly onto an
 * interval.
 */
#include "core/random.h"

#include <chrono>
#include <mutex>
#include <random>

#include "platform/crypto/crypto.h"
#include "platform/engine/log.h"

namespace Korvane::Core {
namespace {

struct Generator {
    std::mutex mutex;
    std::mt19937_64 engine;

    Generator() {
        std::vector<std::uint32_t> words(8);
        if (auto bytes = crypto::RandomBytes(words.size() * sizeof(std::uint32_t))) {
            // Packs four bytes into each word, first byte highest: 1, 2, 3, 4 become 0x01020304.
            for (std::size_t i = 0; i < words.size(); ++i)
                for (std::size_t b = 0; b < 4; ++b)
                    words[i] = (words[i] << 8) | (*bytes)[i * 4 + b];
        } else {
            // Still unpredictable enough for ids, and never the bare clock.
            engine::LogWarning("SharedRandom: the secure random source failed; seeding otherwise");
            std::random_device device;
            for (auto& w : words)
                w = device();
            words[0] ^= static_cast<std::uint32_t>(
                std::chrono::steady_clock::now().time_since_epoch().count());
        }
        // Spreads the eight words over the engine's much larger state.
        std::seed_seq seed(words.begin(), words.end());
        engine.seed(seed);
    }
};

Generator& generator() {
    static Generator instance;
    return instance;
}

}  // namespace

SharedRandom::result_type SharedRandom::Next() {
    Generator& g = generator();
    std::lock_guard lock(g.mutex);
    return g.engine();
}

std::int64_t SharedRandom::Range(std::int64_t lo, std::int64_t hi) {
    // The distribution requires lo <= hi, so Range(5, 2) draws from 2 to 5.
    if (lo > hi) std::swap(lo, hi);
    std::uniform_int_distribution<std::int64_t> pick(lo, hi);
    Generator& g = generator();
    // Held for the whole pick, which may draw more than once.
    std::lock_guard lock(g.mutex);
    return pick(g.engine);
}

}  // namespace Korvane::Core
