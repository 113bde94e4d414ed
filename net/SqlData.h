// The SQLite backend on a direct connection to the database file. Same table and cache as the
// Java-driven backend; every call runs at once on the calling (main) thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/SQLiteBase.h"
#include "platform/sqlite/database.h"

namespace K_SDK {

class SqlData : public SQLiteBase {
  public:
    // Opens GetDataPath(PATH_DATABASE); a failure is logged and leaves it without a connection.
    SqlData();
    ~SqlData() override;

    void LoadData(std::function<void()> callback) override;
    void Close() override;
    void SetValue_String(const std::string& key, const std::string& value) override;
    void SetValue_Int(const std::string& key, std::int32_t value) override;
    void SetValue_Long(const std::string& key, std::int64_t value) override;
    void SetValue_Float(const std::string& key, float value) override;
    void DeleteValue(const std::string& key) override;

    bool isOpen() const { return SqlConnection != nullptr; }
    // Runs one statement with its arguments bound in order; false (and a warning) on failure.
    bool ExecuteNonQuery(const std::string& command, const std::vector<std::string>& _parmas = {});
    // True when the first column of the first row, as an integer, is > 0.
    bool ExecuteScalar(const std::string& command, const std::vector<std::string>& _parmas = {});
    bool ExistTable(const std::string& name);
    // Whether a row of the key exists.
    bool SQL_Select(const std::string& key);

  private:
    // Runs one statement; false (and a warning under the tag) on failure.
    bool Run(const char* tag, const std::string& command, const std::vector<std::string>& args,
             const std::function<bool(const sql::Row&)>& onRow);
    void Write(const std::string& key, SqlValue value);

    std::unique_ptr<sql::Database> SqlConnection;
};

}  // namespace K_SDK
