/*
 * Holds settings in one map from key to a typed value and mirrors that map to a JSON file with one
 * section per type. Opening parses the whole file before taking over any of it; changes only touch
 * the map and raise dirty_, and saving rewrites the complete file and lowers the flag. An empty
 * path_ means memory only, in which case saving succeeds without writing. The static functions at
 * the end pass each call to the current engine's store.
 */
#include "platform/engine/prefs.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/fs/atomic_file.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr const char* kInts = "ints";
constexpr const char* kFloats = "floats";
constexpr const char* kStrings = "strings";

// Reads the file's values; false with the reason when it isn't a store file.
using Values = std::map<std::string, std::variant<int, float, std::string>, std::less<>>;

// Strict on purpose of all or nothing: the first unknown section, misplaced type or out-of-range
// number rejects the whole text. out may already hold earlier entries by then, so the caller must
// drop it on false.
bool ParseStore(const std::string& text, Values& out, std::string* error) {
    // The false turns off exceptions, so bad text comes back as a discarded value. An empty file
    // takes this path too.
    Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        *error = "not valid JSON";
        return false;
    }
    if (!root.is_object()) {
        *error = "not a JSON object";
        return false;
    }
    for (auto& [section, entries] : root.items()) {
        if (section != kInts && section != kFloats && section != kStrings) {
            *error = "unknown section '" + section + "'";
            return false;
        }
        if (!entries.is_object()) {
            *error = "section '" + section + "' is not an object";
            return false;
        }
        for (auto& [key, v] : entries.items()) {
            Values::mapped_type value;
            if (section == kInts && v.is_number_integer()) {
                // Unsigned values above the int64 range must be caught before the conversion,
                // which would wrap them: 18446744073709551611 would become -5 and pass the range
                // check below.
                const bool huge = v.is_number_unsigned() &&
                                  v.get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max();
                const std::int64_t i = huge ? 0 : v.get<std::int64_t>();
                if (huge || i < std::numeric_limits<int>::min() ||
                    i > std::numeric_limits<int>::max()) {
                    *error = "int '" + key + "' out of range";
                    return false;
                }
                value = static_cast<int>(i);
            } else if (section == kFloats && v.is_number()) {
                // Whole numbers are accepted here, so a hand-written 1 works. A saved float was
                // widened to double without loss, and narrowing it again gives the same float.
                value = static_cast<float>(v.get<double>());
            } else if (section == kStrings && v.is_string()) {
                value = v.get<std::string>();
            } else {
                *error = "value of '" + key + "' doesn't fit section '" + section + "'";
                return false;
            }
            // The sections share one map, so a key may have only one type. "volume" under both
            // ints and floats is refused, since neither value could be preferred.
            if (!out.emplace(key, std::move(value)).second) {
                *error = "key '" + key + "' appears twice";
                return false;
            }
        }
    }
    return true;
}

// "<name>.corrupt-<n>" with the first n not taken, so no earlier copy is overwritten.
fs::path AsideName(const fs::path& path) {
    for (int n = 1;; ++n) {
        fs::path candidate = path;
        candidate += ".corrupt-" + std::to_string(n);
        std::error_code ec;
        // A name counts as free only when the check itself succeeded; an error moves on to the
        // next number.
        if (!fs::exists(candidate, ec) && !ec) return candidate;
        // Bounds the search, so a folder where the check keeps failing can't hang Open.
        if (n > 10000) return candidate;
    }
}

}  // namespace

Prefs::~Prefs() {
    if (dirty_) Save();
}

bool Prefs::Open(const fs::path& path) {
    // Must come before path_ changes, or the old store's changes would go to the new file. Values
    // set while the store was only in memory aren't carried over: Save has nowhere to write them
    // and the next line clears them.
    if (dirty_) Save();
    values_.clear();
    dirty_ = false;
    // Forgets the old file's timing, so the first change to the new store is written at the next
    // SaveIfDue.
    lastSave_.reset();
    path_ = path;

    // A save cut off by a kill leaves its temporary file; the name without a suffix is the
    // one earlier builds used.
    std::error_code ec;
    fs::path legacyTemp = path;
    legacyTemp += ".tmp";
    // symlink_status doesn't follow links, so a link or a folder with this name is left alone and
    // only a plain file is removed.
    if (fs::is_regular_file(fs::symlink_status(legacyTemp, ec))) fs::remove(legacyTemp, ec);
    if (!fs::exists(path, ec)) return true;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    // Parsed apart from values_, so a file that fails halfway leaves the store empty rather than
    // partly filled.
    Values loaded;
    if (in.bad() || !in.is_open()) {
        error = "can't be read";
    } else if (ParseStore(text.str(), loaded, &error)) {
        values_ = std::move(loaded);
        return true;
    }
    fs::path aside = AsideName(path);
    fs::rename(path, aside, ec);
    if (ec) {
        // Saving would overwrite the only copy, so the store stays in memory.
        LogError("Stored settings file " + path.string() + " is unreadable (" + error +
                 ") and couldn't be moved aside (" + ec.message() +
                 "); starting empty, not saving");
        // With no path, Save and SaveIfDue write nothing from here on, and path() reads as empty.
        path_.clear();
        return false;
    }
    LogError("Stored settings file " + path.string() + " is unreadable (" + error + "); moved to " +
             aside.filename().string() + "; starting empty");
    return false;
}

// The stored type must match exactly, with no conversion: a key set with SetInt to 3 and read with
// GetFloat gives the default, not 3.0.
template <class T>
T Prefs::Get(std::string_view key, T defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const T* v = std::get_if<T>(&it->second);
    return v ? *v : defaultValue;
}

int Prefs::GetInt(std::string_view key, int defaultValue) const {
    return Get<int>(key, defaultValue);
}

float Prefs::GetFloat(std::string_view key, float defaultValue) const {
    return Get<float>(key, defaultValue);
}

std::string Prefs::GetString(std::string_view key, const std::string& defaultValue) const {
    return Get<std::string>(key, defaultValue);
}

// Setting an equal value leaves the store unchanged and not dirty, so code may set the same value
// every frame without causing writes. The comparison includes the type: replacing int 1 by float
// 1.0 counts as a change, and the key then reads only as a float.
void Prefs::Set(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), std::move(value));
    else if (it->second == value)
        return;
    else
        it->second = std::move(value);
    dirty_ = true;
}

void Prefs::SetInt(std::string_view key, int value) {
    Set(key, value);
}

void Prefs::SetFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        LogWarning("Stored settings: float '" + std::string(key) + "' must be finite; not set");
        return;
    }
    Set(key, value);
}

void Prefs::SetString(std::string_view key, std::string value) {
    Set(key, std::move(value));
}

bool Prefs::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void Prefs::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

void Prefs::DeleteAll() {
    // An already empty store stays as it is, so no needless write follows.
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

// Writes the complete map each time. The flag falls only after the file was replaced, so after a
// failure the changes stay pending for SaveIfDue, the next Save or the destructor.
bool Prefs::Save() {
    // Nothing can be written without a file, so the changes count as saved; otherwise dirty_ would
    // stay set for good.
    if (path_.empty()) {
        dirty_ = false;
        return true;
    }
    if (!dirty_) return true;
    // The three sections are written even when empty. Their names must match those ParseStore
    // accepts, or the next Open would move the file aside as unreadable.
    Json root = {{kInts, Json::object()}, {kFloats, Json::object()}, {kStrings, Json::object()}};
    for (auto& [key, value] : values_) {
        if (auto* i = std::get_if<int>(&value))
            root[kInts][key] = *i;
        else if (auto* f = std::get_if<float>(&value))
            root[kFloats][key] = *f;
        else
            root[kStrings][key] = std::get<std::string>(value);
    }
    std::string error;
    // Invalid UTF-8 in a key or string is replaced rather than making the write throw.
    if (!platform_fs::ReplaceFile(path_.string(),
                                  root.dump(1, ' ', false, Json::error_handler_t::replace) + "\n",
                                  platform_fs::kSharedFile, error)) {
        LogError("Stored settings couldn't be saved: " + error);
        return false;
    }
    dirty_ = false;
    return true;
}

void Prefs::SaveIfDue(double now) {
    if (!dirty_ || path_.empty()) return;
    // After a save at 10.0, a call at 10.4 waits and one at 11.0 saves. A clock that went back,
    // say to 9.0, saves at once instead of waiting until it catches up.
    if (lastSave_ && now - *lastSave_ < kSaveInterval && now >= *lastSave_) return;
    // Set before the attempt and whatever its result, so a disk that keeps failing is tried, and
    // logged, once per interval and not every frame. A direct Save doesn't move this time.
    lastSave_ = now;
    Save();
}

// ---- StoredSettings ----

int StoredSettings::GetInt(std::string_view key, int defaultValue) {
    // The engine is looked up on each call and no reference is kept, so a call reaches whichever
    // store Engine::Get() leads to at that moment.
    return Engine::Get().prefs().GetInt(key, defaultValue);
}
float StoredSettings::GetFloat(std::string_view key, float defaultValue) {
    return Engine::Get().prefs().GetFloat(key, defaultValue);
}
std::string StoredSettings::GetString(std::string_view key, const std::string& defaultValue) {
    return Engine::Get().prefs().GetString(key, defaultValue);
}
void StoredSettings::SetInt(std::string_view key, int value) {
    Engine::Get().prefs().SetInt(key, value);
}
void StoredSettings::SetFloat(std::string_view key, float value) {
    Engine::Get().prefs().SetFloat(key, value);
}
void StoredSettings::SetString(std::string_view key, std::string value) {
    Engine::Get().prefs().SetString(key, std::move(value));
}
bool StoredSettings::HasKey(std::string_view key) {
    return Engine::Get().prefs().HasKey(key);
}
void StoredSettings::DeleteKey(std::string_view key) {
    Engine::Get().prefs().DeleteKey(key);
}
void StoredSettings::DeleteAll() {
    Engine::Get().prefs().DeleteAll();
}
bool StoredSettings::Save() {
    return Engine::Get().prefs().Save();
}

}  // namespace engine
