#include "net/SQLiteAndroid.h"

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

std::string Member(const nlohmann::json& row, const char* name) {
    auto it = row.find(name);
    if (it == row.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number()) return it->dump();
    return {};
}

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
    const auto rows = nlohmann::json::parse(rowsJson, nullptr, false);
    if (!rows.is_array()) {
        engine::LogError("SQLiteAndroid.LoadData: the rows are no JSON array");
        return;
    }
    for (const auto& row : rows) {
        if (!row.is_object()) continue;
        CacheRow(Member(row, _KEY),
                 Korvane::Core::VexaExtensions::ToInt(Member(row, _VALUE_TYPE), 0),
                 Member(row, _VALUE_INT), Member(row, _VALUE_STRING), Member(row, _VALUE_FLOAT),
                 Member(row, _VALUE_LONG));
    }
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
