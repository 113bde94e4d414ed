// The SQLite backend that drives the maker's Java helper. Every Java call waits in one queue
// that a persistent component drains once per frame on the main thread; the helper's answers,
// which may come on Java threads, reach the cache through the main-thread dispatcher.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/SQLiteBase.h"
#include "platform/engine/scene_object.h"
#include "platform/java/sqlite_helper.h"

namespace K_SDK {

class SQLiteAndroid : public SQLiteBase, public std::enable_shared_from_this<SQLiteAndroid> {
  public:
    using BindArgs = java::SQLiteHelperJava::BindArgs;

    // Queues the opening of GetDataPath(PATH_DATABASE) and makes sure the drain runs.
    static std::shared_ptr<SQLiteAndroid> Create();

    // Creates the table when missing, then caches every row; the callback runs on the main
    // thread once the rows are in (never, when the helper does not answer).
    void LoadData(std::function<void()> callback) override;
    // Queues "closeDB".
    void Close() override;
    void SetValue_String(const std::string& key, const std::string& value) override;
    void SetValue_Int(const std::string& key, std::int32_t value) override;
    void SetValue_Long(const std::string& key, std::int64_t value) override;
    void SetValue_Float(const std::string& key, float value) override;
    void DeleteValue(const std::string& key) override;

    // Each queued for the next drain; none calls Java at once. Answers run on the main thread.
    static void OpenDB(const std::string& path);
    static void CloseDB();
    static void ExecSQL(const std::string& sql, const BindArgs& args = {});
    static void ExecSQL_INSERT_String(const std::string& key, const std::string& value);
    static void ExecSQL_UPDATE_String(const std::string& key, const std::string& value);
    static void BeginTransaction();
    static void CommitTransaction();
    static void RollbackTransaction();
    static void Query(const std::string& sql, std::function<void(const std::string&)> callback,
                      const BindArgs& args = {});
    static void ExistsData(const std::string& sql, std::function<void(bool)> callback,
                           const BindArgs& args = {});

    // Any thread: puts the action in the queue under its lock.
    static void RunOnMainThread(std::function<void()> action);
    // Main thread: runs queued actions until the queue is empty.
    static void DrainQueue();

    // The persistent component that drains the queue every frame; one per run, made on
    // first use. It also hosts the store's start-up routine.
    class DrainTask : public engine::Component {
      public:
        void Update() override { DrainQueue(); }
    };
    static DrainTask* EnsureDrainTask();

    explicit SQLiteAndroid(std::string path);

  private:
    void Write(const std::string& key, SqlValue value);
    void ApplyRows(const std::string& rowsJson);
};

}  // namespace K_SDK
