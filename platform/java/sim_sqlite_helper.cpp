/*
 * Runs the helper's SQL on a real SQLite database and answers queries with JSON text or a found
 * flag. A database call is first recorded, then goes to Run, which prepares or reuses a statement,
 * binds, steps and resets it under lock_. Queries run at once on the calling thread; only the
 * delivery of the answer may move to another thread, as the script says. Callbacks run with no
 * lock held, so they may call the helper again. The list of answer threads has a lock of its own.
 */
#include "platform/java/sim_sqlite_helper.h"

#include <sqlite3.h>

#include <cctype>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/engine/log.h"

namespace java {

namespace {

// A text as the JSON library writes it (invalid UTF-8 replaced), plain ASCII at once.
void AppendJsonText(std::string& out, std::string_view text) {
    // Printable ASCII without a quote or backslash needs no escaping, so quoting it directly gives
    // the library's result without building a JSON value. Anything else, such as "é" or a line
    // break, takes the library's path.
    bool plain = true;
    for (unsigned char c : text)
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
            plain = false;
            break;
        }
    if (!plain) {
        out += nlohmann::json(std::string(text))
                   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

// Each column's member name as JSON text; empty for a column whose name comes again later,
// which a JSON object holds once, at its first place, with the last value.
std::vector<std::string> MemberNames(sqlite3_stmt* stmt) {
    const int count = sqlite3_column_count(stmt);
    std::vector<std::string> raw, names;
    for (int c = 0; c < count; ++c)
        raw.emplace_back(sqlite3_column_name(stmt, c));
    // Columns a, b, a give "a" and "b" in JSON quotes and then a blank for the third. A blank can
    // only mean a repeat, because even a column with an empty name yields its two quotes.
    for (int c = 0; c < count; ++c) {
        bool seen = false;
        for (int b = 0; b < c; ++b)
            seen = seen || raw[static_cast<std::size_t>(b)] == raw[static_cast<std::size_t>(c)];
        std::string name;
        if (!seen) AppendJsonText(name, raw[static_cast<std::size_t>(c)]);
        names.push_back(std::move(name));
    }
    return names;
}

// The last column holding the same name as column c.
int LastColumnNamed(const std::vector<std::string>& names, sqlite3_stmt* stmt, int c) {
    // Only repeats have a blank entry, so names are compared for those alone. With columns a, b,
    // a, column 0 gives 2 and column 1 gives itself.
    int last = c;
    const char* name = sqlite3_column_name(stmt, c);
    for (int later = c + 1; later < static_cast<int>(names.size()); ++later)
        if (names[static_cast<std::size_t>(later)].empty() &&
            std::string_view(sqlite3_column_name(stmt, later)) == name)
            last = later;
    return last;
}

}  // namespace

SimSQLiteHelper::~SimSQLiteHelper() {
    // Joined before lock_ is taken: a callback still running may need that lock, and waiting for
    // it while holding the lock would never end.
    JoinAnswerThreads();
    std::lock_guard guard(lock_);
    CloseLocked();
}

// The caller holds lock_. Statements belong to their connection, so they are finalized before it
// closes; one left over would keep the old connection alive inside SQLite. With nothing open this
// does nothing.
void SimSQLiteHelper::CloseLocked() {
    for (auto& [text, stmt] : statements_)
        sqlite3_finalize(stmt);
    statements_.clear();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

// Takes lock_ itself, so callers record before they lock. The count rises even when nothing is
// kept: with a limit of 3, a fourth call pushes out the first and the count is 4.
void SimSQLiteHelper::Record(std::string method, std::vector<std::string> args) {
    std::lock_guard guard(lock_);
    ++callCount_;
    if (recordLimit_ == 0) return;
    if (calls_.size() >= recordLimit_) calls_.pop_front();
    calls_.push_back({std::move(method), std::move(args)});
}

// The caller holds lock_ and has checked that a database is open. Statements are cached by their
// exact text and stay owned by the cache, so the caller resets but never finalizes them.
sqlite3_stmt* SimSQLiteHelper::Prepared(const std::string& sql) {
    if (auto it = statements_.find(sql); it != statements_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    // Like the platform's execSQL, only the first statement of the text runs.
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) !=
            SQLITE_OK ||
        !stmt) {
        // A text with nothing to run, such as a lone comment, prepares without error but yields no
        // statement, so it ends here too.
        engine::LogWarning(std::string("SQLiteHelper: ") + sqlite3_errmsg(db_) + " in " + sql);
        sqlite3_finalize(stmt);
        return nullptr;
    }
    // The store uses a few fixed texts; texts of other callers must not grow this without end.
    if (statements_.size() >= kMaxStatements) {
        // This frees statements returned earlier, which works because Run finishes with a
        // statement before it gives up lock_. The new one is added only afterwards and survives.
        for (auto& [text, old] : statements_)
            sqlite3_finalize(old);
        statements_.clear();
    }
    statements_.emplace(sql, stmt);
    return stmt;
}

void SimSQLiteHelper::openDB(const std::string& path) {
    Record("openDB", {path});
    std::lock_guard guard(lock_);
    // The old database is closed first, so a failed open leaves the helper with none rather than
    // with the previous one.
    CloseLocked();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        engine::LogWarning("SQLiteHelper openDB " + path + ": " +
                           (db ? sqlite3_errmsg(db) : "out of memory"));
        // SQLite usually hands out a connection even when opening fails, and it must be closed to
        // free it; a null one is ignored.
        sqlite3_close_v2(db);
        return;
    }
    db_ = db;
}

// SQLite rolls back a transaction that is still open when its connection closes.
void SimSQLiteHelper::closeDB() {
    Record("closeDB", {});
    std::lock_guard guard(lock_);
    CloseLocked();
}

bool SimSQLiteHelper::isOpen() const {
    std::lock_guard guard(lock_);
    return db_ != nullptr;
}

// The lock is held from start to end, so statements from several threads cannot mix. Without a
// database or a prepared statement it returns false and leaves the outputs untouched, which is why
// callers set them beforehand.
bool SimSQLiteHelper::Run(const std::string& sql, const BindArgs& args, std::string* rowsJson,
                          bool* found) {
    std::lock_guard guard(lock_);
    if (!db_) {
        engine::LogWarning("SQLiteHelper: no open database for " + sql);
        return false;
    }
    sqlite3_stmt* stmt = Prepared(sql);
    if (!stmt) return false;
    // SQLite numbers parameters from 1, so args[0] goes to the first one. SQLITE_TRANSIENT makes
    // SQLite take its own copy of the text.
    for (std::size_t i = 0; i < args.size(); ++i)
        sqlite3_bind_text(stmt, static_cast<int>(i + 1), args[i].data(),
                          static_cast<int>(args[i].size()), SQLITE_TRANSIENT);
    // The rows' JSON is written straight out, texts as the JSON library writes them; a table
    // of thousands of rows would otherwise be built as a document first.
    std::string rows = "[";
    std::vector<std::string> names;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (found) *found = true;
        // With no rows wanted, the first one already settles whether anything was found.
        if (!rowsJson) break;
        const int count = sqlite3_column_count(stmt);
        // The names are worked out once, on the first row, and reused for the others.
        if (names.empty()) names = MemberNames(stmt);
        if (rows.size() > 1) rows += ',';
        rows += '{';
        bool first = true;
        for (int c = 0; c < count; ++c) {
            const std::string& name = names[static_cast<std::size_t>(c)];
            if (name.empty()) continue;  // a repeated column name: its last value is kept
            if (!first) rows += ',';
            first = false;
            rows += name;
            rows += ':';
            // The first place takes the last column's value: columns id, v, id holding 1, x, 2
            // give {"id":"2","v":"x"}. Numbers are read as text and so come out quoted; only NULL
            // is written bare.
            const int last = LastColumnNamed(names, stmt, c);
            // The text is fetched before its byte count because fetching may convert the value and
            // change its length.
            const auto* text = sqlite3_column_text(stmt, last);
            if (text)
                AppendJsonText(
                    rows,
                    std::string_view(reinterpret_cast<const char*>(text),
                                     static_cast<std::size_t>(sqlite3_column_bytes(stmt, last))));
            else
                rows += "null";
        }
        rows += '}';
    }
    rows += ']';
    // SQLITE_ROW is a success too: it is what remains when the loop stops at the first row.
    const bool ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
    if (!ok) engine::LogWarning(std::string("SQLiteHelper: ") + sqlite3_errmsg(db_) + " in " + sql);
    // The statement goes back to the cache. Without the reset it could keep its read open and
    // refuse new bindings; a reset alone keeps the old values, so they are cleared separately.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rowsJson) *rowsJson = std::move(rows);
    return ok;
}

void SimSQLiteHelper::execSQL(const std::string& sql) {
    Record("execSQL", {sql});
    Run(sql, {}, nullptr, nullptr);
}

void SimSQLiteHelper::execSQL(const std::string& sql, const BindArgs& bindArgs) {
    // The record holds the SQL first and the bound values after it, in their order.
    std::vector<std::string> recorded{sql};
    recorded.insert(recorded.end(), bindArgs.begin(), bindArgs.end());
    Record("execSQL", std::move(recorded));
    Run(sql, bindArgs, nullptr, nullptr);
}

// The table name cannot be bound; a name that is not a plain identifier is refused.
static bool PlainName(const std::string& name) {
    // Letters, digits and underscores pass: "items_2" is accepted, "a b" or an empty name is not.
    // The cast is needed because isalnum is undefined for negative values.
    if (name.empty()) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

void SimSQLiteHelper::insertWithSQLString(const std::string& table, const std::string& value,
                                          const std::string& key) {
    // The value comes before the key in the parameters, but the SQL takes the key first, so the
    // bound list swaps them. Being bound, both may contain quotes. A refused table name is still
    // recorded.
    Record("insertWithSQLString", {table, value, key});
    if (!PlainName(table)) return engine::LogWarning("SQLiteHelper: bad table name " + table);
    Run("INSERT INTO " + table + " (key, valueType, valueString) VALUES (?, 1, ?)", {key, value},
        nullptr, nullptr);
}

void SimSQLiteHelper::updateWithSQLString(const std::string& table, const std::string& value,
                                          const std::string& key) {
    Record("updateWithSQLString", {table, value, key});
    if (!PlainName(table)) return engine::LogWarning("SQLiteHelper: bad table name " + table);
    // Here the value is bound first. A key that is not in the table changes nothing; no row is
    // added.
    Run("UPDATE " + table + " SET valueString = ? WHERE key = ?", {value, key}, nullptr, nullptr);
}

void SimSQLiteHelper::beginTransaction() {
    Record("beginTransaction", {});
    // The transaction belongs to the one connection, so statements from other threads before the
    // commit or rollback fall inside it. SQLite refuses a second BEGIN, and Run logs that.
    Run("BEGIN", {}, nullptr, nullptr);
}

void SimSQLiteHelper::commitTransaction() {
    Record("commitTransaction", {});
    Run("COMMIT", {}, nullptr, nullptr);
}

void SimSQLiteHelper::rollbackTransaction() {
    Record("rollbackTransaction", {});
    Run("ROLLBACK", {}, nullptr, nullptr);
}

void SimSQLiteHelper::query(const std::string& sql, QueryCallback callback) {
    query(sql, {}, std::move(callback));
}

void SimSQLiteHelper::query(const std::string& sql, const BindArgs& selectionArgs,
                            QueryCallback callback) {
    std::vector<std::string> recorded{sql};
    recorded.insert(recorded.end(), selectionArgs.begin(), selectionArgs.end());
    Record("query", std::move(recorded));
    // The answer reflects the database as of the call, so it keeps the order of calls.
    std::string rows = "[]";
    Run(sql, selectionArgs, &rows, nullptr);
    Script script;
    {
        std::lock_guard guard(lock_);
        script = script_;
    }
    // A silent script suppresses only the answer; the SQL has already run and been recorded. A
    // scripted answer likewise replaces the real rows after the query.
    if (script.silent || !callback) return;
    if (script.queryAnswer) rows = *script.queryAnswer;
    Deliver([callback = std::move(callback), rows = std::move(rows)] { callback(rows); });
}

void SimSQLiteHelper::exists(const std::string& sql, ExistsCallback callback) {
    exists(sql, {}, std::move(callback));
}

void SimSQLiteHelper::exists(const std::string& sql, const BindArgs& selectionArgs,
                             ExistsCallback callback) {
    std::vector<std::string> recorded{sql};
    recorded.insert(recorded.end(), selectionArgs.begin(), selectionArgs.end());
    Record("exists", std::move(recorded));
    bool found = false;
    // Any row counts as found, whatever it holds: "SELECT COUNT(*) FROM t" returns one row even
    // for an empty table and so gives true. A query that cannot be prepared leaves false.
    Run(sql, selectionArgs, nullptr, &found);
    Script script;
    {
        std::lock_guard guard(lock_);
        script = script_;
    }
    if (script.silent || !callback) return;
    if (script.existsAnswer) found = *script.existsAnswer;
    Deliver([callback = std::move(callback), found] { callback(found); });
}

void SimSQLiteHelper::Deliver(std::function<void()> answer) {
    bool threaded;
    {
        std::lock_guard guard(lock_);
        threaded = script_.answerFromThread;
    }
    // Unthreaded, the callback finishes before query or exists returns. Threaded, it may run
    // later, and several answers may arrive in any order.
    if (!threaded) return answer();
    std::lock_guard guard(threadsLock_);
    threads_.emplace_back(std::move(answer));
}

void SimSQLiteHelper::JoinAnswerThreads() {
    std::vector<std::thread> threads;
    {
        // The list is swapped out so that the joins happen without threadsLock_; a callback that
        // starts another threaded query needs that lock. A thread cannot join itself, so this must
        // not be called from an answer thread.
        std::lock_guard guard(threadsLock_);
        threads.swap(threads_);
    }
    for (auto& t : threads)
        t.join();
}

void SimSQLiteHelper::SetScript(Script script) {
    std::lock_guard guard(lock_);
    script_ = std::move(script);
}

std::vector<SimSQLiteHelper::Call> SimSQLiteHelper::Calls() const {
    std::lock_guard guard(lock_);
    return {calls_.begin(), calls_.end()};
}

void SimSQLiteHelper::ClearCalls() {
    std::lock_guard guard(lock_);
    calls_.clear();
    callCount_ = 0;
}

void SimSQLiteHelper::SetRecordLimit(std::size_t limit) {
    std::lock_guard guard(lock_);
    recordLimit_ = limit;
    // Lowering the limit drops the oldest records at once. Zero empties the list and stops
    // recording, while the count goes on.
    while (calls_.size() > recordLimit_)
        calls_.pop_front();
}

std::size_t SimSQLiteHelper::RecordLimit() const {
    std::lock_guard guard(lock_);
    return recordLimit_;
}

// Counts calls since the last ClearCalls, including those whose records were dropped, so it can
// exceed the size of Calls.
std::uint64_t SimSQLiteHelper::CallCount() const {
    std::lock_guard guard(lock_);
    return callCount_;
}

}  // namespace java
