// Bundle requests of the WebGL kinds: the bundle is read from the streaming assets, or
// downloaded from the bundle server, through the engine's bundle cache, with retries.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "assets/AssetRequest.h"
#include "platform/engine/bundle.h"
#include "platform/engine/bundle_cache.h"
#include "platform/engine/routine.h"
#include "platform/web/web_request.h"

namespace Korvane::Asset {

class AssetRequest_WebGL : public AssetRequestBase {
  public:
    static AssetRequest_WebGL* alloc() { return Make<AssetRequest_WebGL>(); }

    // Where the configured kind fetches the file realName from: an https address on the
    // bundle server, or a file of the streaming assets. Empty (logged) when it may fetch
    // nothing: a server that is not https, or a name that is no plain file name.
    static std::string WebRequestUrl(const std::string& realName);
    // The version a download through the bundle cache is kept under.
    static engine::Hash128 CacheHash(const std::string& md5, const std::string& realName);

    void Create(const std::string& sbName, bool isShowLoadUI, std::function<void()> complete,
                std::function<void()> fiald) override;
    std::shared_ptr<engine::AssetBundle> assetBundle() override { return _assetBundle; }
    bool isDone() override;
    bool isError() override;
    void LoadAB() override;
    void ReLoad() override;
    void Start() override;
    void OnDestroy() override;

    std::string url;
    std::shared_ptr<web::WebRequest> webRequest;
    // A file of the streaming assets, or the cached copy, loading; the web layer fetches
    // over https only, so local files are read directly.
    std::shared_ptr<engine::AssetBundleCreateRequest> abRequest;
    int reLoadCount = 3;

  private:
    void BuildWebRequest();
    void DropWebRequest();
    // With a bundle server, downloads go through the bundle cache.
    static bool ThroughCache();
    std::shared_ptr<engine::AssetBundleCreateRequest> LoadingFile() override { return abRequest; }
    std::shared_ptr<web::WebRequest> Downloading() override { return webRequest; }
    // Drops the copy from the bundle cache and downloads the bundle again.
    void OnCachedCopyUnreadable() override;
    void OnDownloadFailed(const web::WebRequest& request) override;
    std::shared_ptr<engine::AssetBundle> TakeDownload() override;
    std::string localPath_;
};

}  // namespace Korvane::Asset
