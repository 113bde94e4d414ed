// The game: opens a window and plays in it when a display is present; otherwise (or asked to)
// boots the start scene headless, then replays an input script as fast as it can, or runs
// paced to real time until interrupted.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "app/game_commands.h"
#include "app/screenshots.h"
#include "app/start_scene.h"
#include "app/window_module.h"
#include "devtools/DevelopeManager.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/registry.h"
#include "platform/engine/startup.h"
#include "platform/engine/ui/ui_types.h"
#include "platform/fs/shared_module.h"
#include "platform/runner/script_runner.h"

namespace {

constexpr const char* kUsage =
    "usage: game [--headless] [--script FILE] [--data DIR] [--content DIR] [--trace] "
    "[--frames N] [--dev]\n"
    "  --headless      run without a window (the default without a display)\n"
    "  --script FILE   replay an input script in frames of 1/60 s; exit with its status\n"
    "  --data DIR      the persistent data folder\n"
    "  --content DIR   the packed content folder\n"
    "  --trace         print every log line with its game time\n"
    "  --frames N      without a script: stop after N frames\n"
    "  --dev           a developer run: F2 opens the developer panel, F3 the log console\n"
    "environment:\n"
    "  GAME_REMOTE_PEER=ADDRESS[:PORT]  reach every host the game names at this address\n"
    "                  instead, without looking any name up (test runs use a closed\n"
    "                  loopback port)\n";

// The optionals tell an absent option from a given one, and a negative frame count means no limit.
// When an option is repeated, the last one wins.
struct Options {
    std::optional<std::string> script;
    std::optional<std::string> data;
    std::optional<std::string> content;
    bool trace = false;
    bool headless = false;
    long frames = -1;
    bool help = false;
    bool dev = false;
};

// Answers nothing (after printing why) for arguments that make no sense.
std::optional<Options> ParseOptions(int argc, char** argv) {
    Options o;
    auto bad = [](const std::string& why) {
        std::cerr << "game: " << why << "\n" << kUsage;
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Takes the argument after the current one and moves the loop's index onto it, so the
        // value isn't read again as an option. Nothing comes back at the end of the list, and the
        // index then stays put.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--trace") {
            o.trace = true;
        } else if (arg == "--dev") {
            o.dev = true;
        } else if (arg == "--script" || arg == "--data" || arg == "--content") {
            auto v = value();
            if (!v || v->empty()) return bad(std::string(arg) + " needs a value");
            (arg == "--script" ? o.script : arg == "--data" ? o.data : o.content) = *v;
        } else if (arg == "--frames") {
            auto v = value();
            std::size_t used = 0;
            try {
                // The count of characters used is checked below, because stol stops quietly at the
                // first non-digit: "12x" gives 12 with 2 of 3 characters used and is refused. A
                // number too large for a long throws and is refused as well.
                o.frames = v ? std::stol(*v, &used) : -1;
            } catch (const std::exception&) {
                used = 0;
            }
            if (!v || used != v->size() || o.frames < 0)
                return bad("--frames needs a whole number of frames");
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else {
            return bad("unknown argument '" + std::string(arg) + "'");
        }
    }
    // An accepted count is zero or more, so the default of -1 still means that no count was given.
    if (o.script && o.frames >= 0) return bad("--frames only applies without --script");
    return o;
}

// Exit status when the last save of the stored settings fails.
constexpr int kSaveFailed = 3;

// The handler does nothing but set this flag, as little else is allowed inside a signal handler.
// The loop sees it at its next check, so an interrupted run still returns to main, saves the
// settings and stops the platform.
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
    g_stop = 1;
}

// Paced to real time at the target frame rate, until interrupted or told to quit.
void RunPaced(engine::Engine& engine, long frames) {
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGHUP, OnSignal);
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    for (long n = 0; !g_stop && !engine.quitRequested() && (frames < 0 || n < frames); ++n) {
        // Read anew each frame, so the game can change its rate while running; zero or less falls
        // back to 60.
        int fps = engine::Application::targetFrameRate();
        if (fps <= 0) fps = 60;
        // The engine is given the nominal step, not the measured time. At 30 frames a second each
        // step is 1/30 s even if the frame took longer, so game time slows under load.
        const float dt = 1.0f / static_cast<float>(fps);
        engine.Step(dt);
        next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(dt));
        auto now = Clock::now();
        // A frame 100 ms late is made up, since sleep_until returns at once for a time already
        // past. Beyond 250 ms the lost time is dropped.
        if (next < now - std::chrono::milliseconds(250)) next = now;  // fell behind: don't race
        std::this_thread::sleep_until(next);
    }
}

// The window, drawing and sound libraries come with the window module, opened the first time
// a window or a screenshot needs it and kept; null (logged) when it can't be opened.
const game::WindowModule* OpenWindowModule() {
    // The static's initialiser runs a single time, so a failure is remembered too: later calls
    // return null without another try or another log line.
    static const game::WindowModule* module = []() -> const game::WindowModule* {
        const std::string path =
            (std::filesystem::path(platform_fs::ExecutableFolder()) / GAME_WINDOW_MODULE).string();
        std::string why;
        void* entry = platform_fs::OpenModuleSymbol(path, "game_window_module", why);
        if (!entry) {
            engine::LogError("Game: the window module can't be opened: " + why);
            return nullptr;
        }
        // The symbol is a function that returns the module's table of entry points, so it is cast
        // to that type and called at once.
        return reinterpret_cast<const game::WindowModule* (*)()>(entry)();
    }();
    return module;
}

bool TakeScreenshot(engine::Engine& engine, const std::string& path) {
    const game::WindowModule* module = OpenWindowModule();
    return module && module->screenshot(engine, path);
}

// Without any of these no window can open, and the module needn't be loaded to find that out.
bool DisplayNamed() {
    // A variable that is set but empty counts as absent, so DISPLAY="" alone leads to a headless
    // run.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before ParseOptions, which would refuse --screenshot-dir as an unknown argument.
    // Both exit with 2 when the arguments are wrong.
    if (!game::Screenshots::TakeOption(&argc, argv)) return 2;
    std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) return 2;
    // Checked after the whole line has parsed, so a bad argument beside --help still ends with
    // status 2.
    if (options->help) {
        std::cout << kUsage << game::Screenshots::kUsage;
        return 0;
    }

    engine::Engine engine;
    // Both folders are set before the platform starts and a scene boots, so that work runs with
    // the chosen ones.
    if (options->data) engine::Application::set_persistentDataPath(*options->data);
    if (options->content) engine::Application::set_contentPath(*options->content);
    game::Screenshots::SetTaker(TakeScreenshot);
    // Only adds a start-up hook, so it has to run before the boot.
    game::Screenshots::Install(engine);

    // Without a script every line shows, so a newcomer sees the game work; a replay stays
    // quiet but for errors unless traced.
    const bool everyLine = options->trace || !options->script;
    // Added before the platform starts, so start-up lines are printed too. The lambda holds a
    // reference to the engine for the time stamp, so it must be removed while the engine still
    // exists.
    const int listener =
        engine::LogHub::AddListener([&engine, everyLine](const engine::LogLine& l) {
            // Warnings don't count as problems, so a quiet replay drops them along with plain
            // lines.
            const bool problem =
                l.type != engine::LogType::Log && l.type != engine::LogType::Warning;
            if (!everyLine && !problem) return;
            // A quiet replay sends its errors to stderr; when every line shows, errors go to
            // stdout with the rest and keep their order.
            std::FILE* out = everyLine ? stdout : stderr;
            std::fprintf(out, "[%8.3f] %s: %s\n", engine.time().time, engine::LogTypeName(l.type),
                         l.text.c_str());
            std::fflush(out);
        });

    if (options->dev) Korvane::Develope::DevelopeManager::SetDeveloperRun(true);
    engine::RegisterUiTypes();
    engine::StartPlatform();
    game::RegisterStartScene(engine);
    engine::TypeRegistry::Get().InstallStartupHooks(engine);
    bool windowed = false;
    // Passed on as a callback, so that the script runner or the window can prepare before the
    // first scene loads. It holds the windowed flag by reference because the flag is set only
    // after this lambda is made.
    auto boot = [&engine, &windowed] {
        engine.Boot(game::kStartScene);
        engine::LogInfo("Game: booted " + engine::Application::productName() + " " +
                        engine::Application::version() + " (" +
                        engine::Application::platformFolderName() +
                        (windowed ? ", window)" : ", headless)"));
    };

    int status = 0;
    if (options->script) {
        runner::SceneScriptWorld world;
        runner::CommandTable commands = runner::CommandTable::Defaults();
        game::RegisterGameCommands(commands);
        // The script's result becomes the exit status.
        status = runner::RunScriptFile(*options->script, world, boot, std::cerr, commands);
    } else {
        auto bootInWindow = [&] {
            // Set here, inside the callback, so a window that fails to open leaves the log line
            // saying headless.
            windowed = true;
            boot();
        };
        const game::WindowModule* window =
            options->headless || !DisplayNamed() ? nullptr : OpenWindowModule();
        if (window && options->dev)
            window->addHelpLine("F2: the developer panel      F3: the log console");
        // A false result means the window didn't open and nothing has booted, so booting here
        // doesn't load the start scene twice. The same frame limit applies either way.
        if (!window || !window->runInWindow(engine, bootInWindow, options->frames)) {
            boot();
            RunPaced(engine, options->frames);
        }
        engine::LogInfo("Game: stopped after " + std::to_string(engine.time().frameCount) +
                        " frames");
    }
    // A failed save changes the status only when the run itself succeeded: a script that ended
    // with 1 still exits with 1, while a clean run exits with 3.
    if (!engine.prefs().Save()) {
        std::cerr << "game: the stored settings couldn't be saved\n";
        if (status == 0) status = kSaveFailed;
    }
    engine::StopPlatform();
    // Removed after the platform stops, so lines logged during the shutdown are still printed.
    engine::LogHub::RemoveListener(listener);
    return status;
}
