/*
 * Maps a bundle name and version hash to one path under the persistent data folder, and stores,
 * finds and removes copies there. Store, IsVersionCached and Remove take their path from PathFor,
 * whose empty result means the pair can't be cached, and test for that before touching the disk.
 * No index is kept: the file being there is the whole record.
 */
#include "platform/engine/bundle_cache.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/engine/application.h"
#include "platform/fs/atomic_file.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The name becomes both a folder and a file name in PathFor. A separator or ".." would lead the
// path out of its place in the cache, and a zero byte would end it early in system calls.
bool PlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

}  // namespace

Hash128 Hash128::Compute(std::string_view text) {
    // The 128-bit FNV prime is 2^88 + 0x13b; the product is formed on 64-bit halves.
    constexpr std::uint64_t kLowPrime = 0x13b;
    std::uint64_t high = 0x6c62272e07bb0142ull;
    std::uint64_t low = 0x62b821756295c58dull;
    for (unsigned char c : text) {
        low ^= c;
        const std::uint64_t part0 = (low & 0xffffffffull) * kLowPrime;
        const std::uint64_t part1 = (low >> 32) * kLowPrime;
        const std::uint64_t carry = (part1 + (part0 >> 32)) >> 32;
        // The prime's 2^88 term is 2^64 times 2^24, so it adds low << 24 to the high half and
        // nothing to the low one. This has to come before low is overwritten.
        high = high * kLowPrime + carry + (low << 24);
        low = low * kLowPrime;
    }
    return Hash128(high, low);
}

std::string Hash128::ToString() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(32, '0');
    for (int i = 0; i < 16; ++i) {
        out[static_cast<std::size_t>(15 - i)] = kDigits[(high_ >> (4 * i)) & 0xf];
        out[static_cast<std::size_t>(31 - i)] = kDigits[(low_ >> (4 * i)) & 0xf];
    }
    return out;
}

std::string BundleCache::Folder() {
    return (fs::path(Application::persistentDataPath()) / "BundleCache").string();
}

std::string BundleCache::PathFor(std::string_view name, const Hash128& hash) {
    if (!PlainFileName(name) || !hash.isValid()) return {};
    return (fs::path(Folder()) / name / hash.ToString() / name).string();
}

bool BundleCache::IsVersionCached(std::string_view name, const Hash128& hash) {
    const std::string path = PathFor(name, hash);
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

bool BundleCache::Store(std::string_view name, const Hash128& hash,
                        const std::vector<std::uint8_t>& bytes, std::string* error) {
    const std::string path = PathFor(name, hash);
    if (path.empty()) {
        *error = "\"" + std::string(name) + "\" is not a cacheable bundle name";
        return false;
    }
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::string why;
    const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!platform_fs::ReplaceFile(path, data, platform_fs::kSharedFile, why)) {
        *error = "can't write " + why;
        return false;
    }
    return true;
}

void BundleCache::Remove(std::string_view name, const Hash128& hash) {
    // Takes away the folder of this hash with the file in it; other versions of the same name
    // stay. A version that isn't there is no error.
    const std::string path = PathFor(name, hash);
    if (path.empty()) return;
    std::error_code ec;
    fs::remove_all(fs::path(path).parent_path(), ec);
}

}  // namespace engine
