/*
 * Connects stored content to the running engine. Starting installs the resolver that turns a JSON
 * asset reference into an asset, clears leftover temporaries, then opens the settings and mounts
 * the resources; stopping unloads bundles and resources before it removes the resolver.
 */
#include "platform/engine/startup.h"

#include <filesystem>

#include "platform/engine/application.h"
#include "platform/engine/bundle.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/resources.h"
#include "platform/engine/template.h"
#include "platform/fs/atomic_file.h"

namespace engine {

std::shared_ptr<Asset> ResolveContentAsset(const Json& ref, AssetType type) {
    if (!ref.is_object()) return nullptr;
    // A "resource" string wins when a reference also has "bundle" and "name".
    if (auto it = ref.find("resource"); it != ref.end() && it->is_string())
        return Resources::Load(it->get<std::string>(), type);
    auto bundle = ref.find("bundle");
    auto name = ref.find("name");
    if (bundle == ref.end() || name == ref.end() || !bundle->is_string() || !name->is_string())
        return nullptr;
    const std::string wanted = bundle->get<std::string>();
    for (auto& b : AssetBundle::GetAllLoadedAssetBundles()) {
        // The first loaded bundle of that name decides the result, even if its load yields
        // nothing.
        if (b->name() == wanted) return b->LoadAsset(name->get<std::string>(), type);
    }
    return nullptr;
}

bool StartPlatform() {
    SetAssetResolver(ResolveContentAsset);
    const std::string data = Application::persistentDataPath();
    // Everything this game writes lies under its data folder; a process killed mid-write
    // left its temporaries there.
    if (const int stale = platform_fs::RemoveStaleTemporaries(data); stale > 0)
        LogInfo("Removed " + std::to_string(stale) + " temporary files of an interrupted run");
    Engine::Get().prefs().Open((std::filesystem::path(data) / kPrefsFile).string());
    const auto container = std::filesystem::path(Application::contentPath()) / kResourcesContainer;
    // After a failed mount the resolver and the settings opened above stay in place, so the caller
    // can carry on.
    if (!Resources::Mount(container.string())) {
        LogError("The resources container couldn't be mounted: " + container.string());
        return false;
    }
    return true;
}

void StopPlatform() {
    AssetBundle::UnloadAllAssetBundles(true);
    Resources::Unmount();
    SetAssetResolver(nullptr);
}

}  // namespace engine
