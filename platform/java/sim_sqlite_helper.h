// A simulated com.korvane.sqliteplugin.SQLiteHelper over the real sqlite3 library, for runs
// without Java. It records its latest calls with their arguments and answers query and exists
// from the database, or as the test's script says, on the caller's thread or a thread of its
// own. Statements are prepared once per text while the database is open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/java/sqlite_helper.h"

struct sqlite3;
struct sqlite3_stmt;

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

    // A helper that serves a whole run keeps only its latest calls, so the record stays
    // bounded however long the game plays.
    static constexpr std::size_t kDefaultRecordLimit = 4096;

    void SetScript(Script script);
    // The recorded calls, oldest first: the latest RecordLimit() of them.
    std::vector<Call> Calls() const;
    void ClearCalls();
    // How many calls are kept; 0 records none. Older calls beyond it are dropped.
    void SetRecordLimit(std::size_t limit);
    std::size_t RecordLimit() const;
    // Calls made since the last ClearCalls, kept or dropped.
    std::uint64_t CallCount() const;
    bool isOpen() const;
    // Waits for answers still being delivered by their threads.
    void JoinAnswerThreads();

  private:
    void Record(std::string method, std::vector<std::string> args);
    // Runs one statement; the rows as JSON when wanted. False (and a warning line) on error.
    bool Run(const std::string& sql, const BindArgs& args, std::string* rowsJson, bool* found);
    void Deliver(std::function<void()> answer);
    // The prepared statement of the text, made on first use; null (and a warning line) when
    // it does not prepare. Lock held.
    sqlite3_stmt* Prepared(const std::string& sql);
    // Finalises every prepared statement and closes the database. Lock held.
    void CloseLocked();

    static constexpr std::size_t kMaxStatements = 64;
    mutable std::mutex lock_;
    std::deque<Call> calls_;
    std::size_t recordLimit_ = kDefaultRecordLimit;
    std::uint64_t callCount_ = 0;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
    Script script_;
    sqlite3* db_ = nullptr;
    std::mutex threadsLock_;
    std::vector<std::thread> threads_;
};

}  // namespace java
