// The game's way into the asset library: start-up, the game's four bundles, typed loads by
// bundle and asset name, and asynchronous loads into a callback or an image element.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/Asset.h"

namespace engine {
class Image;
}

// The bundles loaded at start-up, in this order.
enum class ABNames { gamedatas = 0, prefabs = 1, sounds = 2, textures = 3 };
// The same bundles numbered differently; only the member names are ever used.
enum class AssetBundleNames { gamedatas = 0, textures = 1, prefabs = 2, sounds = 3 };

const char* MemberName(ABNames name);
const char* MemberName(AssetBundleNames name);
// The member names of ABNames in value order.
std::vector<std::string> StartupBundleNames();

class ABMgr {
  public:
    using Action = Korvane::Asset::Action;

    static engine::Routine Init();
    static void LoadABAsync(const std::string& sAbName, Action callback, Action onFiald);
    static void LoadABAsync(const std::string& sAbName, bool isShowLoad, Action callback,
                            Action onFiald);
    static void LoadABAsync(const std::vector<std::string>& abNames, Action callback,
                            Action onFiald);
    static void LoadABAsync(const std::vector<std::string>& abNames, bool isShowLoad,
                            Action callback, Action onFiald);
    static engine::Routine ILoadAb(std::string abName);
    // Lower-cases the list's entries in place.
    static engine::Routine ILoadAb(std::vector<std::string>& abNames);

    template <class T>
    static std::shared_ptr<T> LoadAsset(const std::string& abName, const std::string& assetName) {
        return Korvane::Asset::Asset::LoadAsset<T>(abName, assetName);
    }
    template <class T>
    static std::shared_ptr<T> LoadAsset(ABNames abName, const std::string& assetName) {
        return Korvane::Asset::Asset::LoadAsset<T>(MemberName(abName), assetName);
    }
    template <class T>
    static void LoadAssetAsync(const std::string& abName, const std::string& assetName,
                               std::function<void(std::shared_ptr<T>)> callbanc);
    template <class T>
    static void LoadAssetAsync(const std::string& abName, const std::string& assetName,
                               engine::Image* img);

    static bool IsAnyLoading();
    static bool IsLoading(const std::string& sAbName);
    static std::optional<std::vector<std::string>> GetLoadedABNames();
    static void Unload(const std::string& abName, bool unloadAll);
    static bool HasAb(const std::string& abName);
    static std::shared_ptr<engine::AssetBundle> GetAssetBundle(const std::string& abName);
};

class AssetBundleManager : public Korvane::Core::MonoSingleton<AssetBundleManager> {
  public:
    template <class T>
    std::shared_ptr<T> LoadAsset(AssetBundleNames assetBundleName, const std::string& AssetName) {
        return ABMgr::LoadAsset<T>(MemberName(assetBundleName), AssetName);
    }
};

// One asynchronous typed load; lives until it has called back (or given up).
class AssetAsyncLoad {
  public:
    using Callback = std::function<void(std::shared_ptr<engine::Asset>)>;
    static void Start(std::string abName, std::string fileName, engine::AssetType type,
                      bool isShowLoad, Callback callBack, engine::Image* img);
    // The picture that stands in for a missing one: "KorvaneMask_a", or a clear pixel.
    static std::shared_ptr<engine::Sprite> TransparentSprite();
};

template <class T>
class AssetAsync {
  public:
    using CallBack = std::function<void(std::shared_ptr<T>)>;
    static void LoadRes(const std::string& abName, const std::string& fileName, bool isShowLoad,
                        CallBack callbanc) {
        AssetAsyncLoad::Start(abName, fileName, T::kType, isShowLoad, Wrap(std::move(callbanc)),
                              nullptr);
    }
    static void LoadRes(const std::string& abName, const std::string& fileName, CallBack callbanc) {
        LoadRes(abName, fileName, false, std::move(callbanc));
    }
    static void LoadRes(const std::string& abName, const std::string& fileName,
                        engine::Image* img) {
        AssetAsyncLoad::Start(abName, fileName, T::kType, false, nullptr, img);
    }

  private:
    static AssetAsyncLoad::Callback Wrap(CallBack callback) {
        if (!callback) return nullptr;
        return [callback = std::move(callback)](std::shared_ptr<engine::Asset> asset) {
            callback(std::static_pointer_cast<T>(std::move(asset)));
        };
    }
};

template <class T>
void ABMgr::LoadAssetAsync(const std::string& abName, const std::string& assetName,
                           std::function<void(std::shared_ptr<T>)> callbanc) {
    AssetAsync<T>::LoadRes(Korvane::Asset::ToLower(abName), assetName, std::move(callbanc));
}

template <class T>
void ABMgr::LoadAssetAsync(const std::string& abName, const std::string& assetName,
                           engine::Image* img) {
    AssetAsync<T>::LoadRes(Korvane::Asset::ToLower(abName), assetName, img);
}
