// The key-value store: string keys and values with typed helpers, kept in one file per key,
// in the engine's stored settings, in the SQLite table, or in a fixed mix of these, as
// KvDataConfig::saveType says at each call. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "core/json_util.h"
#include "platform/engine/routine.h"

namespace K_SDK {

enum class KvDataSaveType : std::int32_t {
    Default = 1,
    StoredSettings = 2,
    Sql = 4,
    File = 8,
    NotSave = 100,
};

struct KvDataConfig {
    // Where values go; values outside the fixed table (7, 11, 13, 15, NotSave, ...) write
    // nothing and read the defaults.
    static inline KvDataSaveType saveType = KvDataSaveType::Default;
    // The folder of the per-key files.
    static inline std::string fileSavePath;
};

class KvData {
  public:
    static void SetString(const std::string& key, const std::string& value);
    static void SetInt(const std::string& key, int value);
    static void SetLong(const std::string& key, std::int64_t value);
    static void SetFloat(const std::string& key, float value);
    static void SetBool(const std::string& key, bool value);

    // The first place (in the table's order) that gives something other than the default.
    static std::string GetString(const std::string& key, const std::string& defaultValue = {});
    // A stored text that is no number gives 0, not the default.
    static int GetInt(const std::string& key, int defaultValue = 0);
    static std::int64_t GetLong(const std::string& key, std::int64_t defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0);
    static bool GetBool(const std::string& key, bool defaultValue = false);
    // The stored JSON read into a T; T{} when missing or not valid JSON for T.
    template <class T>
    static T GetString(const std::string& key) {
        const std::string text = GetString(key, std::string());
        if (text.empty()) return T{};
        return Korvane::Core::JsonUtil::FromJson<T>(text).value_or(T{});
    }

    // Whether the key is in the SQLite store, the stored settings or the file folder.
    static bool HasKey(const std::string& key);
    // Removes the key from all three places and logs where it was; false when it was nowhere,
    // or when saveType writes nowhere (nothing may change then).
    static bool DeleteKey(const std::string& key);

    // Starts SqlMgr::Init as a routine on the store's persistent host object.
    static engine::RoutineHandle Open();
    static void Close();
    // Runs the SQLite store's queued statements now instead of at the next frame, so that a
    // copy of the database file taken right after holds every value set so far. The file and
    // stored-settings places write at once and need nothing.
    static void Flush();

    // A key may name a file when it is not empty, ".", nor holds "..", "/", "\", NUL or a
    // control character.
    static bool IsFileSafeKey(const std::string& key);
};

// Shared text builders for statement texts; main thread only, no lock.
class StringUtil {
  public:
    // Cleared, and the same one every time.
    static std::string& GetShareStringBuilder();
    static std::string Concat(const std::string& s1, const std::string& s2, const std::string& s3);
    static std::string Concat(const std::string& s1, const std::string& s2, const std::string& s3,
                              const std::string& s4);
};

}  // namespace K_SDK
