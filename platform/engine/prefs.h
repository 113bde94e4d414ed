// Stored settings: integers, floats and strings by key, kept in memory or in one JSON file.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// The engine's settings store (Engine::Get().prefs()). In memory until Open binds it to a
// file; from then on Save (and the destructor, when something changed) writes that file, and
// the engine saves changes at the end of the frame they were made in (at most once a second),
// so a kill or a crash loses at most the last second.
class Prefs {
  public:
    Prefs() = default;
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // Saves pending changes to the old file, then reads the new one. A missing file is an
    // empty store; an unreadable one is logged, moved aside as "<name>.corrupt-<n>" and
    // the store starts empty (false).
    bool Open(const std::filesystem::path& path);
    const std::filesystem::path& path() const { return path_; }

    // A value of another type than asked reads as the default.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, const std::string& defaultValue = {}) const;
    void SetInt(std::string_view key, int value);
    // Non-finite values can't be stored in the file, so they are refused (logged).
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes a temporary file beside the store's file and renames it over the old one, so
    // a crash mid-write keeps the old file. True when written or nothing needed writing.
    bool Save();
    bool dirty() const { return dirty_; }

    // Saves pending changes unless the last save was less than kSaveInterval seconds before
    // now (real time); the engine calls it at the end of every frame. A failed save is
    // retried after the same interval.
    static constexpr double kSaveInterval = 1.0;
    void SaveIfDue(double now);

  private:
    using Value = std::variant<int, float, std::string>;
    template <class T>
    T Get(std::string_view key, T defaultValue) const;
    void Set(std::string_view key, Value value);

    std::map<std::string, Value, std::less<>> values_;
    std::filesystem::path path_;
    bool dirty_ = false;
    std::optional<double> lastSave_;
};

// The current engine's store, for code that reads settings without holding the engine.
struct StoredSettings {
    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, const std::string& defaultValue = {});
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static bool Save();
};

}  // namespace engine
