/*
 * Runs version checks, each ending with a version row or none for its caller. StartCheck picks the
 * path: none at once for hard-core builds, the remote table on English-store channels, else a
 * download, or none when the address is empty. Text that arrives goes through GetCurVersionInfo,
 * and the outcome through Check::Answer.
 */
#include "feedback/CheckVersion.h"

#include <utility>

#include "core/log.h"
#include "core/tools.h"
#include "feedback/RemoteConfig.h"
#include "net/HttpClient.h"
#include "platform/engine/log.h"

namespace K_SDK {

void CheckVersion::Check::Answer(const std::optional<VersionInfo>& info) {
    if (answered) return;
    // Set before the callback runs, so a callback that leads back here is not called twice.
    answered = true;
    if (action) action(info);
}

void CheckVersion::StartCheck(Action callback, const std::string& url) {
    action = callback;
    // The caller travels with its own check, so a later check never takes over an earlier
    // one's pending answer.
    auto check = std::make_shared<Check>();
    check->action = std::move(callback);
    // Only a weak reference: the waiting routine or the download callback keeps the check alive,
    // and once neither does, RemoteFetchCallBack() finds nothing to answer.
    latest_ = check;
    if (Tools::IsHardCore()) {
        check->Answer(std::nullopt);
        return;
    }
    if (IsEn()) {
        if (RemoteConfig::isFetchComplete())
            RemoteFetchCallBack(check);
        else
            engine::StartRoutine(this, IWaitRemoteConfigFetchComplete(check),
                                 "IWaitRemoteConfigFetchComplete");
        return;
    }
    if (!url.empty()) {
        Korvane::Core::HttpClient::Get(url, [check](Korvane::Core::HttpRet& ret) {
            if (ret.isOk()) {
                check->Answer(GetCurVersionInfo(ret.text()));
            } else {
                engine::LogInfo("Version Url Request Error");
                check->Answer(std::nullopt);
            }
        });
        return;
    }
    check->Answer(std::nullopt);
}

bool CheckVersion::IsEn() {
    const ChannelID channel = Tools::Channel();
    return channel == ChannelID::GooglePlay || channel == ChannelID::IOS_EN ||
           channel == ChannelID::Infinix;
}

void CheckVersion::RemoteFetchCallBack() {
    if (auto check = latest_.lock()) RemoteFetchCallBack(check);
}

void CheckVersion::RemoteFetchCallBack(const std::shared_ptr<Check>& check) {
    // The routine and the public overload can both reach one check. An unfinished fetch returns
    // without answering, so the wait goes on.
    if (!RemoteConfig::isFetchComplete() || check->answered) return;
    const std::string value = RemoteConfig::GetVersion().value_or("");
    if (value.empty())
        check->Answer(std::nullopt);
    else
        check->Answer(GetCurVersionInfo(value));
}

std::optional<VersionInfo> CheckVersion::GetCurVersionInfo(const std::string& json) {
    Log::i("===VersionInfo:" + json);
    auto table = Korvane::Core::JsonUtil::FromJson<VersionInfos>(json);
    if (!table) return std::nullopt;
    return table->GetVersionInfo();
}

engine::Routine CheckVersion::IWaitRemoteConfigFetchComplete(std::shared_ptr<Check> check) {
    for (int round = 0; round < kWaitRounds; ++round) {
        // Waits before looking: a fetch that ends after 2.5 s is noticed at 3 s, and the last look
        // comes at 30 s.
        co_await engine::WaitForSeconds(1.0f);
        if (RemoteConfig::isFetchComplete()) {
            RemoteFetchCallBack(check);
            co_return;
        }
    }
    if (!RemoteConfig::isFetchComplete()) {
        engine::LogInfo("RemoteConfig Version Time Out");
        check->Answer(std::nullopt);
    }
}

}  // namespace K_SDK
