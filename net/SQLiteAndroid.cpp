#include "net/SQLiteAndroid.h"

#include <array>
#include <deque>
#include <mutex>

#include "core/MainThreadDispatcher.h"
#include "core/RunLocal.h"
#include "core/vexa_extensions.h"
#include "net/kv_numbers.h"
#include "platform/engine/engine.h"
#include "platform/engine/json.h"
#include "platform/engine/log.h"

namespace K_SDK {
namespace {

// Process-wide like the Java side; reset when a new engine run first touches it.
struct CallQueue {
    std::mutex lock;
    std::deque<std::function<void()>> mainThreadQueue;
    std::uint64_t run = 0;
    // _sqlitePlugin: made on first use; main thread only.
    std::shared_ptr<java::SQLiteHelperJava> plugin;
    bool pluginTried = false;
};

CallQueue& callQueue() {
    static CallQueue q;
    return q;
}

// Main thread: forgets what an earlier engine run left behind.
void EnterRun() {
    CallQueue& q = callQueue();
    std::shared_ptr<java::SQLiteHelperJava> dropped;
    std::lock_guard guard(q.lock);
    if (q.run == Korvane::Core::CurrentRunId()) return;
    q.run = Korvane::Core::CurrentRunId();
    q.mainThreadQueue.clear();
    dropped = std::move(q.plugin);
    q.plugin.reset();
    q.pluginTried = false;
}

java::SQLiteHelperJava* Plugin() {
    CallQueue& q = callQueue();
    if (!q.pluginTried) {
        q.pluginTried = true;
        q.plugin = java::SQLiteHelperJava::Create();
    }
    return q.plugin.get();
}

void CallJava(std::function<void(java::SQLiteHelperJava&)> call) {
    SQLiteAndroid::RunOnMainThread([call = std::move(call)] {
        if (auto* plugin = Plugin()) call(*plugin);
    });
}

// The answer's rows read as they stream past, without building the document: a large table
// would otherwise be held three times over (the text, the document, the cache) and its
// members allocated one by one. A member that is a text or a number is kept as text, as the
// contract gives every value; anything else reads as empty.
struct RowsReader : nlohmann::json_sax<nlohmann::json> {
    static constexpr std::size_t kColumns = 6;
    using Row = std::array<std::string, kColumns>;

    // The columns in the order CacheRow takes them.
    static constexpr std::array<const char*, kColumns> columns = {
        SQLiteBase::_KEY,          SQLiteBase::_VALUE_TYPE,  SQLiteBase::_VALUE_INT,
        SQLiteBase::_VALUE_STRING, SQLiteBase::_VALUE_FLOAT, SQLiteBase::_VALUE_LONG};

    bool null() override { return Scalar({}); }
    bool boolean(bool) override { return Scalar({}); }
    bool number_integer(number_integer_t v) override { return Scalar(nlohmann::json(v).dump()); }
    bool number_unsigned(number_unsigned_t v) override { return Scalar(nlohmann::json(v).dump()); }
    bool number_float(number_float_t v, const string_t&) override {
        return Scalar(nlohmann::json(v).dump());
    }
    bool string(string_t& v) override { return Scalar(std::move(v)); }
    bool binary(binary_t&) override { return Scalar({}); }
    bool start_object(std::size_t) override {
        if (depth == 1) rows.emplace_back();
        ++depth;
        at = -1;
        return true;
    }
    bool key(string_t& name) override {
        at = -1;
        if (depth == 2)
            for (std::size_t c = 0; c < kColumns; ++c)
                if (name == columns[c]) at = static_cast<int>(c);
        return true;
    }
    bool end_object() override {
        --depth;
        at = -1;
        return true;
    }
    bool start_array(std::size_t) override {
        if (depth == 0) isArray = true;
        ++depth;
        at = -1;
        return true;
    }
    bool end_array() override {
        --depth;
        at = -1;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

    bool Scalar(std::string text) {
        // Only a member of a row object (depth 2) is a column; nested values are not.
        if (depth == 2 && at >= 0) rows.back()[static_cast<std::size_t>(at)] = std::move(text);
        at = -1;
        return true;
    }

    std::vector<Row> rows;
    int depth = 0;
    int at = -1;
    bool isArray = false;
};

}  // namespace

SQLiteAndroid::SQLiteAndroid(std::string path) {
    EnterRun();
    // Queued rather than called at once: a backend closed just before has its "closeDB" in
    // the queue, and it must run before this opening, not after it.
    OpenDB(path);
    EnsureDrainTask();
    Korvane::Core::MainThreadDispatcher::EnsureDispatcherComponentExists();
}

std::shared_ptr<SQLiteAndroid> SQLiteAndroid::Create() {
    return std::make_shared<SQLiteAndroid>(GetDataPath(PATH_DATABASE));
}

SQLiteAndroid::DrainTask* SQLiteAndroid::EnsureDrainTask() {
    if (auto* task = engine::FindObjectOfType<DrainTask>()) return task;
    engine::SceneObject* obj = engine::SceneObject::Create("SQLiteAndroid");
    engine::DontDestroyOnLoad(obj);
    return obj->AddComponent<DrainTask>();
}

void SQLiteAndroid::LoadData(std::function<void()> callback) {
    const std::string create = SQL_CreateTable(COL_NAMES, COL_TYPES);
    if (!create.empty()) {
        ExecSQL(create);
        // Every write and deletion finds its rows by key; without the index each one reads
        // the whole table.
        ExecSQL(SQL_CreateKeyIndex());
    }
    std::weak_ptr<SQLiteAndroid> weak = weak_from_this();
    Query(SQL_SelectAll(), [weak, callback = std::move(callback)](const std::string& rows) {
        auto self = weak.lock();
        if (!self) return;
        self->ApplyRows(rows);
        if (callback) callback();
    });
}

void SQLiteAndroid::ApplyRows(const std::string& rowsJson) {
    RowsReader reader;
    const bool parsed = nlohmann::json::sax_parse(rowsJson, &reader);
    if (!parsed || !reader.isArray) {
        engine::LogError("SQLiteAndroid.LoadData: the rows are no JSON array");
        return;
    }
    for (const RowsReader::Row& row : reader.rows)
        CacheRow(row[0], Korvane::Core::VexaExtensions::ToInt(row[1], 0), row[2], row[3], row[4],
                 row[5]);
}

void SQLiteAndroid::Close() {
    CloseDB();
}

// The cache takes the value at once; the row is written in one step whatever it held, so a
// second write before the first reached the database, or a change of kind, cannot leave a
// stale value or column behind.
void SQLiteAndroid::Write(const std::string& key, SqlValue value) {
    for (const SqlStatement& statement : SQL_WriteRow(key, value))
        ExecSQL(statement.sql, statement.args);
    dataHashTable.insert_or_assign(key, std::move(value));
}

void SQLiteAndroid::SetValue_String(const std::string& key, const std::string& value) {
    Write(key, value);
}
void SQLiteAndroid::SetValue_Int(const std::string& key, std::int32_t value) {
    Write(key, value);
}
void SQLiteAndroid::SetValue_Long(const std::string& key, std::int64_t value) {
    Write(key, value);
}
void SQLiteAndroid::SetValue_Float(const std::string& key, float value) {
    Write(key, value);
}

void SQLiteAndroid::DeleteValue(const std::string& key) {
    dataHashTable.erase(key);
    const SqlStatement statement = SQL_Delete(key);
    ExecSQL(statement.sql, statement.args);
}

void SQLiteAndroid::OpenDB(const std::string& path) {
    CallJava([path](java::SQLiteHelperJava& p) { p.openDB(path); });
}

void SQLiteAndroid::CloseDB() {
    CallJava([](java::SQLiteHelperJava& p) { p.closeDB(); });
}

void SQLiteAndroid::ExecSQL(const std::string& sql, const BindArgs& args) {
    CallJava([sql, args](java::SQLiteHelperJava& p) {
        if (args.empty())
            p.execSQL(sql);
        else
            p.execSQL(sql, args);
    });
}

void SQLiteAndroid::ExecSQL_INSERT_String(const std::string& key, const std::string& value) {
    CallJava(
        [key, value](java::SQLiteHelperJava& p) { p.insertWithSQLString(tableName, value, key); });
}

void SQLiteAndroid::ExecSQL_UPDATE_String(const std::string& key, const std::string& value) {
    CallJava(
        [key, value](java::SQLiteHelperJava& p) { p.updateWithSQLString(tableName, value, key); });
}

void SQLiteAndroid::BeginTransaction() {
    CallJava([](java::SQLiteHelperJava& p) { p.beginTransaction(); });
}
void SQLiteAndroid::CommitTransaction() {
    CallJava([](java::SQLiteHelperJava& p) { p.commitTransaction(); });
}
void SQLiteAndroid::RollbackTransaction() {
    CallJava([](java::SQLiteHelperJava& p) { p.rollbackTransaction(); });
}

void SQLiteAndroid::Query(const std::string& sql, std::function<void(const std::string&)> callback,
                          const BindArgs& args) {
    if (!callback) return;
    CallJava([sql, args, callback = std::move(callback)](java::SQLiteHelperJava& p) {
        auto answer = [callback](const std::string& rows) {
            Korvane::Core::MainThreadDispatcher::Enqueue([callback, rows] { callback(rows); });
        };
        if (args.empty())
            p.query(sql, answer);
        else
            p.query(sql, args, answer);
    });
}

void SQLiteAndroid::ExistsData(const std::string& sql, std::function<void(bool)> callback,
                               const BindArgs& args) {
    if (!callback) return;
    CallJava([sql, args, callback = std::move(callback)](java::SQLiteHelperJava& p) {
        auto answer = [callback](bool found) {
            Korvane::Core::MainThreadDispatcher::Enqueue([callback, found] { callback(found); });
        };
        if (args.empty())
            p.exists(sql, answer);
        else
            p.exists(sql, args, answer);
    });
}

void SQLiteAndroid::RunOnMainThread(std::function<void()> action) {
    CallQueue& q = callQueue();
    std::lock_guard guard(q.lock);
    q.mainThreadQueue.push_back(std::move(action));
}

void SQLiteAndroid::DrainQueue() {
    EnterRun();
    CallQueue& q = callQueue();
    // The lock is let go while an action runs: an answer given at once may queue more work.
    for (;;) {
        std::function<void()> action;
        {
            std::lock_guard guard(q.lock);
            if (q.mainThreadQueue.empty()) return;
            action = std::move(q.mainThreadQueue.front());
            q.mainThreadQueue.pop_front();
        }
        try {
            action();
        } catch (const std::exception& e) {
            engine::LogError(std::string("SQLiteAndroid: a queued call failed: ") + e.what());
        }
    }
}

}  // namespace K_SDK
