// A fresh engine of the game over a test's data folder, as the game's start makes one: the
// persistent data folder, the stored settings in it, and the simulated Java runtime emptied.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/prefs.h"
#include "platform/java/bridge.h"

namespace test_support {

inline std::unique_ptr<engine::Engine> NewGameEngine(const std::filesystem::path& dataDir) {
    std::filesystem::create_directories(dataDir);
    auto run = std::make_unique<engine::Engine>();
    engine::Application::set_persistentDataPath(dataDir.string());
    run->prefs().Open(dataDir / "prefs.json");
    java::Runtime::Get().Reset();
    return run;
}

}  // namespace test_support
