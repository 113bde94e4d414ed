/*
 * Keeps typed values by key in dataHashTable and builds the SQL with which a backend stores them.
 * The getters read that cache alone and convert the stored kind to the one asked for. The setters,
 * LoadData and Close do nothing here and are left to a derived backend: SQLiteAndroid runs the
 * statements built here and passes the rows it reads back to CacheRow. GetDataPath settles where
 * the database file lies.
 */
#include "net/SQLiteBase.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "core/hooks.h"
#include "core/vexa_extensions.h"
#include "net/kv_numbers.h"
#include "platform/engine/log.h"
#include "platform/fs/files.h"

namespace K_SDK {
namespace fs = std::filesystem;

namespace {

// The value column of each kind, 1 to 4.
const char* ValueColumn(std::size_t kindIndex) {
    // The order must follow the alternatives of SqlValue: SQL_WriteRow passes value.index() here
    // and stores that index plus one as the kind, which CacheRow switches on.
    static constexpr const char* kColumns[] = {SQLiteBase::_VALUE_STRING, SQLiteBase::_VALUE_INT,
                                               SQLiteBase::_VALUE_LONG, SQLiteBase::_VALUE_FLOAT};
    return kColumns[kindIndex];
}

std::string ValueText(const SqlValue& value) {
    struct {
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(std::int32_t v) const { return std::to_string(v); }
        std::string operator()(std::int64_t v) const { return std::to_string(v); }
        std::string operator()(float v) const { return kv_numbers::FloatText(v); }
    } text;
    return std::visit(text, value);
}

template <class T>
std::optional<T> Convert(const SqlValue& value) {
    if (const auto* s = std::get_if<std::string>(&value)) return kv_numbers::Parse<T>(*s);
    if (const auto* f = std::get_if<float>(&value)) {
        if constexpr (std::is_same_v<T, float>) {
            return *f;
        } else {
            // Rounds to the nearest whole number, ties to even in the default rounding mode: 2.5
            // gives 2, 3.5 gives 4.
            const double rounded = std::nearbyint(static_cast<double>(*f));
            // The upper bound is written as -min because that is an exact power of two; the
            // largest int64, 2^63 - 1, would become 2^63 as a double and let an overflowing cast
            // through. For int32, 2147483648.0 is refused.
            if (!std::isfinite(rounded) ||
                rounded < static_cast<double>(std::numeric_limits<T>::min()) ||
                rounded >= -static_cast<double>(std::numeric_limits<T>::min()))
                return std::nullopt;
            return static_cast<T>(rounded);
        }
    }
    const std::int64_t n = std::holds_alternative<std::int32_t>(value)
                               ? std::get<std::int32_t>(value)
                               : std::get<std::int64_t>(value);
    if constexpr (std::is_same_v<T, float>) {
        // Above 2^24 neighbouring integers can share a float: 16777217 reads as 16777216.
        return static_cast<float>(n);
    } else {
        // A stored int64 of 3000000000 read as int32 gives nullopt, so the getter returns its
        // default instead of a truncated number.
        if (n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max())
            return std::nullopt;
        return static_cast<T>(n);
    }
}

}  // namespace

SQLiteBase::SQLiteBase()
    : COL_NAMES{_KEY, _VALUE_TYPE, _VALUE_INT, _VALUE_STRING, _VALUE_FLOAT, _VALUE_LONG},
      COL_TYPES{"TEXT", "INTEGER", "INTEGER", "TEXT", "REAL", "TEXT"} {}

void SQLiteBase::LoadData(std::function<void()>) {}
void SQLiteBase::Close() {}
void SQLiteBase::SetValue_String(const std::string&, const std::string&) {}
void SQLiteBase::SetValue_Int(const std::string&, std::int32_t) {}
void SQLiteBase::SetValue_Long(const std::string&, std::int64_t) {}
void SQLiteBase::SetValue_Float(const std::string&, float) {}

bool SQLiteBase::ContainsKey(const std::string& key) const {
    return dataHashTable.contains(key);
}

void SQLiteBase::DeleteValue(const std::string& key) {
    dataHashTable.erase(key);
}

// A stored number comes back as its text, not as the default: an int32 of 42 gives "42".
std::string SQLiteBase::GetValue_String(const std::string& key,
                                        const std::string& defaultValue) const {
    auto it = dataHashTable.find(key);
    return it == dataHashTable.end() ? defaultValue : ValueText(it->second);
}

std::int32_t SQLiteBase::GetValue_Int(const std::string& key, std::int32_t defaultValue) const {
    auto it = dataHashTable.find(key);
    if (it == dataHashTable.end()) return defaultValue;
    return Convert<std::int32_t>(it->second).value_or(defaultValue);
}

std::int64_t SQLiteBase::GetValue_Long(const std::string& key, std::int64_t defaultValue) const {
    auto it = dataHashTable.find(key);
    if (it == dataHashTable.end()) return defaultValue;
    return Convert<std::int64_t>(it->second).value_or(defaultValue);
}

float SQLiteBase::GetValue_Float(const std::string& key, float defaultValue) const {
    auto it = dataHashTable.find(key);
    if (it == dataHashTable.end()) return defaultValue;
    return Convert<float>(it->second).value_or(defaultValue);
}

std::string SQLiteBase::GetDataPath(std::string_view dbName) {
    const fs::path root = Korvane::Core::PersistentDataPath();
    const fs::path folder = root / "korvane" / "db";
    const fs::path target = folder / "data.db";
    const fs::path old = root / "korvane" / fs::path(dbName);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) engine::LogWarning("SQLiteBase.GetDataPath " + folder.string() + ": " + ec.message());
    // Copies only while data.db is absent, so values written there since are not overwritten by
    // the old file on a later start.
    if (!fs::exists(target, ec) && fs::is_regular_file(old, ec)) {
        // Replaced whole, so a cut-off copy is never taken for the database on the next start.
        std::string error;
        if (!platform_fs::ReplaceWithCopy(target.string(), old.string(), platform_fs::kSharedFile,
                                          error))
            engine::LogWarning("SQLiteBase.GetDataPath copy " + old.string() + ": " + error);
    }
    return target.string();
}

std::string SQLiteBase::SQL_CreateTable(const std::vector<std::string>& col,
                                        const std::vector<std::string>& colType) const {
    if (col.size() != colType.size()) {
        engine::LogError("col Count != col Type Count.");
        return {};
    }
    std::string sql = std::string("CREATE TABLE IF NOT EXISTS ") + tableName + " (";
    for (std::size_t i = 0; i < col.size(); ++i)
        sql += (i ? ", " : "") + col[i] + " " + colType[i];
    return sql + ")";
}

std::string SQLiteBase::SQL_SelectAll() {
    return std::string("SELECT * FROM ") + tableName;
}

std::string SQLiteBase::SQL_CreateKeyIndex() {
    return std::string("CREATE INDEX IF NOT EXISTS ") + tableName + "_" + _KEY + "_index ON " +
           tableName + " (" + _KEY + ")";
}

// The update changes a row that exists; the insert adds one only when no row has the key. The
// arguments follow the question marks: an int32 of 7 under "k" is kind 2, so the update binds "2",
// "7", "k" and the insert "k", "2", "7", "k".
std::vector<SqlStatement> SQLiteBase::SQL_WriteRow(const std::string& key, const SqlValue& value) {
    const std::size_t kind = value.index();
    const std::string kindText = std::to_string(kind + 1);
    const std::string text = ValueText(value);
    std::string update = std::string("UPDATE ") + tableName + " SET " + _VALUE_TYPE + " = ?";
    for (std::size_t i = 0; i < 4; ++i)
        update += std::string(", ") + ValueColumn(i) + (i == kind ? " = ?" : " = NULL");
    update += std::string(" WHERE ") + _KEY + " = ?";
    const std::string insert = std::string("INSERT INTO ") + tableName + " (" + _KEY + ", " +
                               _VALUE_TYPE + ", " + ValueColumn(kind) +
                               ") SELECT ?, ?, ? WHERE NOT EXISTS (SELECT 1 FROM " + tableName +
                               " WHERE " + _KEY + " = ?)";
    return {{update, {kindText, text, key}}, {insert, {key, kindText, text, key}}};
}

SqlStatement SQLiteBase::SQL_Delete(const std::string& key) {
    return {std::string("DELETE FROM ") + tableName + " WHERE " + _KEY + " = ?", {key}};
}

void SQLiteBase::CacheRow(const std::string& key, int kind, const std::string& valueInt,
                          const std::string& valueString, const std::string& valueFloat,
                          const std::string& valueLong) {
    SqlValue value;
    switch (kind) {
        case 1:
            value = valueString;
            break;
        case 2:
            value = static_cast<std::int32_t>(Korvane::Core::VexaExtensions::ToInt(valueInt, 0));
            break;
        case 3:
            value = Korvane::Core::VexaExtensions::ToLong(valueLong, 0);
            break;
        case 4:
            value = Korvane::Core::VexaExtensions::ToFloat(valueFloat, 0);
            break;
        default:
            // A row whose kind is outside 1 to 4 is left out of the cache, so its key reads as
            // missing.
            return;
    }
    // try_emplace leaves a key already cached alone: a value set while the query was under way is
    // newer than the row and must survive. Among rows with the same key the first wins.
    dataHashTable.try_emplace(key, std::move(value));
}

}  // namespace K_SDK
