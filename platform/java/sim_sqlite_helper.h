// A simulated com.korvane.sqliteplugin.SQLiteHelper over the real sqlite3 library, for runs
// without Java. It records every call with its arguments and answers query and exists from
// the database, or as the test's script says, on the caller's thread or a thread of its own.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/java/sqlite_helper.h"

struct sqlite3;

namespace java {

class SimSQLiteHelper : public SQLiteHelperJava {
  public:
    struct Call {
        std::string method;
        std::vector<std::string> args;
        bool operator==(const Call&) const = default;
    };
    struct Script {
        // query and exists answer from a new thread, as Java callbacks may.
        bool answerFromThread = false;
        // query and exists never answer.
        bool silent = false;
        // Answers given instead of the database's.
        std::optional<std::string> queryAnswer;
        std::optional<bool> existsAnswer;
    };

    SimSQLiteHelper() = default;
    ~SimSQLiteHelper() override;

    void openDB(const std::string& path) override;
    void closeDB() override;
    void execSQL(const std::string& sql) override;
    void execSQL(const std::string& sql, const BindArgs& bindArgs) override;
    void insertWithSQLString(const std::string& table, const std::string& value,
                             const std::string& key) override;
    void updateWithSQLString(const std::string& table, const std::string& value,
                             const std::string& key) override;
    void beginTransaction() override;
    void commitTransaction() override;
    void rollbackTransaction() override;
    void query(const std::string& sql, QueryCallback callback) override;
    void query(const std::string& sql, const BindArgs& selectionArgs,
               QueryCallback callback) override;
    void exists(const std::string& sql, ExistsCallback callback) override;
    void exists(const std::string& sql, const BindArgs& selectionArgs,
                ExistsCallback callback) override;

    void SetScript(Script script);
    std::vector<Call> Calls() const;
    void ClearCalls();
    bool isOpen() const;
    // Waits for answers still being delivered by their threads.
    void JoinAnswerThreads();

  private:
    void Record(std::string method, std::vector<std::string> args);
    // Runs one statement; the rows as JSON when wanted. False (and a warning line) on error.
    bool Run(const std::string& sql, const BindArgs& args, std::string* rowsJson, bool* found);
    void Deliver(std::function<void()> answer);

    mutable std::mutex lock_;
    std::vector<Call> calls_;
    Script script_;
    sqlite3* db_ = nullptr;
    std::mutex threadsLock_;
    std::vector<std::thread> threads_;
};

}  // namespace java
