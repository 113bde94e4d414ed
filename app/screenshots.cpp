/*
 * Writes a numbered picture whenever a window or a mission becomes active. The option parser
 * stores the folder, and installing adds a hook that creates a watcher object after the scene
 * loads. The watcher compares each frame with the one before and passes every opening to the taker
 * function, which must be set by then. Without a folder nothing is installed.
 */
#include "app/screenshots.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <system_error>

#include "game/shell/MissionManager.h"
#include "game/shell/WindowManager.h"
#include "game/shell/mission_interface.h"
#include "platform/engine/log.h"

namespace game {
namespace {

std::string g_dir;
Screenshots::Taker g_taker = nullptr;

// Kept across scene loads; looks at the managers after each frame's work, so a window that
// opened this frame is drawn as it first shows.
class ScreenshotWatcher : public engine::Component {
  public:
    void LateUpdate() override {
        if (WindowManager* windows = engine::FindObjectOfType<WindowManager>()) {
            for (const auto& [name, window] : windows->m_WindowDic) {
                const bool open = window && window->gameObject()->activeInHierarchy();
                // A name not seen before is inserted as false, so a window already open at the
                // first look gets a picture. One that closes and opens again gets another.
                bool& was = windowOpen_[name];
                if (open && !was) Take(MemberName(name));
                was = open;
            }
        }
        MissionManager* missions = engine::FindObjectOfType<MissionManager>();
        IMission* now = missions ? missions->m_MissionNow.get() : nullptr;
        const bool open = now && now->gameObject()->activeInHierarchy();
        // The second test catches a mission replaced by another with no closed frame between them.
        if (open && (!missionOpen_ || lastMission_.get() != now))
            Take(MemberName(now->m_MissionName));
        missionOpen_ = open;
        lastMission_ = now;
    }

  private:
    void Take(const std::string& what) {
        char number[16];
        // Four digits keep the files in order by name, as in 0001 and 0002; from 10000 on the
        // number just grows wider. It advances even when the picture fails, which leaves a gap.
        std::snprintf(number, sizeof number, "%04d", ++taken_);
        const std::string file =
            (std::filesystem::path(g_dir) / (std::string(number) + "-" + what + ".png")).string();
        if (Screenshots::Take(engine::Engine::Get(), file)) engine::LogInfo("Screenshot " + file);
    }

    std::map<WindowName, bool> windowOpen_;
    engine::Ref<IMission> lastMission_;
    bool missionOpen_ = false;
    int taken_ = 0;
};

}  // namespace

// Shifts the kept arguments down over the removed pair: "game --screenshot-dir shots --dev"
// becomes "game --dev" with a count of 2.
bool Screenshots::TakeOption(int* argc, char** argv) {
    int out = 1;
    for (int i = 1; i < *argc; ++i) {
        if (std::string_view(argv[i]) != "--screenshot-dir") {
            argv[out++] = argv[i];
            continue;
        }
        if (i + 1 >= *argc || argv[i + 1][0] == '\0') {
            std::cerr << "game: --screenshot-dir needs a folder\n";
            return false;
        }
        g_dir = argv[++i];
    }
    *argc = out;
    // Restores the null that ends an argument list after its last entry.
    argv[out] = nullptr;
    return true;
}

void Screenshots::SetTaker(Taker taker) {
    g_taker = taker;
}

bool Screenshots::Take(engine::Engine& engine, const std::string& path) {
    if (!g_taker) {
        engine::LogError("Screenshots: nothing can draw the screen here; " + path +
                         " is not written");
        return false;
    }
    return g_taker(engine, path);
}

void Screenshots::Install(engine::Engine& engine) {
    if (g_dir.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(g_dir, ec);
    // Without the folder the game still runs, only with no watcher.
    if (ec) {
        engine::LogError("Screenshots: folder " + g_dir + " can't be made: " + ec.message());
        return;
    }
    engine.AddStartupHook(engine::StartupMoment::AfterSceneLoad, "Screenshots", [] {
        engine::SceneObject* watcher = engine::SceneObject::Create("ScreenshotWatcher");
        watcher->AddComponent<ScreenshotWatcher>();
        engine::DontDestroyOnLoad(watcher);
    });
}

}  // namespace game
