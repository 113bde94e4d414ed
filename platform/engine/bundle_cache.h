// The bundle cache: downloaded bundles kept across runs, one copy per name and version hash,
// so a download of a version already held needs no network.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A 128-bit hash naming one version of a cached download. The zero value is not valid.
class Hash128 {
  public:
    constexpr Hash128() = default;
    constexpr Hash128(std::uint64_t high, std::uint64_t low) : high_(high), low_(low) {}
    // FNV-1a over the text's bytes.
    static Hash128 Compute(std::string_view text);
    bool isValid() const { return high_ != 0 || low_ != 0; }
    // 32 lower-case hex digits, high half first.
    std::string ToString() const;
    bool operator==(const Hash128&) const = default;

  private:
    std::uint64_t high_ = 0;
    std::uint64_t low_ = 0;
};

// Copies live at Folder()/<name>/<hash>/<name>, so a cached copy loads under its own name.
class BundleCache {
  public:
    // "BundleCache" under the persistent data folder.
    static std::string Folder();
    // Empty when the name is no plain file name or the hash is not valid.
    static std::string PathFor(std::string_view name, const Hash128& hash);
    static bool IsVersionCached(std::string_view name, const Hash128& hash);
    // Written through a temporary file and a rename; false, with the reason, when it can't be.
    static bool Store(std::string_view name, const Hash128& hash,
                      const std::vector<std::uint8_t>& bytes, std::string* error);
    static void Remove(std::string_view name, const Hash128& hash);
};

}  // namespace engine
