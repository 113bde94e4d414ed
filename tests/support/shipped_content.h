// The game's packed content, as the build leaves it for the tests (GAME_TEST_CONTENT): its
// resources mounted the way the game's start-up mounts them, templates and bundles resolved
// from it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/engine/resources.h"
#include "platform/engine/startup.h"
#include "platform/engine/template.h"

namespace test_support {

// False, with the test failed, when the content is not there.
inline bool MountShippedResources() {
    const char* content = std::getenv("GAME_TEST_CONTENT");
    if (!content) {
        ADD_FAILURE() << "GAME_TEST_CONTENT is not set";
        return false;
    }
    const std::filesystem::path bundle = std::filesystem::path(content) / "resources.bundle";
    if (!engine::Resources::Mount(bundle.string())) {
        ADD_FAILURE() << "can't mount " << bundle;
        return false;
    }
    engine::SetAssetResolver(engine::ResolveContentAsset);
    return true;
}

}  // namespace test_support
