/*
 * Runs SQL text on one SQLite connection, reusing prepared statements through a cache keyed by the
 * exact text. Execute fetches a statement from Prepared, binds the arguments, steps through the
 * rows and then resets the statement for its next use. The cache owns the statements, and they are
 * finalized before the connection closes. After Close, Execute fails with a reason.
 */
#include "platform/sqlite/database.h"

#include <sqlite3.h>

namespace sql {
namespace {

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

}  // namespace

std::unique_ptr<Database> Database::Open(const std::string& path, std::string* error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails; it holds the message and
        // still has to be closed. The message is copied out before that. A null handle means there
        // was no memory for one, and closing null does nothing.
        SetError(error, db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close_v2(db);
        return nullptr;
    }
    return std::unique_ptr<Database>(new Database(db));
}

Database::~Database() {
    Close(nullptr);
}

void Database::FinalizeAll() {
    for (auto& [text, stmt] : statements_)
        sqlite3_finalize(stmt);
    statements_.clear();
}

bool Database::Close(std::string* error) {
    if (!db_) return true;
    // Statements go first, because sqlite3_close_v2 keeps a connection alive while any of its
    // statements remain.
    FinalizeAll();
    const bool ok = sqlite3_close_v2(db_) == SQLITE_OK;
    if (!ok) SetError(error, sqlite3_errmsg(db_));
    db_ = nullptr;
    return ok;
}

sqlite3_stmt* Database::Prepared(const std::string& text, std::string* error) {
    if (auto it = statements_.find(text); it != statements_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    // Preparing can succeed and still give no statement, as for a text that is empty or only a
    // comment; that counts as a failure too.
    if (sqlite3_prepare_v2(db_, text.c_str(), static_cast<int>(text.size()), &stmt, nullptr) !=
            SQLITE_OK ||
        !stmt) {
        SetError(error, stmt ? sqlite3_errmsg(db_)
                             : (sqlite3_errcode(db_) == SQLITE_OK ? "no statement in the text"
                                                                  : sqlite3_errmsg(db_)));
        sqlite3_finalize(stmt);
        return nullptr;
    }
    // Statements are few fixed texts with bound arguments; a caller building texts of its own
    // must not grow the cache without end.
    if (statements_.size() >= kMaxStatements) FinalizeAll();
    statements_.emplace(text, stmt);
    return stmt;
}

bool Database::Execute(const std::string& text, const std::vector<std::string>& args,
                       const std::function<bool(const Row&)>& onRow, std::string* error) {
    if (!db_) {
        SetError(error, "no connection");
        return false;
    }
    sqlite3_stmt* stmt = Prepared(text, error);
    if (!stmt) return false;
    // SQLite numbers parameters from 1, hence i + 1. SQLITE_TRANSIENT makes it copy the bytes.
    for (std::size_t i = 0; i < args.size(); ++i)
        sqlite3_bind_text(stmt, static_cast<int>(i + 1), args[i].data(),
                          static_cast<int>(args[i].size()), SQLITE_TRANSIENT);
    std::vector<std::string> names;
    std::vector<std::optional<std::string>> values;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // Without a callback the rows are still stepped through, so the statement runs to its end.
        if (!onRow) continue;
        const int count = sqlite3_column_count(stmt);
        if (names.empty())
            for (int c = 0; c < count; ++c)
                names.emplace_back(sqlite3_column_name(stmt, c));
        // Refilled for each row, so a null column does not keep the previous row's text. Row only
        // refers to these vectors, so a callback must copy what it wants to keep.
        values.assign(static_cast<std::size_t>(count), std::nullopt);
        for (int c = 0; c < count; ++c)
            if (const auto* t = sqlite3_column_text(stmt, c))
                values[static_cast<std::size_t>(c)].emplace(
                    reinterpret_cast<const char*>(t),
                    static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)));
        if (!onRow(Row{names, values})) {
            // Stopping early at the callback's request counts as success.
            rc = SQLITE_DONE;
            break;
        }
    }
    const bool ok = rc == SQLITE_DONE;
    if (!ok) SetError(error, sqlite3_errmsg(db_));
    // The statement stays cached, so it must be rewound here. A reset keeps the bindings, hence
    // the separate clearing: a later call with fewer arguments then sees nulls, not old values.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return ok;
}

}  // namespace sql
