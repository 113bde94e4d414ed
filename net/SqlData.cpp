#include "net/SqlData.h"

#include <sqlite3.h>

#include "core/log.h"
#include "platform/engine/log.h"

namespace K_SDK {
namespace {

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = sqlite3_column_text(stmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
                : std::string();
}

}  // namespace

SqlData::SqlData() {
    const std::string path = GetDataPath(PATH_DATABASE);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        engine::LogError("SqlData " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
        sqlite3_close_v2(db);
        return;
    }
    SqlConnection = db;
}

SqlData::~SqlData() {
    Close();
}

sqlite3_stmt* SqlData::Prepare(const char* tag, const std::string& command,
                               const std::vector<std::string>& args) {
    if (!SqlConnection) {
        Log::w(tag, "no connection");
        return nullptr;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(SqlConnection, command.c_str(), static_cast<int>(command.size()), &stmt,
                           nullptr) != SQLITE_OK ||
        !stmt) {
        Log::w(tag, std::string(sqlite3_errmsg(SqlConnection)) + " in " + command);
        sqlite3_finalize(stmt);
        return nullptr;
    }
    for (std::size_t i = 0; i < args.size(); ++i)
        sqlite3_bind_text(stmt, static_cast<int>(i + 1), args[i].data(),
                          static_cast<int>(args[i].size()), SQLITE_TRANSIENT);
    return stmt;
}

bool SqlData::ExecuteNonQuery(const std::string& command, const std::vector<std::string>& _parmas) {
    sqlite3_stmt* stmt = Prepare("SqlData ExecuteNonQuery", command, _parmas);
    if (!stmt) return false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) Log::w("SqlData ExecuteNonQuery", sqlite3_errmsg(SqlConnection));
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

bool SqlData::ExecuteScalar(const std::string& command, const std::vector<std::string>& _parmas) {
    sqlite3_stmt* stmt = Prepare("SqlData ExecuteScalar", command, _parmas);
    if (!stmt) return false;
    const int rc = sqlite3_step(stmt);
    const bool positive = rc == SQLITE_ROW && sqlite3_column_int64(stmt, 0) > 0;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        Log::w("SqlData ExecuteScalar", sqlite3_errmsg(SqlConnection));
    sqlite3_finalize(stmt);
    return positive;
}

bool SqlData::ExistTable(const std::string& name) {
    return ExecuteScalar("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?",
                         {name});
}

bool SqlData::SQL_Select(const std::string& key) {
    return ExecuteScalar(
        std::string("SELECT count(*) FROM ") + tableName + " WHERE " + _KEY + " = ?", {key});
}

void SqlData::LoadData(std::function<void()> callback) {
    if (ExistTable(tableName)) {
        if (sqlite3_stmt* stmt = Prepare("SqlData ExecuteReader", SQL_SelectAll(), {})) {
            // Columns by name, whatever order the table was made in.
            std::vector<int> at(COL_NAMES.size(), -1);
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                for (std::size_t i = 0; i < COL_NAMES.size(); ++i)
                    if (COL_NAMES[i] == sqlite3_column_name(stmt, c)) at[i] = c;
            auto text = [&](std::size_t i) {
                return at[i] < 0 ? std::string() : ColumnText(stmt, at[i]);
            };
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                const int kind = at[1] < 0 ? 0 : sqlite3_column_int(stmt, at[1]);
                CacheRow(text(0), kind, text(2), text(3), text(4), text(5));
            }
            sqlite3_finalize(stmt);
        }
    } else {
        const std::string create = SQL_CreateTable(COL_NAMES, COL_TYPES);
        if (!create.empty()) ExecuteNonQuery(create);
    }
    if (callback) callback();
}

void SqlData::Close() {
    if (!SqlConnection) return;
    if (sqlite3_close_v2(SqlConnection) != SQLITE_OK)
        Log::w("SqlData Close", sqlite3_errmsg(SqlConnection));
    SqlConnection = nullptr;
}

void SqlData::Write(const std::string& key, SqlValue value) {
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
