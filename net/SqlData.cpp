/*
 * Keeps the key-value table in a SQLite file and mirrors it in the cache inherited from
 * SQLiteBase. Statements pass through Run, which turns a lost connection or an SQL error into a
 * warning and false. LoadData must come before the writes, since it creates a missing table and
 * fills the cache from an existing one. Writes and deletes then change both the database and the
 * cache, and a failed statement does not hold back the cache change.
 */
#include "net/SqlData.h"

#include <charconv>

#include "core/log.h"
#include "platform/engine/log.h"

namespace K_SDK {
namespace {

// NULL and text without leading digits give 0. Parsing stops at the first character that doesn't
// fit, so "12.7" gives 12; a number too large for long long also gives 0, because from_chars then
// leaves the value alone.
long long IntegerOf(const std::optional<std::string>& text) {
    long long value = 0;
    if (text) std::from_chars(text->data(), text->data() + text->size(), value);
    return value;
}

}  // namespace

SqlData::SqlData() {
    const std::string path = GetDataPath(PATH_DATABASE);
    std::string error;
    SqlConnection = sql::Database::Open(path, &error);
    if (!SqlConnection) engine::LogError("SqlData " + path + ": " + error);
}

SqlData::~SqlData() {
    Close();
}

bool SqlData::Run(const char* tag, const std::string& command, const std::vector<std::string>& args,
                  const std::function<bool(const sql::Row&)>& onRow) {
    if (!SqlConnection) {
        Log::w(tag, "no connection");
        return false;
    }
    std::string error;
    if (SqlConnection->Execute(command, args, onRow, &error)) return true;
    Log::w(tag, error + " in " + command);
    return false;
}

bool SqlData::ExecuteNonQuery(const std::string& command, const std::vector<std::string>& _parmas) {
    return Run("SqlData ExecuteNonQuery", command, _parmas, nullptr);
}

bool SqlData::ExecuteScalar(const std::string& command, const std::vector<std::string>& _parmas) {
    // Stays false when there is no row or the statement fails, so callers can't tell a count of
    // zero from an error.
    bool positive = false;
    Run("SqlData ExecuteScalar", command, _parmas, [&](const sql::Row& row) {
        positive = !row.values.empty() && IntegerOf(row.values[0]) > 0;
        return false;
    });
    return positive;
}

bool SqlData::ExistTable(const std::string& name) {
    return ExecuteScalar("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?",
                         {name});
}

bool SqlData::SQL_Select(const std::string& key) {
    // SQLite binds values only, not table or column names, so those are joined into the text while
    // the key is bound.
    return ExecuteScalar(
        std::string("SELECT count(*) FROM ") + tableName + " WHERE " + _KEY + " = ?", {key});
}

void SqlData::LoadData(std::function<void()> callback) {
    if (ExistTable(tableName)) {
        // Columns by name, whatever order the table was made in.
        std::vector<int> at;
        Run("SqlData ExecuteReader", SQL_SelectAll(), {}, [&](const sql::Row& row) {
            // The mapping is built once, from the first row: at[i] is the result column holding
            // COL_NAMES[i], or -1 when the table lacks it. If COL_NAMES[2] is the table's fifth
            // column, at[2] is 4.
            if (at.empty()) {
                at.assign(COL_NAMES.size(), -1);
                for (std::size_t c = 0; c < row.names.size(); ++c)
                    for (std::size_t i = 0; i < COL_NAMES.size(); ++i)
                        if (COL_NAMES[i] == row.names[c]) at[i] = static_cast<int>(c);
            }
            // A missing column and a NULL both read as empty text, so a table lacking some columns
            // still loads.
            auto text = [&](std::size_t i) {
                return at[i] < 0 ? std::string()
                                 : row.values[static_cast<std::size_t>(at[i])].value_or("");
            };
            const int kind =
                at[1] < 0
                    ? 0
                    : static_cast<int>(IntegerOf(row.values[static_cast<std::size_t>(at[1])]));
            CacheRow(text(0), kind, text(2), text(3), text(4), text(5));
            return true;
        });
    } else {
        const std::string create = SQL_CreateTable(COL_NAMES, COL_TYPES);
        if (!create.empty()) ExecuteNonQuery(create);
    }
    // Asked again because the creation above may have failed or been skipped; the index needs an
    // existing table.
    if (ExistTable(tableName)) ExecuteNonQuery(SQL_CreateKeyIndex());
    // Runs on every path, before LoadData returns, so it reports the end of loading and not its
    // success.
    if (callback) callback();
}

void SqlData::Close() {
    if (!SqlConnection) return;
    std::string error;
    if (!SqlConnection->Close(&error)) Log::w("SqlData Close", error);
    // Dropped even when closing reports an error, so a second Close does nothing and later
    // statements fail in Run.
    SqlConnection.reset();
}

void SqlData::Write(const std::string& key, SqlValue value) {
    // The statements are built from the value, so this must come before the move into the cache
    // below.
    for (const SqlStatement& statement : SQL_WriteRow(key, value))
        ExecuteNonQuery(statement.sql, statement.args);
    dataHashTable.insert_or_assign(key, std::move(value));
}

void SqlData::SetValue_String(const std::string& key, const std::string& value) {
    Write(key, value);
}
void SqlData::SetValue_Int(const std::string& key, std::int32_t value) {
    Write(key, value);
}
void SqlData::SetValue_Long(const std::string& key, std::int64_t value) {
    Write(key, value);
}
void SqlData::SetValue_Float(const std::string& key, float value) {
    Write(key, value);
}

void SqlData::DeleteValue(const std::string& key) {
    dataHashTable.erase(key);
    const SqlStatement statement = SQL_Delete(key);
    ExecuteNonQuery(statement.sql, statement.args);
}

}  // namespace K_SDK
