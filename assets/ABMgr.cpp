/*
 * Gives the game one static entry to the asset library and turns the bundle enums into the names
 * it expects. Init picks the request type and then runs the library's own start-up, which has to
 * finish before bundles are loaded. The other calls pass straight on to Asset, which lower-cases
 * bundle names and holds the state.
 */
#include "assets/ABMgr.h"

#include "assets/AssetConfig.h"
#include "core/platform.h"
#include "core/tools.h"

using Korvane::Asset::Asset;
using Korvane::Asset::AssetConfig;

const char* MemberName(ABNames name) {
    switch (name) {
        case ABNames::gamedatas:
            return "gamedatas";
        case ABNames::prefabs:
            return "prefabs";
        case ABNames::sounds:
            return "sounds";
        case ABNames::textures:
            return "textures";
    }
    // Reached only by a value outside the enumerators. It gives an empty string, not null, because
    // callers build a std::string from the result.
    return "";
}

// Needs its own switch, as the numbers differ: 1 is textures here but prefabs in ABNames.
const char* MemberName(AssetBundleNames name) {
    switch (name) {
        case AssetBundleNames::gamedatas:
            return "gamedatas";
        case AssetBundleNames::textures:
            return "textures";
        case AssetBundleNames::prefabs:
            return "prefabs";
        case AssetBundleNames::sounds:
            return "sounds";
    }
    return "";
}

std::vector<std::string> StartupBundleNames() {
    return {MemberName(ABNames::gamedatas), MemberName(ABNames::prefabs),
            MemberName(ABNames::sounds), MemberName(ABNames::textures)};
}

engine::Routine ABMgr::Init() {
    // Must be set before Asset::Init, which reads it to decide on the app bundle pack and on the
    // request limit.
    AssetConfig::requestType() = AssetConfig::AssetRequestEnum::Builtin;
    if (K_SDK::Platform::IsEditor() || K_SDK::Tools::IsDev()) AssetConfig::ShowLog() = true;
    co_await Asset::Init();
}

void ABMgr::LoadABAsync(const std::string& sAbName, Action callback, Action onFiald) {
    Asset::LoadABAsync(sAbName, false, std::move(callback), std::move(onFiald));
}
void ABMgr::LoadABAsync(const std::string& sAbName, bool isShowLoad, Action callback,
                        Action onFiald) {
    Asset::LoadABAsync(sAbName, isShowLoad, std::move(callback), std::move(onFiald));
}
void ABMgr::LoadABAsync(const std::vector<std::string>& abNames, Action callback, Action onFiald) {
    Asset::LoadABAsync(abNames, false, std::move(callback), std::move(onFiald));
}
void ABMgr::LoadABAsync(const std::vector<std::string>& abNames, bool isShowLoad, Action callback,
                        Action onFiald) {
    Asset::LoadABAsync(abNames, isShowLoad, std::move(callback), std::move(onFiald));
}
engine::Routine ABMgr::ILoadAb(std::string abName) {
    co_await Asset::LoadAb(std::move(abName), false);
}
// The list is held by reference, so it must stay alive while the routine runs.
engine::Routine ABMgr::ILoadAb(std::vector<std::string>& abNames) {
    co_await Asset::LoadAb(abNames, false);
}

bool ABMgr::IsAnyLoading() {
    return Asset::IsAnyLoading();
}
bool ABMgr::IsLoading(const std::string& sAbName) {
    return Asset::IsLoading(sAbName);
}
std::optional<std::vector<std::string>> ABMgr::GetLoadedABNames() {
    return Asset::GetLoadedABNames();
}
// Throws std::logic_error before Init, whereas HasAb and GetAssetBundle then answer false and
// null.
void ABMgr::Unload(const std::string& abName, bool unloadAll) {
    Asset::Unload(abName, unloadAll);
}
bool ABMgr::HasAb(const std::string& abName) {
    return Asset::HasAb(abName);
}
std::shared_ptr<engine::AssetBundle> ABMgr::GetAssetBundle(const std::string& abName) {
    return Asset::GetAssetBundle(abName);
}
