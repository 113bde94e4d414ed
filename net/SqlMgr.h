// Owner of the key-value store's SQLite backend. Until Init has loaded the table, reads give
// the defaults and writes are dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/Singleton.h"
#include "net/SQLiteBase.h"
#include "platform/engine/routine.h"

namespace K_SDK {

class SqlMgr : public Korvane::Core::Singleton<SqlMgr>,
               public std::enable_shared_from_this<SqlMgr> {
  public:
    struct Settings {
        // Game seconds Init waits for the helper's answer before it gives up.
        float initTimeoutSeconds = 10.0f;
    };

    // A routine: drops an existing backend, makes the Java-driven one and waits until its
    // table is loaded, or until the time-out, which writes an error line and leaves the store
    // closed. A later Init supersedes an earlier one still waiting.
    engine::Routine Init();

    void SetString(const std::string& key, const std::string& value);
    void SetInt(const std::string& key, std::int32_t value);
    void SetLong(const std::string& key, std::int64_t value);
    void SetFloat(const std::string& key, float value);
    std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;
    std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0) const;
    std::int64_t GetLong(const std::string& key, std::int64_t defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0) const;
    bool HasKey(const std::string& key) const;
    void DeleteValue(const std::string& keys);
    // Closes and drops the backend; not initialised afterwards.
    void Clear();

    bool IsInit() const { return isInit; }
    Settings settings;

    std::shared_ptr<SQLiteBase> playerData;
    bool isInit = false;

  private:
    friend class Korvane::Core::SingletonCreator;
    SqlMgr() = default;
    static engine::Routine InitRoutine(std::shared_ptr<SqlMgr> self);
    bool Usable(const std::string& key) const { return isInit && playerData && !key.empty(); }

    // Moves on with every Init and Clear, so a superseded load cannot mark the store ready.
    std::uint64_t generation_ = 0;
};

}  // namespace K_SDK
