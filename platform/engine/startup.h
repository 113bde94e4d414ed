// Starts the stand-in's storage the way a device starts an app: the shipped resources are
// mounted from the content folder, stored settings open under the persistent data folder,
// and templates resolve their asset references from loaded bundles and resources.
#pragma once

#include <memory>

#include "platform/engine/asset.h"
#include "platform/engine/registry.h"

namespace engine {

// Call once the Application's folders are set. False (logged) when the resources container
// is missing or unreadable; the game still runs, its resources reading as absent.
bool StartPlatform();
// Undoes StartPlatform's process-wide parts (mounted resources, loaded bundles).
void StopPlatform();

// {"bundle": b, "name": n} from a loaded bundle named b, or {"resource": path}.
std::shared_ptr<Asset> ResolveContentAsset(const Json& ref, AssetType type);

// The file names inside the folders.
inline constexpr const char* kResourcesContainer = "resources.bundle";
inline constexpr const char* kPrefsFile = "prefs.json";

}  // namespace engine
