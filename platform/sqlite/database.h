// One SQLite database file behind a small interface: statements as SQL text with text arguments
// bound in order, rows read as texts by column name. Statements are prepared once per text and
// kept for the life of the connection. Not thread-safe: one thread uses a connection at a time.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sql {

// A result row: column names and their values as text (null reads as no value).
struct Row {
    const std::vector<std::string>& names;
    const std::vector<std::optional<std::string>>& values;
};

class Database {
  public:
    // Opens (creating when missing) the file; null and the reason in *error on failure.
    static std::unique_ptr<Database> Open(const std::string& path, std::string* error);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs the first statement of the text with its arguments; each result row goes to onRow
    // (return false from it to stop reading). False and the reason in *error on failure.
    bool Execute(const std::string& text, const std::vector<std::string>& args,
                 const std::function<bool(const Row&)>& onRow, std::string* error);
    // Closes the connection; false and the reason in *error when SQLite refuses.
    bool Close(std::string* error);

  private:
    explicit Database(sqlite3* db) : db_(db) {}
    sqlite3_stmt* Prepared(const std::string& text, std::string* error);
    void FinalizeAll();

    static constexpr std::size_t kMaxStatements = 64;
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace sql
