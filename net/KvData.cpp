/*
 * Keeps text values under string keys in up to three places: files in a folder, the engine's
 * stored settings and SQLite. KvDataConfig::saveType is looked up on every read and write, so
 * changing it redirects later calls but moves no existing data. The typed setters and getters
 * convert to and from text and pass through SetString and GetString, which hand each place to
 * Write or Read. HasKey and DeleteKey search all three places whatever the save type reads. The
 * SQLite part depends on Open, and Close clears it.
 */
#include "net/KvData.h"

#include <filesystem>
#include <initializer_list>
#include <system_error>
#include <vector>

#include "core/EventCenter.h"
#include "core/file_util.h"
#include "core/vexa_extensions.h"
#include "net/SQLiteAndroid.h"
#include "net/SqlMgr.h"
#include "net/kv_numbers.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"

namespace K_SDK {
namespace fs = std::filesystem;

namespace {

enum class Place { File, StoredSettings, Sql };

// Every place in writes receives the value; the places in reads are tried in order until one
// answers with something other than the default.
struct Route {
    std::vector<Place> writes;
    std::vector<Place> reads;
};

// The fixed table of save types; anything else goes nowhere.
Route RouteOf(KvDataSaveType type) {
    using P = Place;
    // Order matters for the reads: type 10 writes stored settings before the file but reads the
    // file first, so the file wins when both hold a value.
    switch (static_cast<int>(type)) {
        case 1:
        case 8:
        case 9:
            return {{P::File}, {P::File}};
        case 2:
            return {{P::StoredSettings}, {P::StoredSettings}};
        case 3:
            return {{P::File, P::StoredSettings}, {P::File, P::StoredSettings}};
        case 10:
            return {{P::StoredSettings, P::File}, {P::File, P::StoredSettings}};
        case 4:
            return {{P::Sql}, {P::Sql}};
        case 5:
        case 12:
            return {{P::File, P::Sql}, {P::File, P::Sql}};
        case 6:
            return {{P::Sql, P::StoredSettings}, {P::Sql, P::StoredSettings}};
        case 14:
            return {{P::File, P::Sql, P::StoredSettings}, {P::File, P::Sql, P::StoredSettings}};
        default:
            return {};
    }
}

// A key fit for a log line: control bytes as \xNN.
std::string Printable(const std::string& key) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps both table indexes within 0 to 15. A newline, 0x0A, gives digits 0
    // and A and is written as \x0A; bytes from 0x80 up pass unchanged, which keeps UTF-8 readable.
    for (unsigned char c : key) {
        if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The key's file, or none (with the reason logged) when there is no folder or the key cannot
// be a file name. Creates the folder when missing.
std::optional<fs::path> FileOf(const std::string& key) {
    if (KvDataConfig::fileSavePath.empty()) {
        engine::LogError("未配置存档路径");
        return std::nullopt;
    }
    if (!KvData::IsFileSafeKey(key)) {
        engine::LogWarning("KvData: key refused as a file name: \"" + Printable(key) + "\"");
        return std::nullopt;
    }
    const fs::path folder = KvDataConfig::fileSavePath;
    std::error_code ec;
    // The error code form does not throw on a file system error, and the result is ignored: if the
    // folder cannot be made, the later file access fails instead.
    fs::create_directories(folder, ec);
    return folder / key;
}

// Null while no engine is current; writes then skip this place and reads fall back to the default.
engine::Prefs* Prefs() {
    return engine::Engine::Current() ? &engine::Engine::Get().prefs() : nullptr;
}

void Write(Place place, const std::string& key, const std::string& value) {
    switch (place) {
        case Place::File: {
            auto path = FileOf(key);
            if (!path) return;
            std::string failure;
            // A failed write is announced only when it comes with a reason; the event goes out
            // before the log line.
            if (!Korvane::Core::FileUtil::WriteFileByPath(path->string(), value, failure) &&
                !failure.empty()) {
                Korvane::Core::EventCenter::SendEvent(
                    Korvane::Core::EventCenterName::OnUserDataSignError);
                engine::LogError(failure);
            }
            return;
        }
        case Place::StoredSettings:
            if (auto* prefs = Prefs()) prefs->SetString(key, value);
            return;
        case Place::Sql:
            SqlMgr::Instance()->SetString(key, value);
            return;
    }
}

std::string Read(Place place, const std::string& key, const std::string& defaultValue) {
    switch (place) {
        case Place::File: {
            // Reads go through FileOf too, so they also log a refused key and create the folder.
            auto path = FileOf(key);
            std::error_code ec;
            if (!path || !fs::is_regular_file(*path, ec)) return defaultValue;
            return Korvane::Core::FileUtil::ReadFileByPath(path->string());
        }
        case Place::StoredSettings: {
            auto* prefs = Prefs();
            return prefs ? prefs->GetString(key, defaultValue) : defaultValue;
        }
        case Place::Sql:
            return SqlMgr::Instance()->GetString(key, defaultValue);
    }
    return defaultValue;
}

// The key's file when it can exist, without the log lines of a refused key.
std::optional<fs::path> ExistingFileOf(const std::string& key) {
    if (KvDataConfig::fileSavePath.empty() || !KvData::IsFileSafeKey(key)) return std::nullopt;
    fs::path path = fs::path(KvDataConfig::fileSavePath) / key;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    return path;
}

}  // namespace

bool KvData::IsFileSafeKey(const std::string& key) {
    // Refuses ".." anywhere, so "a..b" fails as well as a path to the parent; "." alone would name
    // the folder itself.
    if (key.empty() || key == "." || key.find("..") != std::string::npos) return false;
    // With a signed char, UTF-8 bytes would be negative and fall under the 0x20 test; unsigned
    // lets such keys through.
    for (unsigned char c : key)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
    return true;
}

// Places are written one after another with no result passed back, so a refused file key does not
// keep the value from the other places.
void KvData::SetString(const std::string& key, const std::string& value) {
    for (Place place : RouteOf(KvDataConfig::saveType).writes)
        Write(place, key, value);
}

void KvData::SetInt(const std::string& key, int value) {
    SetString(key, std::to_string(value));
}
void KvData::SetLong(const std::string& key, std::int64_t value) {
    SetString(key, std::to_string(value));
}
// GetFloat formats its default with the same FloatText, so a stored number and an equal default
// give the same text in GetString's comparison.
void KvData::SetFloat(const std::string& key, float value) {
    SetString(key, kv_numbers::FloatText(value));
}
void KvData::SetBool(const std::string& key, bool value) {
    SetString(key, value ? "1" : "0");
}

std::string KvData::GetString(const std::string& key, const std::string& defaultValue) {
    for (Place place : RouteOf(KvDataConfig::saveType).reads) {
        std::string value = Read(place, key, defaultValue);
        // A value equal to the default counts as not found and the search moves on. With type 3
        // and default "0", a file holding "0" leads on to the stored settings, and a "5" there is
        // returned.
        if (value != defaultValue) return value;
    }
    return defaultValue;
}

// The default travels as text: with 7, a missing key makes GetString return "7", which is then
// converted back.
int KvData::GetInt(const std::string& key, int defaultValue) {
    return Korvane::Core::VexaExtensions::ToInt(GetString(key, std::to_string(defaultValue)), 0);
}
std::int64_t KvData::GetLong(const std::string& key, std::int64_t defaultValue) {
    return Korvane::Core::VexaExtensions::ToLong(GetString(key, std::to_string(defaultValue)), 0);
}
float KvData::GetFloat(const std::string& key, float defaultValue) {
    return Korvane::Core::VexaExtensions::ToFloat(
        GetString(key, kv_numbers::FloatText(defaultValue)), 0);
}
bool KvData::GetBool(const std::string& key, bool defaultValue) {
    // Only the exact text "1" is true; a stored "true" reads as false, even when the default is
    // true.
    return GetString(key, defaultValue ? "1" : "0") == "1";
}

// Can be true for a key that GetString does not reach, because the save type's reads play no part
// here.
bool KvData::HasKey(const std::string& key) {
    if (SqlMgr::Instance()->HasKey(key)) return true;
    if (auto* prefs = Prefs(); prefs && prefs->HasKey(key)) return true;
    return ExistingFileOf(key).has_value();
}

bool KvData::DeleteKey(const std::string& key) {
    // Stops before any store is touched, so under an unknown save type even data left by another
    // type stays.
    if (RouteOf(KvDataConfig::saveType).writes.empty()) {
        engine::LogWarning("KvData.DeleteKey \"" + Printable(key) +
                           "\": the save type writes nowhere; nothing deleted");
        return false;
    }
    std::string where;
    auto note = [&where](const char* place) {
        where += where.empty() ? place : std::string(", ") + place;
    };
    if (auto path = ExistingFileOf(key)) {
        std::error_code ec;
        // remove returns false with no error if the file vanished after the check above; then it
        // is neither noted nor logged as a failure.
        if (fs::remove(*path, ec))
            note("file");
        else if (ec)
            engine::LogWarning("KvData.DeleteKey " + path->string() + ": " + ec.message());
    }
    // Checked before deleting so that the log line names only the places that held the key.
    if (auto* prefs = Prefs(); prefs && prefs->HasKey(key)) {
        prefs->DeleteKey(key);
        note("stored settings");
    }
    auto sql = SqlMgr::Instance();
    if (sql->HasKey(key)) {
        sql->DeleteValue(key);
        note("SQLite");
    }
    // A closed SQLite store cannot be searched; the line says so rather than claim "nowhere".
    const std::string closed = sql->IsInit() ? "" : " (the SQLite store is not open)";
    if (where.empty()) {
        engine::LogInfo("KvData.DeleteKey \"" + Printable(key) + "\": not found" + closed);
        return false;
    }
    engine::LogInfo("KvData.DeleteKey \"" + Printable(key) + "\": deleted from " + where + closed);
    return true;
}

// Hands SqlMgr's Init to the engine as a routine and returns its handle, through which the caller
// can follow the opening.
engine::RoutineHandle KvData::Open() {
    return engine::StartRoutine(SQLiteAndroid::EnsureDrainTask(), SqlMgr::Instance()->Init(),
                                "SqlMgr.Init");
}

void KvData::Close() {
    SqlMgr::Instance()->Clear();
}

void KvData::Flush() {
    SQLiteAndroid::DrainQueue();
}

// One buffer serves all callers and is emptied on each call, so text from an earlier call must be
// copied out before the next one.
std::string& StringUtil::GetShareStringBuilder() {
    static std::string SharedStringBuilder;
    SharedStringBuilder.clear();
    return SharedStringBuilder;
}

std::string StringUtil::Concat(const std::string& s1, const std::string& s2,
                               const std::string& s3) {
    return Concat(s1, s2, s3, {});
}

std::string StringUtil::Concat(const std::string& s1, const std::string& s2, const std::string& s3,
                               const std::string& s4) {
    // Separate from the shared builder above, so text being gathered there survives a Concat. The
    // result is returned as a copy, which later calls leave alone.
    static std::string internalStringBuilder;
    internalStringBuilder.clear();
    internalStringBuilder.append(s1).append(s2).append(s3).append(s4);
    return internalStringBuilder;
}

}  // namespace K_SDK
