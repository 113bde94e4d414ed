// Headless play against real time: all forty levels chained, each won with its winning play
// (tests/levels/plays), from a fresh data folder.
//
//   in one process   the game booted as the level tests boot it, each level seeded as they
//                    seed it, its play run through the script runner, then the result
//                    window's next button to the next level (each sample in a forked
//                    process, so it starts cold as a run of the game does);
//   whole process    the game executable (--headless --script) on one script that chains the
//                    same plays, launch to exit.
//
// Each prints the game time played beside the wall time it took (real time is the peer) and
// the speed-up, as medians of samples taken in turns. Nothing leaves loopback: every host the
// game names goes to a closed loopback port.
//
//   play_bench [SAMPLES]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_commands.h"
#include "app/start_scene.h"
#include "game/levels/LevelCommon.h"
#include "game/shell/GameManager.h"
#include "game/shell/WindowManager.h"
#include "platform/engine/application.h"
#include "platform/engine/bundle.h"
#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "platform/engine/registry.h"
#include "platform/engine/startup.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui/ui_types.h"
#include "platform/runner/script_runner.h"
#include "platform/runner/script_world.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLevels = 40;
constexpr double kGoal = 1000;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string WinningPlay(int n) {
    return ReadFile(fs::path(LEVEL_PLAYS_DIR) / ("Mission" + std::to_string(n) + ".win.txt"));
}

// A fresh, empty folder under the system's temporary folder.
fs::path FreshFolder(const char* what) {
    std::string pattern = (fs::temp_directory_path() / (std::string(what) + ".XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return pattern;
}

struct Sample {
    double gameSeconds = 0;
    double wallSeconds = 0;
    bool passed = false;
};

bool ResultShown() {
    WindowManager* windows = WindowManager::Instance();
    WindowBase* w = windows ? windows->FindWindow(WindowName::Window_Result) : nullptr;
    return w && w->gameObject()->activeInHierarchy();
}

// The chain in one process, as the level tests play it.
Sample InProcessHere(const std::vector<std::string>& plays) {
    const fs::path data = FreshFolder("play-bench");
    Sample out;
    const auto start = Clock::now();
    {
        engine::Engine engine;
        engine::Application::set_contentPath(GAME_CONTENT_DIR);
        engine::Application::set_persistentDataPath((data / "data").string());
        engine::RegisterUiTypes();
        engine::StartPlatform();
        game::RegisterStartScene(engine);
        engine::TypeRegistry::Get().InstallStartupHooks(engine);
        runner::SceneScriptWorld world;
        runner::CommandTable commands = runner::CommandTable::Defaults();
        game::RegisterGameCommands(commands);
        std::ostringstream err;
        auto run = [&](const std::string& text, const std::string& name) {
            return runner::RunScriptText(text, name, world, {}, err, commands) ==
                   runner::kScriptPassed;
        };
        auto stepUntil = [&](auto done, float seconds) {
            for (int i = 0; i < runner::ScriptRunner::FramesFor(seconds) && !done(); ++i)
                engine.Step(runner::kFrameSeconds);
            return done();
        };
        auto seed = [](int n) {
            LevelRandom::Seed(static_cast<std::uint32_t>(1000 + n));
            engine::tween::SetSeed(static_cast<std::uint32_t>(2000 + n));
        };
        engine.Boot(game::kStartScene);
        bool ok = stepUntil(
            [] { return GameManager::Instance() && GameManager::Instance()->IsInit(); }, 10);
        seed(1);
        ok = ok && run("tap Btn_OpenMission\ntap Btn_MissionClick(0)\nwait 2.5\n", "start");
        for (int n = 1; ok && n <= kLevels; ++n) {
            engine.input().manual().state = engine::InputSnapshot{};
            ok = run(plays[static_cast<std::size_t>(n - 1)], "Mission" + std::to_string(n)) &&
                 stepUntil(ResultShown, 30);
            if (ok && n < kLevels) {
                seed(n + 1);
                ok = run("tap Btn_Next\nwait 2.5\n", "next");
            }
        }
        if (!ok) std::fprintf(stderr, "in one process: the chain stopped: %s\n", err.str().c_str());
        out.passed = ok;
        out.gameSeconds = engine.time().unscaledTime;
        engine::StopPlatform();
        engine::AssetBundle::UnloadAllAssetBundles(false);
    }
    out.wallSeconds = SecondsSince(start);
    fs::remove_all(data);
    return out;
}

// Each sample in a fresh process of its own (forked, not started anew), so none finds the
// pictures an earlier one decoded.
Sample InProcess(const std::vector<std::string>& plays) {
    int fds[2];
    if (::pipe(fds) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const Sample s = InProcessHere(plays);
        const bool written = ::write(fds[1], &s, sizeof s) == static_cast<ssize_t>(sizeof s);
        ::_exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    Sample s;
    if (pid < 0 || ::read(fds[0], &s, sizeof s) != static_cast<ssize_t>(sizeof s)) s = Sample{};
    ::close(fds[0]);
    int status = 0;
    if (pid > 0) ::waitpid(pid, &status, 0);
    return s;
}

// One script for the executable: the same plays, each level waited out to its result window.
std::string ChainedScript(const std::vector<std::string>& plays) {
    auto seed = [](int n) {
        return "seed " + std::to_string(1000 + n) + " " + std::to_string(2000 + n) + "\n";
    };
    std::string s = "until active Window_Start 10\n" + seed(1) +
                    "tap Btn_OpenMission\ntap Btn_MissionClick(0)\nwait 2.5\n";
    for (int n = 1; n <= kLevels; ++n) {
        s += "# Mission" + std::to_string(n) + "\ntilt 0 0 -1\n";
        s += plays[static_cast<std::size_t>(n - 1)];
        s += "\nuntil active Window_Result 30\n";
        if (n < kLevels) s += seed(n + 1) + "tap Btn_Next\nwait 2.5\n";
    }
    return s;
}

// The game time a script plays, from the game's own traced log: the time of its last line.
double LastTracedTime(const std::string& out) {
    double last = 0;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        double t = 0;
        if (std::sscanf(line.c_str(), "[%lf]", &t) == 1) last = t;
    }
    return last;
}

int RunGame(const fs::path& script, const fs::path& data, const fs::path& log) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::FILE* f = std::freopen(log.c_str(), "w", stdout);
        if (!f) ::_exit(127);
        const std::string s = script.string(), d = data.string();
        ::execl(GAME_APP, GAME_APP, "--headless", "--script", s.c_str(), "--data", d.c_str(),
                "--content", GAME_CONTENT_DIR, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Sample WholeProcess(const fs::path& script, double gameSeconds) {
    const fs::path data = FreshFolder("play-bench");
    Sample out;
    const auto start = Clock::now();
    const int status = RunGame(script, data / "data", data / "out.txt");
    out.wallSeconds = SecondsSince(start);
    out.passed = status == 0;
    out.gameSeconds = gameSeconds;
    if (!out.passed) std::fprintf(stderr, "whole process: exit status %d\n", status);
    fs::remove_all(data);
    return out;
}

// The executable's game time for the chained script, read once from a traced run (tracing
// writes every line, so that run is not timed).
double TracedGameSeconds(const fs::path& script) {
    const fs::path data = FreshFolder("play-bench");
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::FILE* f = std::freopen((data / "out.txt").c_str(), "w", stdout);
        if (!f) ::_exit(127);
        const std::string s = script.string(), d = (data / "data").string();
        ::execl(GAME_APP, GAME_APP, "--headless", "--trace", "--script", s.c_str(), "--data",
                d.c_str(), "--content", GAME_CONTENT_DIR, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double t = LastTracedTime(ReadFile(data / "out.txt"));
    fs::remove_all(data);
    return t;
}

void Print(const char* what, const std::vector<Sample>& samples) {
    std::vector<double> game, wall, ratio;
    bool passed = true;
    for (const Sample& s : samples) {
        game.push_back(s.gameSeconds);
        wall.push_back(s.wallSeconds);
        ratio.push_back(s.wallSeconds > 0 ? s.gameSeconds / s.wallSeconds : 0);
        passed = passed && s.passed;
    }
    const double r = Median(ratio);
    std::printf(
        "  %-15s game time %7.1f s  wall %6.3f s  speed-up %6.0f x real time  %s the "
        "%.0f x goal%s\n",
        what, Median(game), Median(wall), r, r >= kGoal ? "meets" : "BELOW", kGoal,
        passed ? "" : "  (A PLAY FAILED)");
}

}  // namespace

int main(int argc, char** argv) {
    const int samples = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // Every host the game names goes to a closed loopback port; nothing is looked up.
    ::setenv("GAME_REMOTE_PEER", "127.0.0.1:9", 1);
    std::vector<std::string> plays;
    for (int n = 1; n <= kLevels; ++n) {
        plays.push_back(WinningPlay(n));
        if (plays.back().empty()) {
            std::fprintf(stderr, "no winning play for level %d\n", n);
            return 1;
        }
    }
    const fs::path folder = FreshFolder("play-bench-script");
    const fs::path script = folder / "chain.txt";
    std::ofstream(script, std::ios::binary) << ChainedScript(plays);
    const double processGame = TracedGameSeconds(script);

    std::vector<Sample> inProcess, whole;
    for (int s = 0; s < samples; ++s) {
        inProcess.push_back(InProcess(plays));
        whole.push_back(WholeProcess(script, processGame));
    }
    std::printf("headless play: the forty levels chained, won with their plays (median of %d)\n",
                samples);
    Print("in one process", inProcess);
    Print("whole process", whole);
    fs::remove_all(folder);
    return 0;
}
