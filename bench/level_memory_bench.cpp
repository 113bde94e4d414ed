// Memory across a whole sitting: the real game booted from its packed content to the start
// window, then all forty levels won one after another with their winning plays (as the full
// run test plays them), printing after each level the resident memory, the peak resident
// memory while it played and the heap in use. The peer figure is level 1's: a run that gives
// back what each level took stays within a few MB of it.
//
// usage: level_memory_bench [CONTENT_DIR [PLAYS_DIR]]
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/game_commands.h"
#include "app/start_scene.h"
#include "game/levels/LevelCommon.h"
#include "game/levels/MissionBase.h"
#include "game/shell/GameManager.h"
#include "game/shell/MissionManager.h"
#include "game/shell/WindowManager.h"
#include "platform/engine/application.h"
#include "platform/engine/bundle.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/registry.h"
#include "platform/engine/startup.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui/ui_types.h"
#include "platform/runner/script_runner.h"

namespace fs = std::filesystem;

namespace {

// kB from a "Name:   123 kB" line of /proc/self/status.
long StatusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
    return -1;
}

// Starts a new peak: the kernel's high-water mark is reset to what is resident now.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double Mb(long kb) {
    return static_cast<double>(kb) / 1024.0;
}

double HeapMb() {
    return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Game {
    runner::SceneScriptWorld world;
    runner::CommandTable commands = runner::CommandTable::Defaults();
    engine::Engine engine;

    bool Run(const std::string& text, const std::string& name) {
        std::ostringstream err;
        const int status = runner::RunScriptText(text, name, world, {}, err, commands);
        if (status != runner::kScriptPassed) std::cerr << err.str();
        return status == runner::kScriptPassed;
    }
    bool ResultShown() const {
        WindowManager* windows = WindowManager::Instance();
        WindowBase* w = windows ? windows->FindWindow(WindowName::Window_Result) : nullptr;
        return w && w->gameObject()->activeInHierarchy();
    }
    bool StepUntilResult() {
        for (int i = 0; i < runner::ScriptRunner::FramesFor(30) && !ResultShown(); ++i)
            engine.Step(runner::kFrameSeconds);
        return ResultShown();
    }
};

void Seed(int n) {
    LevelRandom::Seed(static_cast<std::uint32_t>(1000 + n));
    engine::tween::SetSeed(static_cast<std::uint32_t>(2000 + n));
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path content = argc > 1 ? argv[1] : GAME_BENCH_CONTENT;
    const fs::path plays = argc > 2 ? argv[2] : GAME_BENCH_PLAYS;
    const fs::path data =
        fs::temp_directory_path() / ("level-memory-bench-" + std::to_string(::getpid()));
    fs::remove_all(data);

    const int quiet = engine::LogHub::AddListener([](const engine::LogLine& l) {
        if (l.type == engine::LogType::Error || l.type == engine::LogType::Exception)
            std::cerr << "log: " << l.text << "\n";
    });
    long before = 0, first = 0, last = 0, worstPeak = 0;
    bool ok = true;
    {
        Game game;
        game::RegisterGameCommands(game.commands);
        engine::Application::set_contentPath(content.string());
        engine::Application::set_persistentDataPath(data.string());
        engine::RegisterUiTypes();
        engine::StartPlatform();
        game::RegisterStartScene(game.engine);
        engine::TypeRegistry::Get().InstallStartupHooks(game.engine);
        game.engine.Boot(game::kStartScene);
        for (int i = 0; i < 600 && !(GameManager::Instance() && GameManager::Instance()->IsInit());
             ++i)
            game.engine.Step(runner::kFrameSeconds);
        before = StatusKb("VmRSS");
        std::printf("start window: resident %.1f MB, heap %.1f MB\n", Mb(before), HeapMb());
        std::printf("%-6s %12s %10s %9s\n", "level", "resident MB", "peak MB", "heap MB");

        ResetPeak();
        Seed(1);
        ok = game.Run("tap Btn_OpenMission\ntap Btn_MissionClick(0)\nwait 2.5\n", "start");
        for (int n = 1; ok && n <= 40; ++n) {
            game.engine.input().manual().state = engine::InputSnapshot{};
            const std::string play = ReadFile(plays / ("Mission" + std::to_string(n) + ".win.txt"));
            ok = !play.empty() && game.Run(play, "Mission" + std::to_string(n)) &&
                 game.StepUntilResult();
            // The level closes as the next one opens (the last one by going back to the start).
            if (ok) {
                Seed(n + 1);
                ok = game.Run(n < 40 ? "tap Btn_Next\nwait 2.5\n" : "tap Btn_Home\nwait 2.5\n",
                              "next");
                if (!ok && n == 40) ok = true;  // no way home from the last: measured as is
            }
            if (!ok) {
                std::cerr << "level " << n << " did not play through\n";
                break;
            }
            const long rss = StatusKb("VmRSS");
            const long peak = StatusKb("VmHWM");
            std::printf("%-6d %12.1f %10.1f %9.1f\n", n, Mb(rss), Mb(peak), HeapMb());
            std::fflush(stdout);
            if (n == 1) first = rss;
            last = rss;
            if (peak > worstPeak) worstPeak = peak;
            ResetPeak();
        }
        engine::StopPlatform();
        engine::AssetBundle::UnloadAllAssetBundles(false);
    }
    engine::LogHub::RemoveListener(quiet);
    fs::remove_all(data);
    if (!ok) return 1;
    std::printf(
        "resident after level 40: %.1f MB; after level 1 (peer): %.1f MB; "
        "growth %.1f MB, ratio %.2f; highest peak %.1f MB\n",
        Mb(last), Mb(first), Mb(last - first),
        static_cast<double>(last) / static_cast<double>(first), Mb(worstPeak));
    return 0;
}
