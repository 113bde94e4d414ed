// The asset library: loads asset bundles by name through a bounded queue and hands out typed
// assets from them. The game reaches it through the front end in ABMgr.h.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/AssetAsync.h"
#include "core/MonoSingleton.h"
#include "platform/engine/bundle.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene_object.h"

namespace engine {
class Image;
}

namespace Korvane::Asset {

class AssetRequestBase;
using Action = std::function<void()>;

std::string ToLower(std::string text);

// The loader behind the facade.
class IAssetInterface {
  public:
    virtual ~IAssetInterface() = default;
    virtual void Init() = 0;
    virtual bool IsAnyLoading() = 0;
    virtual bool IsLoading(const std::string& sAbName) = 0;
    virtual bool HasAb(const std::string& abName) = 0;
    virtual void LoadABAsync(const std::string& sAbName, Action onComplete, Action onFiald) = 0;
    virtual void LoadABAsync(const std::string& sAbName, bool isShowLoad, Action onComplete,
                             Action onFiald) = 0;
    virtual void LoadAB(const std::string& sAbName, Action onComplete, Action onFiald) = 0;
    virtual std::shared_ptr<engine::Asset> LoadAsset(const std::string& sAbName,
                                                     const std::string& assetName,
                                                     engine::AssetType type) = 0;
    template <class T>
    std::shared_ptr<T> LoadAsset(const std::string& sAbName, const std::string& assetName) {
        return std::static_pointer_cast<T>(LoadAsset(sAbName, assetName, T::kType));
    }
    virtual void Unload(const std::string& sAbName, bool unloadAllLoadedObjects) = 0;
    virtual void Update() = 0;
    virtual std::vector<std::string> GetLoadedABNames() = 0;
    virtual void RegisterAB(const std::string& abName,
                            std::shared_ptr<engine::AssetBundle> bundle) = 0;
    virtual std::shared_ptr<engine::AssetBundle> GetAssetBundle(const std::string& abName) = 0;
};

// Holds one loaded bundle, on an object named after it under "[ABGroup]".
class ABObject : public engine::Component {
  public:
    std::string abName;
    std::shared_ptr<engine::AssetBundle> bundle;

    static ABObject* Create(const std::string& abname,
                            std::shared_ptr<engine::AssetBundle> abundle);
    // The asset of that name whatever its type (a picture as its texture); none without one.
    std::shared_ptr<engine::Asset> LoadAsset(const std::string& name);
    std::shared_ptr<engine::Asset> LoadAsset(const std::string& name, engine::AssetType type);
    template <class T>
    std::shared_ptr<T> LoadAsset(const std::string& name) {
        return std::static_pointer_cast<T>(LoadAsset(name, T::kType));
    }
    // Unloads the bundle (and with true the assets it handed out) and destroys the holder.
    void Unload(bool unloadAllLoadedObjects);
    // A holder that goes lets go of its bundle, so the name can be loaded again.
    void OnDestroy() override;
};

// The one loader: a table of loads in flight, a table of loaded bundles, and a bounded
// number of requests running at once.
class AssetMobile : public IAssetInterface {
  public:
    void Init() override;
    bool IsAnyLoading() override { return !_AssetRequests.empty(); }
    bool IsLoading(const std::string& sAbName) override {
        return _AssetRequests.count(sAbName) > 0;
    }
    bool HasAb(const std::string& abName) override { return _ABLoaded.count(abName) > 0; }
    void LoadABAsync(const std::string& sAbName, Action onComplete, Action onFiald) override;
    void LoadABAsync(const std::string& sAbName, bool isShowLoad, Action onComplete,
                     Action onFiald) override;
    void LoadAB(const std::string& sAbName, Action onComplete, Action onFiald) override;
    using IAssetInterface::LoadAsset;
    std::shared_ptr<engine::Asset> LoadAsset(const std::string& sAbName,
                                             const std::string& assetName,
                                             engine::AssetType type) override;
    void Unload(const std::string& sAbName, bool unloadAllLoadedObjects) override;
    void Update() override {}
    // The names still in flight (not those loaded).
    std::vector<std::string> GetLoadedABNames() override;
    void RegisterAB(const std::string& abName,
                    std::shared_ptr<engine::AssetBundle> bundle) override;
    std::shared_ptr<engine::AssetBundle> GetAssetBundle(const std::string& abName) override;

    // Shared by every loader of the run: 3 at first, 200 for built-in files.
    static int& maxReqCount();
    static std::size_t RunningCount();
    static std::size_t WaitingCount();

  private:
    AssetRequestBase* GetAssetRequest();
    void AssetRequestDone(AssetRequestBase* abRequest);
    static void Log(const std::string& text);

    std::map<std::string, engine::Ref<AssetRequestBase>> _AssetRequests;
    // Loaded bundles in load order; looked up by name.
    struct Loaded {
        std::vector<std::pair<std::string, engine::Ref<ABObject>>> items;
        std::size_t count(const std::string& name) const;
        engine::Ref<ABObject>* find(const std::string& name);
        void set(const std::string& name, ABObject* object);
        void erase(const std::string& name);
    } _ABLoaded;
};

// Loads a list of bundles; completes once when every non-empty name has completed.
class MultipleAbLoad {
  public:
    MultipleAbLoad(std::vector<std::string> names, bool showLoad, Action complete, Action fiald);
    void Load();

    std::vector<std::string> abNames;
    Action onComplete;
    Action onFiald;
    bool isShowLoad = false;
    int loadCout = 0;
};

// A wait for routines: keeps waiting until every bundle of its list has completed.
class AssetAsyncYieid : public engine::CustomWait {
  public:
    static std::shared_ptr<AssetAsyncYieid> LoadAb(std::vector<std::string> abNames);
    bool keepWaiting() override { return !isLoadOk; }

    std::vector<std::string> abNames;
    std::string fileName;
    std::string tType;
    bool isLoadOk = false;
};

// The library's facade; its per-frame step ticks the loader.
class Asset : public Core::MonoSingleton<Asset> {
  public:
    static std::function<void(bool)>& OnShowResLoad();
    static std::function<void(bool)>& OnHideResLoad();
    static IAssetInterface* Loader();

    static engine::Routine Init();
    static bool IsAnyLoading();
    static bool IsLoading(const std::string& sAbName);
    static std::optional<std::vector<std::string>> GetLoadedABNames();
    static void LoadABAsync(const std::vector<std::string>& abNames, Action callback,
                            Action onFiald);
    static void LoadABAsync(const std::vector<std::string>& abNames, bool isShowLoad,
                            Action callback, Action onFiald);
    static void LoadABAsync(const std::string& sAbName, Action callback, Action onFiald);
    static void LoadABAsync(const std::string& sAbName, bool isShowLoad, Action callback,
                            Action onFiald);
    static engine::Routine LoadAb(std::string abName, bool isShowLoad);
    static engine::Routine LoadAb(std::vector<std::string>& abNames, bool isShowLoad);
    static std::shared_ptr<engine::Asset> LoadAsset(const std::string& abName,
                                                    const std::string& assetName,
                                                    engine::AssetType type);
    template <class T>
    static std::shared_ptr<T> LoadAsset(const std::string& abName, const std::string& assetName) {
        return std::static_pointer_cast<T>(LoadAsset(abName, assetName, T::kType));
    }
    template <class T>
    static void LoadAssetAsync(const std::string& abName, const std::string& assetName,
                               std::function<void(std::shared_ptr<T>)> callback) {
        ::AssetAsync<T>::LoadRes(ToLower(abName), assetName, std::move(callback));
    }
    template <class T>
    static void LoadAssetAsync(const std::string& abName, const std::string& assetName,
                               engine::Image* img) {
        ::AssetAsync<T>::LoadRes(ToLower(abName), assetName, img);
    }
    template <class T>
    static void LoadAssetAsync(const std::string& abName, const std::string& assetName,
                               bool isShowLoad, std::function<void(std::shared_ptr<T>)> callback) {
        ::AssetAsync<T>::LoadRes(ToLower(abName), assetName, isShowLoad, std::move(callback));
    }
    static void Unload(const std::string& abName, bool unloadAllLoadedObjects);
    static bool HasAb(const std::string& abName);
    static std::shared_ptr<engine::AssetBundle> GetAssetBundle(const std::string& abName);
    static void RegisterAB(const std::string& abName, std::shared_ptr<engine::AssetBundle> bundle);
    static void DeleteCacheAB(const std::string& abName, bool UnloadAb);

    void Update() override;

  private:
    static std::unique_ptr<IAssetInterface>& _Loader();
};

}  // namespace Korvane::Asset
