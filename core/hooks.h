// What the core asks of the subsystems built on top of it. Each hook is empty until the
// subsystem that answers it fills it in at start-up; an empty hook gives the core's own
// answer, told beside it. Set them before the first frame; they are read from any thread.
#pragma once

#include <functional>
#include <string>

namespace Korvane::Core {

struct CoreHooks {
    // The app's persistent data folder (the application). Empty: the process's current folder.
    std::function<std::string()> persistentDataPath;

    static CoreHooks& Get();
};

// The persistent data folder, through the hook or its default.
std::string PersistentDataPath();

}  // namespace Korvane::Core
