// One bundle load for the load queue: a component on its own object under "[AssetRequest]"
// that reports back once, through OnDone, whether it holds a bundle.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/bundle.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene_object.h"
#include "platform/web/web_request.h"

namespace Korvane::Asset {

class AssetRequestBase : public engine::Component {
  public:
    std::string abName;
    std::string realName;
    std::string md5;
    std::function<void()> onComplete;
    std::function<void()> onFiald;
    std::function<void(AssetRequestBase*)> OnDone;
    double useTime = 0;
    double startTime = 0;
    bool isShowLoad = false;
    int state = -1;
    bool isCanReLoad = false;

    virtual void Create(const std::string& sbName, bool isShowLoadUI,
                        std::function<void()> complete, std::function<void()> fiald);
    virtual std::shared_ptr<engine::AssetBundle> assetBundle() { return nullptr; }
    virtual bool isDone() { return false; }
    virtual bool isError() { return false; }
    virtual void LoadAB() {}
    virtual void ReLoad() {}

    // Destroys the request's object, then hides the veil and runs the completion callbacks.
    void OnComplete();
    void OnFiald();
    void Destroy();
    void SetUseTime();
    static void Log(const std::string& text);

  protected:
    // Puts a new request of kind T on a randomly named object under "[AssetRequest]".
    template <class T>
    static T* Make();
    static engine::SceneObject* MakeObject();
    // Reports to the queue; a second report is ignored.
    void Finish();

    // The wait of the kinds that read a bundle file or download one: awaits the source under
    // way and goes on with the next one the kind starts, until a source ends with a bundle or
    // none is left, then reports. The kinds differ only in the hooks below.
    engine::Routine WaitForSources();
    // The bundle file loading, and the download, under way; none when there is none.
    virtual std::shared_ptr<engine::AssetBundleCreateRequest> LoadingFile() { return nullptr; }
    virtual std::shared_ptr<web::WebRequest> Downloading() { return nullptr; }
    // The cached copy (fromCache_) held no bundle: drop it and start the next source, leaving
    // fromCache_ unset.
    virtual void OnCachedCopyUnreadable() { fromCache_ = false; }
    // The download failed and no retry is left.
    virtual void OnDownloadFailed(const web::WebRequest&) {}
    // The bundle of a finished download, kept the kind's way; none when it is unusable.
    virtual std::shared_ptr<engine::AssetBundle> TakeDownload() { return nullptr; }

    std::shared_ptr<engine::AssetBundle> _assetBundle;
    bool fromCache_ = false;

  private:
    bool finished_ = false;
};

template <class T>
T* AssetRequestBase::Make() {
    return MakeObject()->AddComponent<T>();
}

// Loads the bundle's file from the streaming assets, or from the install-time asset pack in
// app-bundle builds.
class AssetRequest_Builtin : public AssetRequestBase {
  public:
    static AssetRequest_Builtin* alloc() { return Make<AssetRequest_Builtin>(); }

    std::shared_ptr<engine::AssetBundle> assetBundle() override { return _assetBundle; }
    bool isDone() override;
    bool isError() override { return abRequest == nullptr; }
    void LoadAB() override;
    void Start() override;

    // Run once by the library's start-up: finds the asset pack "pack" in app-bundle builds.
    static engine::Routine LoadGoogleAppBundlePack();
    // The folder of the retrieved pack, empty when there is none.
    static std::string& playAssetPackRequest();

    std::shared_ptr<engine::AssetBundleCreateRequest> abRequest;

  private:
    engine::Routine IWait();
};

// Downloads the bundle from the bundle server, keeping a checked copy in "abRes" under the
// persistent data folder; a fresh cached or built-in copy is used without a download.
class AssetRequest_AppRemote : public AssetRequestBase {
  public:
    static AssetRequest_AppRemote* alloc() { return Make<AssetRequest_AppRemote>(); }

    void Create(const std::string& sbName, bool isShowLoadUI, std::function<void()> complete,
                std::function<void()> fiald) override;
    std::shared_ptr<engine::AssetBundle> assetBundle() override { return _assetBundle; }
    bool isDone() override;
    bool isError() override;
    void LoadAB() override;
    void ReLoad() override;
    void Start() override;
    void OnDestroy() override;
    // Loads the bundle from a file of the caller's choosing instead.
    void LoadLocalAb(const std::string& abPath);

    std::shared_ptr<engine::AssetBundleCreateRequest> abRequest;
    std::shared_ptr<web::WebRequest> webRequest;
    int reLoadCount = 1;

  private:
    void BuildWebRequest();
    void DropWebRequest();
    // Starts the first source that applies: the cache, the built-in file, the download.
    void StartSource(bool cacheAllowed);
    std::string CachePath() const;
    std::shared_ptr<engine::AssetBundleCreateRequest> LoadingFile() override { return abRequest; }
    std::shared_ptr<web::WebRequest> Downloading() override { return webRequest; }
    // Forgets the cached copy and its hash, then tries the built-in file or the download.
    void OnCachedCopyUnreadable() override;
    // Checks and stores a finished download; the bundle loaded from it, or none.
    std::shared_ptr<engine::AssetBundle> TakeDownload() override;
    bool stale_ = false;
};

}  // namespace Korvane::Asset
