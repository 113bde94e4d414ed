// The maker's Java SQLite helper, com.korvane.sqliteplugin.SQLiteHelper, as the SQLite store
// calls it. The Java bridge serves it by calling the Java object; until then a simulated
// class (sim_sqlite_helper.h) or nothing at all stands behind it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace java {

class SQLiteHelperJava {
  public:
    static constexpr const char* kClassName = "com.korvane.sqliteplugin.SQLiteHelper";
    static constexpr const char* kQueryCallbackName =
        "com.korvane.sqliteplugin.SQLiteHelper$QueryCallback";
    static constexpr const char* kExistsCallbackName =
        "com.korvane.sqliteplugin.SQLiteHelper$ExistsCallback";

    // QueryCallback.onResult(String) and ExistsCallback.onResult(boolean). Either may be
    // called on a Java thread.
    using QueryCallback = std::function<void(const std::string& rowsJson)>;
    using ExistsCallback = std::function<void(bool found)>;
    // Text arguments bound to the statement's "?" in order (String[] on the Java side).
    using BindArgs = std::vector<std::string>;

    virtual ~SQLiteHelperJava() = default;

    // Opens, creating when missing, the database file at the path.
    virtual void openDB(const std::string& path) = 0;
    virtual void closeDB() = 0;
    // One statement without result.
    virtual void execSQL(const std::string& sql) = 0;
    virtual void execSQL(const std::string& sql, const BindArgs& bindArgs) = 0;
    // A row of kind 1: the key, valueType 1 and valueString = value.
    virtual void insertWithSQLString(const std::string& table, const std::string& value,
                                     const std::string& key) = 0;
    // valueString = value in the rows of the key.
    virtual void updateWithSQLString(const std::string& table, const std::string& value,
                                     const std::string& key) = 0;
    virtual void beginTransaction() = 0;
    virtual void commitTransaction() = 0;
    virtual void rollbackTransaction() = 0;
    // onResult once, with the rows as a JSON array of objects, one member per column, every
    // value as a JSON string (a NULL column as null).
    virtual void query(const std::string& sql, QueryCallback callback) = 0;
    virtual void query(const std::string& sql, const BindArgs& selectionArgs,
                       QueryCallback callback) = 0;
    // onResult once: whether the query found a row.
    virtual void exists(const std::string& sql, ExistsCallback callback) = 0;
    virtual void exists(const std::string& sql, const BindArgs& selectionArgs,
                        ExistsCallback callback) = 0;

    // "new SQLiteHelper()". The bridge (or a test) sets the factory; without one, or when it
    // answers null, the class cannot be made and callers skip every call.
    using Factory = std::function<std::shared_ptr<SQLiteHelperJava>()>;
    static void SetFactory(Factory factory);
    static std::shared_ptr<SQLiteHelperJava> Create();
};

}  // namespace java
