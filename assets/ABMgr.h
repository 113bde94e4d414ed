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

template <class T>
void ABMgr::LoadAssetAsync(const std::string& abName, const std::string& assetName,
                           std::function<void(std::shared_ptr<T>)> callbanc) {
    Korvane::Asset::Asset::LoadAssetAsync<T>(abName, assetName, std::move(callbanc));
}

template <class T>
void ABMgr::LoadAssetAsync(const std::string& abName, const std::string& assetName,
                           engine::Image* img) {
    Korvane::Asset::Asset::LoadAssetAsync<T>(abName, assetName, img);
}
