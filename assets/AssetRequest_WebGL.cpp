/*
 * Fetches one asset bundle from a local file or by https download and hands it to the base class's
 * wait. Create settles the address, which leaves webRequest or localPath_ set, or neither when the
 * address is refused. LoadAB then starts a file load, a cached copy or the download, and the
 * routine that waits for it. That routine comes back through the hooks: TakeDownload checks and
 * stores the bytes, and OnCachedCopyUnreadable replaces a bad cached copy with a download. isDone
 * and isError read the same abRequest and webRequest, so each change of source has to keep the two
 * in step.
 */
#include "assets/AssetRequest_WebGL.h"

#include "assets/Asset.h"
#include "assets/AssetConfig.h"
#include "core/tools.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"

namespace Korvane::Asset {
namespace {

bool FailedTransfer(const web::WebRequest& request) {
    return request.result() == web::WebResult::ConnectionError ||
           request.result() == web::WebResult::ProtocolError;
}

}  // namespace

std::string AssetRequest_WebGL::WebRequestUrl(const std::string& realName) {
    if (!AssetUtility::IsSafeName(realName)) {
        engine::LogError("AssetRequest_WebGL: \"" + realName + "\" is not a bundle file name");
        return {};
    }
    if (AssetConfig::requestType() == AssetConfig::AssetRequestEnum::Webgl_weixin)
        return AssetUtility::GetAbPath(realName);
    const std::string& base = AssetConfig::cdnUrl_AppRemote();
    if (base.empty()) {
        // An absolute folder already brings the root slash of the file address.
        const std::string folder = engine::Application::streamingAssetsPath();
        const std::string prefix =
            !folder.empty() && folder.front() == '/' ? "file://" : "file:///";
        return prefix + folder + "/WebGL/" + realName;
    }
    if (base.rfind("https://", 0) != 0) {
        engine::LogError("AssetRequest_WebGL: the bundle server must be an https address: \"" +
                         base + "\"");
        return {};
    }
    std::string address = base;
    if (address.back() != '/') address += '/';
    return address + "StreamingAssets/" + AssetUtility::GetPlatformName() + "/" + realName;
}

engine::Hash128 AssetRequest_WebGL::CacheHash(const std::string& md5, const std::string& realName) {
    // LoadAB, TakeDownload and OnCachedCopyUnreadable must all derive the version here, or a
    // stored copy would not be found or removed. Without an md5 the file name stands in, so new
    // content under an unchanged name keeps its old version.
    return engine::Hash128::Compute(md5.empty() ? realName : md5);
}

bool AssetRequest_WebGL::ThroughCache() {
    return !AssetConfig::cdnUrl_AppRemote().empty();
}

void AssetRequest_WebGL::Create(const std::string& sbName, bool isShowLoadUI,
                                std::function<void()> complete, std::function<void()> fiald) {
    AssetRequestBase::Create(sbName, isShowLoadUI, std::move(complete), std::move(fiald));
    BuildWebRequest();
}

void AssetRequest_WebGL::BuildWebRequest() {
    // Both sources are cleared first, so at most one is set afterwards. An empty address leaves
    // both unset: LoadAB then starts no source and isError returns true.
    DropWebRequest();
    localPath_.clear();
    url = WebRequestUrl(realName);
    if (url.empty()) return;
    if (url.rfind("https://", 0) == 0) {
        webRequest = web::WebRequest::Get(url);
        webRequest->timeout = 30;
    } else if (url.rfind("file://", 0) == 0) {
        localPath_ = url.substr(7);
    } else {
        localPath_ = url;
    }
}

void AssetRequest_WebGL::DropWebRequest() {
    // The request is shared, so other holders may outlive this reset; Dispose ends it explicitly.
    if (webRequest) webRequest->Dispose();
    webRequest.reset();
}

void AssetRequest_WebGL::OnDestroy() {
    DropWebRequest();
}

void AssetRequest_WebGL::LoadAB() {
    if ((webRequest || !localPath_.empty()) && state == -1) {
        Log("AssetRequest_WebGL->开始加载AB->:" + abName);
        startTime = AssetUtility::NowTime();
        const engine::Hash128 hash = CacheHash(md5, realName);
        if (!localPath_.empty()) {
            abRequest = engine::AssetBundle::LoadFromFileAsync(localPath_);
        } else if (ThroughCache() && engine::BundleCache::IsVersionCached(abName, hash)) {
            // Create had already built a request; it is dropped unsent, so that only the cached
            // file counts as the source under way.
            DropWebRequest();
            abRequest =
                engine::AssetBundle::LoadFromFileAsync(engine::BundleCache::PathFor(abName, hash));
            fromCache_ = true;
        } else {
            // webRequest is set here: the outer condition needs one of the two sources, and
            // localPath_ is empty in this branch.
            webRequest->Send();
        }
        if (auto& show = Asset::OnShowResLoad()) show(isShowLoad);
    }
    // Stopping the routine by name before starting it keeps a single wait per request, also when
    // Start does the same after LoadAB.
    engine::StopRoutine(this, "IWait");
    engine::StartRoutine(this, WaitForSources(), "IWait");
}

void AssetRequest_WebGL::Start() {
    if ((webRequest || abRequest) && startTime > 0) {
        engine::StopRoutine(this, "IWait");
        engine::StartRoutine(this, WaitForSources(), "IWait");
    }
}

bool AssetRequest_WebGL::isDone() {
    // A file load takes precedence over the download. A failed transfer is never done; it shows
    // through isError instead.
    if (abRequest) return abRequest->isDone();
    if (!webRequest || FailedTransfer(*webRequest)) return false;
    const bool done = webRequest->isDone();
    if (done && useTime <= 0) SetUseTime();
    return done;
}

bool AssetRequest_WebGL::isError() {
    if (abRequest) return false;
    return !webRequest || FailedTransfer(*webRequest);
}

void AssetRequest_WebGL::ReLoad() {
    if (reLoadCount <= 0) return;
    // From 3, three calls leave 2, 1 and 0 and set isCanReLoad to true, true and false; a fourth
    // returns at the check above.
    --reLoadCount;
    isCanReLoad = reLoadCount > 0;
    BuildWebRequest();
    if (webRequest) webRequest->Send();
    if (auto& show = Asset::OnShowResLoad()) show(isShowLoad);
}

std::shared_ptr<engine::AssetBundle> AssetRequest_WebGL::TakeDownload() {
    const auto& bytes = webRequest->downloadHandler()->data();
    // The hash is checked before the bytes are loaded or stored, so a mismatch never reaches the
    // cache. An empty md5 skips the check.
    if (!md5.empty() && K_SDK::Tools::md5(std::string(bytes.begin(), bytes.end())) != md5) {
        engine::LogError("AssetRequest_WebGL: the download of " + abName +
                         " does not match its hash; not kept");
        return nullptr;
    }
    // The file on the server is named by its map item; the bundle keeps its own name, which
    // templates and loads refer to it by.
    auto bundle = engine::AssetBundle::LoadFromMemory(bytes, abName);
    if (!bundle) {
        engine::LogError("AssetRequest_WebGL: the download of " + abName +
                         " is not an asset bundle");
        return nullptr;
    }
    if (ThroughCache()) {
        std::string error;
        // A failed store costs only the cached copy: the bundle already loaded from memory is
        // still returned.
        if (!engine::BundleCache::Store(abName, CacheHash(md5, realName), bytes, &error))
            engine::LogWarning("AssetRequest_WebGL: " + abName +
                               " is not kept in the bundle cache: " + error);
    }
    return bundle;
}

void AssetRequest_WebGL::OnCachedCopyUnreadable() {
    engine::LogWarning("AssetRequest_WebGL: the cached copy of " + abName +
                       " doesn't load; downloading it again");
    engine::BundleCache::Remove(abName, CacheHash(md5, realName));
    // isDone and isError look at abRequest first, so a leftover file load would hide the new
    // download. The request has to be rebuilt because LoadAB dropped it, and reLoadCount is not
    // charged for this.
    abRequest.reset();
    fromCache_ = false;
    BuildWebRequest();
    if (webRequest) webRequest->Send();
}

void AssetRequest_WebGL::OnDownloadFailed(const web::WebRequest& request) {
    engine::LogWarning("AssetRequest_WebGL: the download of " + abName +
                       " failed: " + request.error());
}

}  // namespace Korvane::Asset
