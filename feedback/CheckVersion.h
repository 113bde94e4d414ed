// Whether a newer version of the app exists for this channel: the version table comes from
// the remote value "Version" on the English-store channels, else from the caller's address,
// and the caller gets this channel's row, or none. Each check answers its own caller exactly
// once, however checks overlap.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/MonoSingleton.h"
#include "feedback/VersionInfos.h"
#include "platform/engine/routine.h"

namespace K_SDK {

class CheckVersion : public Korvane::Core::MonoSingleton<CheckVersion> {
  public:
    using Action = std::function<void(const std::optional<VersionInfo>&)>;
    // Rounds of one second of game time the remote table is waited for.
    static constexpr int kWaitRounds = 30;

    void StartCheck(Action action, const std::string& url);
    static bool IsEn();
    // Answers the latest check still waiting for the remote table, once the fetch is done.
    void RemoteFetchCallBack();
    // "===VersionInfo:" and the text to the information log; none when it is not a table.
    static std::optional<VersionInfo> GetCurVersionInfo(const std::string& json);

    // The caller of the latest check.
    Action action;

  private:
    // One check: its caller, answered once.
    struct Check {
        Action action;
        bool answered = false;
        void Answer(const std::optional<VersionInfo>& info);
    };
    static void RemoteFetchCallBack(const std::shared_ptr<Check>& check);
    engine::Routine IWaitRemoteConfigFetchComplete(std::shared_ptr<Check> check);

    std::weak_ptr<Check> latest_;
};

}  // namespace K_SDK
