#include "core/shared_random.h"

#include <mutex>
#include <random>

#include "platform/crypto/crypto.h"

namespace Korvane::Core {
namespace {

struct Shared {
    std::mutex mutex;
    std::mt19937_64 engine;
    Shared() {
        std::seed_seq seq = [] {
            auto bytes = crypto::RandomBytes(32);
            std::vector<std::uint32_t> words;
            if (bytes && bytes->size() == 32) {
                for (std::size_t i = 0; i < 32; i += 4)
                    words.push_back(std::uint32_t{(*bytes)[i]} |
                                    std::uint32_t{(*bytes)[i + 1]} << 8 |
                                    std::uint32_t{(*bytes)[i + 2]} << 16 |
                                    std::uint32_t{(*bytes)[i + 3]} << 24);
            } else {
                std::random_device device;
                for (int i = 0; i < 8; ++i)
                    words.push_back(device());
            }
            return std::seed_seq(words.begin(), words.end());
        }();
        engine.seed(seq);
    }
};

Shared& shared() {
    static Shared s;
    return s;
}

}  // namespace

std::int64_t SharedRandomInt(std::int64_t a, std::int64_t b) {
    if (a > b) std::swap(a, b);
    std::uniform_int_distribution<std::int64_t> dist(a, b);
    std::lock_guard lock(shared().mutex);
    return dist(shared().engine);
}

double SharedRandomUnit() {
    std::uniform_real_distribution<double> dist(0.0, 1.0);
    std::lock_guard lock(shared().mutex);
    return dist(shared().engine);
}

}  // namespace Korvane::Core
