/*
 * Guards access to the SQLite backend behind one readiness test. Init replaces the backend, starts
 * its load and waits frame by frame, while the load's callback is what sets isInit. The generation
 * counter ties a callback and a waiting routine to the Init that started them. Reads, writes and
 * deletes check Usable first, so an unready store or an empty key never reaches the backend.
 */
#include "net/SqlMgr.h"

#include "net/SQLiteAndroid.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace K_SDK {

engine::Routine SqlMgr::Init() {
    // The routine holds its own shared_ptr, so the manager outlives the wait; shared_from_this
    // requires that a shared_ptr already owns it.
    return InitRoutine(shared_from_this());
}

engine::Routine SqlMgr::InitRoutine(std::shared_ptr<SqlMgr> self) {
    self->Clear();
    // Read after Clear, which moves the counter on. If Clear makes it 5, a later Init makes it 6
    // and this routine stops at its next check.
    const std::uint64_t generation = self->generation_;
    auto backend = SQLiteAndroid::Create();
    self->playerData = backend;
    // On the heap because the callback may arrive after the routine has timed out and its locals
    // are gone.
    auto loaded = std::make_shared<bool>(false);
    // Weak, so a backend that keeps the callback doesn't keep alive the manager that owns it.
    std::weak_ptr<SqlMgr> weak = self;
    backend->LoadData([weak, generation, loaded] {
        *loaded = true;
        auto mgr = weak.lock();
        if (mgr && mgr->generation_ == generation && mgr->playerData) mgr->isInit = true;
    });
    const double deadline = engine::Engine::Get().time().time + self->settings.initTimeoutSeconds;
    // A load that answers inside LoadData skips the loop, and Init ends without waiting a frame.
    while (!*loaded) {
        // Comes before the time-out test: a superseded routine reaching its deadline would
        // otherwise clear the newer backend.
        if (self->generation_ != generation) co_return;
        if (engine::Engine::Get().time().time >= deadline) {
            engine::LogError("SqlMgr.Init: the SQLite helper did not answer within " +
                             std::to_string(self->settings.initTimeoutSeconds) +
                             " s; the SQLite store stays closed");
            self->Clear();
            co_return;
        }
        co_await engine::NextFrame();
    }
}

void SqlMgr::SetString(const std::string& key, const std::string& value) {
    if (Usable(key)) playerData->SetValue_String(key, value);
}
void SqlMgr::SetInt(const std::string& key, std::int32_t value) {
    if (Usable(key)) playerData->SetValue_Int(key, value);
}
void SqlMgr::SetLong(const std::string& key, std::int64_t value) {
    if (Usable(key)) playerData->SetValue_Long(key, value);
}
void SqlMgr::SetFloat(const std::string& key, float value) {
    if (Usable(key)) playerData->SetValue_Float(key, value);
}

std::string SqlMgr::GetString(const std::string& key, const std::string& defaultValue) const {
    return Usable(key) ? playerData->GetValue_String(key, defaultValue) : defaultValue;
}
std::int32_t SqlMgr::GetInt(const std::string& key, std::int32_t defaultValue) const {
    return Usable(key) ? playerData->GetValue_Int(key, defaultValue) : defaultValue;
}
std::int64_t SqlMgr::GetLong(const std::string& key, std::int64_t defaultValue) const {
    return Usable(key) ? playerData->GetValue_Long(key, defaultValue) : defaultValue;
}
float SqlMgr::GetFloat(const std::string& key, float defaultValue) const {
    return Usable(key) ? playerData->GetValue_Float(key, defaultValue) : defaultValue;
}

bool SqlMgr::HasKey(const std::string& key) const {
    return Usable(key) && playerData->ContainsKey(key);
}

void SqlMgr::DeleteValue(const std::string& keys) {
    if (Usable(keys)) playerData->DeleteValue(keys);
}

void SqlMgr::Clear() {
    // Moved on before the backend closes, so a callback arriving during Close is already out of
    // date and can't set isInit.
    ++generation_;
    if (playerData) playerData->Close();
    playerData.reset();
    isInit = false;
}

}  // namespace K_SDK
