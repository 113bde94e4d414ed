/*
 * Runs single bundle requests, either from files shipped with the program or from a cache, a
 * shipped file or a server. Create sets the names and the expected hash, LoadAB picks a source,
 * and a routine named "IWait" waits for it, stores the bundle and calls Finish, which reports
 * through OnDone. A request that found no bundle takes the same way out with _assetBundle left
 * empty. OnComplete and OnFiald destroy the request's object, call the hide hook and then the
 * callback.
 */
#include "assets/AssetRequest.h"

#include <filesystem>
#include <system_error>

#include <fstream>
#include "assets/Asset.h"
#include "assets/AssetConfig.h"
#include "core/MonoSingleton.h"
#include "core/RunLocal.h"
#include "core/build_setting.h"
#include "core/random.h"
#include "core/tools.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/fs/atomic_file.h"

namespace Korvane::Asset {

engine::SceneObject* AssetRequestBase::MakeObject() {
    auto* parent = Core::MonoSingletonCreator::FindGameObject("[AssetRequest]", true, true);
    // The random number is only a first name; Create renames the object after its bundle.
    const auto id = Core::SharedRandom::Range(10000, 99999999 - 1);
    return engine::SceneObject::Create(std::to_string(id), parent);
}

void AssetRequestBase::Create(const std::string& sbName, bool isShowLoadUI,
                              std::function<void()> complete, std::function<void()> fiald) {
    abName = sbName;
    gameObject()->set_name(sbName);
    isShowLoad = isShowLoadUI;
    // An empty callback leaves the one already set in place.
    if (complete) onComplete = std::move(complete);
    if (fiald) onFiald = std::move(fiald);
    if (auto config = AssetConfig::GetAbConfig(sbName)) {
        realName = config->RealName;
        if (!config->Md5.empty()) md5 = config->Md5;
    } else {
        realName = sbName;
    }
}

void AssetRequestBase::Destroy() {
    if (gameObject()) engine::Destroy(gameObject());
}

void AssetRequestBase::OnComplete() {
    Destroy();
    if (auto& hide = Asset::OnHideResLoad()) hide(isShowLoad);
    // Callbacks may start new loads of the same name; run a copy.
    if (auto callback = onComplete) callback();
}

void AssetRequestBase::OnFiald() {
    Destroy();
    try {
        if (auto& hide = Asset::OnHideResLoad()) hide(isShowLoad);
        if (auto callback = onFiald) callback();
    } catch (const std::exception& e) {
        engine::LogError(e.what());
    }
}

void AssetRequestBase::SetUseTime() {
    useTime = AssetUtility::NowTime() - startTime;
}

void AssetRequestBase::Log(const std::string& text) {
    if (AssetConfig::ShowLog()) engine::LogInfo(text);
}

void AssetRequestBase::Finish() {
    if (finished_) return;
    // Set before the call, so a Finish reached again from inside OnDone returns at once and OnDone
    // runs no more than once.
    finished_ = true;
    if (OnDone) OnDone(this);
}

// Each pass takes a file load first and a download second. It loops when a source has been
// replaced by another: after an unreadable cached copy, or after a download that is tried again.
engine::Routine AssetRequestBase::WaitForSources() {
    while (true) {
        if (auto request = LoadingFile()) {
            co_await request;
            // A missing bundle is final unless the file came from the cache. StartSource(false)
            // clears fromCache_, so the cache can send the loop round only once.
            if (request->assetBundle() || !fromCache_) {
                _assetBundle = request->assetBundle();
                break;
            }
            OnCachedCopyUnreadable();
            continue;
        }
        // The web request is built before it is sent; startTime above zero shows that a source was
        // started, so an unsent request is not waited on.
        if (auto request = Downloading(); request && startTime > 0) {
            co_await request;
            if (isError() && isCanReLoad) {
                ReLoad();
                continue;
            }
            if (isError())
                OnDownloadFailed(*request);
            else
                _assetBundle = TakeDownload();
            break;
        }
        // Nothing could be started.
        co_await engine::NextFrame();
        break;
    }
    SetUseTime();
    Finish();
}

std::string& AssetRequest_Builtin::playAssetPackRequest() {
    static Core::RunLocal<std::string> perRun;
    return perRun.get();
}

engine::Routine AssetRequest_Builtin::LoadGoogleAppBundlePack() {
    if (!K_SDK::BuildSetting::IsAppBundle()) {
        engine::LogInfo("====is not aab");
        co_await engine::NextFrame();
        co_return;
    }
    // The asset pack stands beside the streaming assets as the folder AssetPacks/pack.
    const std::filesystem::path pack =
        std::filesystem::path(engine::Application::streamingAssetsPath()).parent_path() /
        "AssetPacks" / "pack";
    std::error_code ec;
    if (std::filesystem::is_directory(pack, ec)) {
        engine::LogWarning("====Pack 资源加载成功");
        playAssetPackRequest() = pack.string();
    } else {
        // The pack path stays as it was; while it is empty, LoadAB starts no load and IWait ends
        // the request without a bundle.
        engine::LogError("==Couldn't load google bundle pack : " +
                         std::string(ec ? ec.message() : "PackUnavailable"));
    }
    co_await engine::NextFrame();
}

void AssetRequest_Builtin::LoadAB() {
    Log("AssetRequest_Builtin->开始加载AB:" + realName);
    std::string path;
    // GetAbPath checks the name itself; the pack path is joined by hand, so that branch has to
    // call IsSafeName.
    if (!K_SDK::BuildSetting::IsAppBundle())
        path = AssetUtility::GetAbPath(realName);
    else if (!playAssetPackRequest().empty() && AssetUtility::IsSafeName(realName))
        path = playAssetPackRequest() + "/" + realName;
    if (!path.empty()) {
        startTime = AssetUtility::NowTime();
        abRequest = engine::AssetBundle::LoadFromFileAsync(path);
    }
    // The load must be started before this, as IWait gives up when abRequest is empty. Stopping by
    // name first leaves one wait running when Start does the same.
    engine::StopRoutine(this, "IWait");
    engine::StartRoutine(this, IWait(), "IWait");
}

void AssetRequest_Builtin::Start() {
    if (abRequest && startTime > 0) {
        engine::StopRoutine(this, "IWait");
        engine::StartRoutine(this, IWait(), "IWait");
    }
}

bool AssetRequest_Builtin::isDone() {
    // A load that ended without a bundle does not count as done here; IWait is what ends such a
    // request.
    const bool done = abRequest && abRequest->isDone() && abRequest->assetBundle();
    if (done && useTime <= 0) SetUseTime();
    return done;
}

engine::Routine AssetRequest_Builtin::IWait() {
    if (!abRequest) {
        // Nothing to load (no pack, or a name that is no file name): fail, never hang.
        co_await engine::NextFrame();
        Finish();
        co_return;
    }
    // The local copy keeps the wait on the request it began with, even if abRequest is replaced
    // meanwhile.
    auto request = abRequest;
    co_await request;
    _assetBundle = request->assetBundle();
    SetUseTime();
    Finish();
}

void AssetRequest_AppRemote::Create(const std::string& sbName, bool isShowLoadUI,
                                    std::function<void()> complete, std::function<void()> fiald) {
    // The base goes first because the web request's address is made from the realName it sets.
    AssetRequestBase::Create(sbName, isShowLoadUI, std::move(complete), std::move(fiald));
    BuildWebRequest();
}

void AssetRequest_AppRemote::BuildWebRequest() {
    DropWebRequest();
    const std::string& base = AssetConfig::cdnUrl_AppRemote();
    // A search backwards from position 0 can match only at the start, so this tests the prefix. On
    // either early return webRequest stays empty, which callers must check.
    if (base.rfind("https://", 0) != 0) {
        engine::LogError("AssetRequest_AppRemote: the bundle server must be an https address: \"" +
                         base + "\"");
        return;
    }
    if (!AssetUtility::IsSafeName(realName)) return;
    std::string url = base;
    if (url.back() != '/') url += '/';
    url += "StreamingAssets/" + AssetUtility::GetPlatformName() + "/" + realName;
    webRequest = web::WebRequest::Get(url);
    webRequest->timeout = 30;
}

void AssetRequest_AppRemote::DropWebRequest() {
    if (webRequest) webRequest->Dispose();
    webRequest.reset();
}

void AssetRequest_AppRemote::OnDestroy() {
    DropWebRequest();
}

// The file is named after the bundle without its hash, so a new version replaces the old one. The
// name therefore can't tell the version, and the hash is kept in the stored settings.
std::string AssetRequest_AppRemote::CachePath() const {
    return (std::filesystem::path(engine::Application::persistentDataPath()) / "abRes" / abName)
        .string();
}

void AssetRequest_AppRemote::LoadAB() {
    // The name goes into the cache path and the settings key, so a bad one starts no source and
    // the routine ends without a bundle.
    if (!AssetUtility::IsSafeName(abName)) {
        DropWebRequest();
        engine::StartRoutine(this, WaitForSources(), "IWait");
        return;
    }
    const std::string stored = engine::StoredSettings::GetString("md5_" + abName);
    // With a hash in the map and none stored, the bundle is stale and is downloaded. Without a
    // hash in the map there is nothing to compare, so a file on disk will do.
    stale_ = !md5.empty() && md5 != stored;
    StartSource(true);
    engine::StopRoutine(this, "IWait");
    engine::StartRoutine(this, WaitForSources(), "IWait");
}

// Tries the cached copy, then the shipped file, then the server. A stale bundle skips both files;
// cacheAllowed set to false skips only the cache, so an unreadable copy can still be followed by
// the shipped file.
void AssetRequest_AppRemote::StartSource(bool cacheAllowed) {
    std::error_code ec;
    const std::string builtin = AssetUtility::GetAbPath(abName);
    abRequest.reset();
    fromCache_ = false;
    if (cacheAllowed && !stale_ && std::filesystem::exists(CachePath(), ec)) {
        DropWebRequest();
        Log("AssetRequest_AppRemote->开始加载缓存AB:" + CachePath());
        startTime = AssetUtility::NowTime();
        abRequest = engine::AssetBundle::LoadFromFileAsync(CachePath());
        fromCache_ = true;
    } else if (!stale_ && !builtin.empty() && std::filesystem::exists(builtin, ec)) {
        Log("AssetRequest_AppRemote->开始加载内部AB:" + builtin);
        startTime = AssetUtility::NowTime();
        abRequest = engine::AssetBundle::LoadFromFileAsync(builtin);
    } else {
        // The cache branch drops the request made in Create, so it is built anew when that copy
        // proves unreadable.
        if (!webRequest) BuildWebRequest();
        if (webRequest && state == -1) {
            Log("AssetRequest_AppRemote->开始加载远端AB:" + realName);
            webRequest->Send();
            startTime = AssetUtility::NowTime();
            if (auto& show = Asset::OnShowResLoad()) show(isShowLoad);
        }
    }
}

void AssetRequest_AppRemote::LoadLocalAb(const std::string& abPath) {
    startTime = AssetUtility::NowTime();
    abRequest = engine::AssetBundle::LoadFromFileAsync(abPath);
}

void AssetRequest_AppRemote::Start() {
    if ((webRequest || abRequest) && startTime > 0) {
        engine::StopRoutine(this, "IWait");
        engine::StartRoutine(this, WaitForSources(), "IWait");
    }
}

bool AssetRequest_AppRemote::isDone() {
    // A file load goes first, since a web request that was built but not sent may still stand
    // beside it.
    if (abRequest) return abRequest->isDone();
    if (webRequest) return webRequest->isDone();
    return false;
}

bool AssetRequest_AppRemote::isError() {
    if (abRequest) return false;
    // Having no web request counts as an error, because then nothing can deliver the bundle.
    return !webRequest || (webRequest->isDone() && webRequest->result() != web::WebResult::Success);
}

void AssetRequest_AppRemote::ReLoad() {
    if (reLoadCount <= 0) return;
    --reLoadCount;
    // With a count of 2, the first retry leaves 1 and allows another; the second leaves 0, so a
    // further failure goes to OnDownloadFailed.
    isCanReLoad = reLoadCount > 0;
    BuildWebRequest();
    if (webRequest) webRequest->Send();
}

// Call only after a successful download, as webRequest is used unchecked. The hash is compared
// before writing, so a mismatch leaves an earlier cached copy untouched.
std::shared_ptr<engine::AssetBundle> AssetRequest_AppRemote::TakeDownload() {
    const auto& bytes = webRequest->downloadHandler()->data();
    const std::string got = K_SDK::Tools::md5(std::string(bytes.begin(), bytes.end()));
    if (!md5.empty() && got != md5) {
        engine::LogError("AssetRequest_AppRemote: the download of " + abName +
                         " does not match its hash; not kept");
        return nullptr;
    }
    const std::filesystem::path file = CachePath();
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::string error;
    const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!platform_fs::ReplaceFile(file.string(), data, platform_fs::kSharedFile, error)) {
        engine::LogError("AssetRequest_AppRemote: can't write " + error);
        return nullptr;
    }
    engine::LogInfo("资源保存成功!" + file.string());
    auto bundle = engine::AssetBundle::LoadFromFile(file.string());
    if (!bundle) {
        // Removed so that a later load does not find a file that can't be opened.
        std::filesystem::remove(file, ec);
        return nullptr;
    }
    // Recorded last: if the run stops between writing the file and this line, a changed hash still
    // differs from the stored one and the bundle is downloaded again.
    engine::StoredSettings::SetString("md5_" + abName, md5);
    engine::StoredSettings::Save();
    return bundle;
}

void AssetRequest_AppRemote::OnCachedCopyUnreadable() {
    std::error_code ec;
    std::filesystem::remove(CachePath(), ec);
    // With the stored hash gone, a later LoadAB treats a bundle with a listed hash as stale.
    engine::StoredSettings::DeleteKey("md5_" + abName);
    engine::StoredSettings::Save();
    StartSource(false);
}

}  // namespace Korvane::Asset
