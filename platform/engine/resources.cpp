/*
 * Keeps one mounted archive in a function-local static and forwards loads and releases to it.
 * While nothing is mounted, a load warns and gives null, and a release does nothing.
 */
#include "platform/engine/resources.h"

#include "platform/engine/bundle.h"
#include "platform/engine/log.h"

namespace engine {
namespace {

std::unique_ptr<AssetArchive>& Mounted() {
    static std::unique_ptr<AssetArchive> archive;
    return archive;
}

}  // namespace

bool Resources::Mount(const std::string& containerPath) {
    // The old archive is dropped before the new one opens, so a failed open can't leave the
    // previous container mounted.
    Mounted().reset();
    std::string error;
    Mounted() = AssetArchive::Open(containerPath, &error);
    if (!Mounted()) LogError("Resources container can't be mounted: " + error);
    return Mounted() != nullptr;
}

void Resources::Unmount() {
    Mounted().reset();
}

void Resources::ReleaseUnused() {
    if (Mounted()) Mounted()->ReleaseUnused();
}

bool Resources::mounted() {
    return Mounted() != nullptr;
}

std::shared_ptr<Asset> Resources::Load(std::string_view path, AssetType type) {
    if (!Mounted()) {
        LogWarning("Resources: nothing is mounted; can't load " + std::string(path));
        return nullptr;
    }
    return Mounted()->Load(path, type, "Resources");
}

}  // namespace engine
