// The SQLite place of the key-value store: one table "data" with a typed value column per
// kind, held whole in a memory cache. Reads come from the cache; writes go to the cache at
// once and to the database behind it. Backends derive from SQLiteBase.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace K_SDK {

// A cached value: text (kind 1), 32-bit integer (2), 64-bit integer (3) or float (4).
using SqlValue = std::variant<std::string, std::int32_t, std::int64_t, float>;

// One statement with its arguments, bound in order to its "?" placeholders.
struct SqlStatement {
    std::string sql;
    std::vector<std::string> args;
};

class SQLiteBase {
  public:
    static constexpr const char* _KEY = "key";
    static constexpr const char* _VALUE_TYPE = "valueType";
    static constexpr const char* _VALUE_INT = "valueInt";
    static constexpr const char* _VALUE_STRING = "valueString";
    static constexpr const char* _VALUE_FLOAT = "valueFloat";
    static constexpr const char* _VALUE_LONG = "valueLong";
    static constexpr const char* PATH_DATABASE = "korvane.db";
    static constexpr const char* tableName = "data";

    SQLiteBase();
    virtual ~SQLiteBase() = default;
    SQLiteBase(const SQLiteBase&) = delete;
    SQLiteBase& operator=(const SQLiteBase&) = delete;

    virtual void LoadData(std::function<void()> callback);
    virtual void Close();
    virtual void SetValue_String(const std::string& key, const std::string& value);
    virtual void SetValue_Int(const std::string& key, std::int32_t value);
    virtual void SetValue_Long(const std::string& key, std::int64_t value);
    virtual void SetValue_Float(const std::string& key, float value);
    virtual bool ContainsKey(const std::string& key) const;
    virtual void DeleteValue(const std::string& key);

    // The cached value converted to the asked kind; the default when the key is missing or
    // the value does not convert (a text that is no number, a number out of range).
    std::string GetValue_String(const std::string& key, const std::string& defaultValue = {}) const;
    std::int32_t GetValue_Int(const std::string& key, std::int32_t defaultValue = 0) const;
    std::int64_t GetValue_Long(const std::string& key, std::int64_t defaultValue = 0) const;
    float GetValue_Float(const std::string& key, float defaultValue = 0) const;

    // The database file "data.db" in "korvane/db" under the persistent data folder, whose
    // folder it creates. When that file is missing and the older file "korvane/<dbName>"
    // exists, the older one is copied there first.
    static std::string GetDataPath(std::string_view dbName);

    std::map<std::string, SqlValue> dataHashTable;
    std::vector<std::string> COL_NAMES;
    std::vector<std::string> COL_TYPES;

  protected:
    // Statement texts shared by the backends. Keys and values are always arguments.
    // The table's creation when missing; empty (and an error line) when the column lists
    // do not match.
    std::string SQL_CreateTable(const std::vector<std::string>& col,
                                const std::vector<std::string>& colType) const;
    static std::string SQL_SelectAll();
    // The index on the key column, when missing. The table keeps no key constraint (rows of
    // one key may repeat in files of older builds), so a plain index: files made before it
    // gain it on their next open, and builds without it read files that have it.
    static std::string SQL_CreateKeyIndex();
    // Writes the row of the key whatever it held before: every row of the key takes the
    // value's kind, its column and empty other columns; a row is added when none exists.
    static std::vector<SqlStatement> SQL_WriteRow(const std::string& key, const SqlValue& value);
    static SqlStatement SQL_Delete(const std::string& key);
    // Caches one loaded row by its kind; other kinds are skipped. A key already cached keeps
    // its newer value.
    void CacheRow(const std::string& key, int kind, const std::string& valueInt,
                  const std::string& valueString, const std::string& valueFloat,
                  const std::string& valueLong);
};

}  // namespace K_SDK
