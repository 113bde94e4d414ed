// Start-up beside its floor: the real executable launched headless until its start window is
// active (an input script that waits for it and ends the run there), against a plain read of
// the packed bundles it opens, both from a cold page cache for those files. Prints the medians
// of repeated runs and their ratio.
//
// usage: start_bench [RUNS [GAME CONTENT_DIR]]
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double MsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The files the start opens: every bundle and the resources container.
std::vector<fs::path> PackedFiles(const fs::path& content) {
    std::vector<fs::path> out{content / "resources.bundle"};
    for (const auto& e : fs::directory_iterator(content / "StreamingAssets" / "Android"))
        if (e.is_regular_file()) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Drops these files' pages from the page cache, so the next read comes from the disk.
void MakeCold(const std::vector<fs::path>& files) {
    for (const fs::path& p : files) {
        const int fd = ::open(p.c_str(), O_RDONLY);
        if (fd < 0) continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// Reads every file whole with plain reads; answers the bytes read.
std::size_t ReadAll(const std::vector<fs::path>& files) {
    std::vector<char> buffer(1 << 20);
    std::size_t total = 0;
    for (const fs::path& p : files) {
        const int fd = ::open(p.c_str(), O_RDONLY);
        if (fd < 0) continue;
        for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
            total += static_cast<std::size_t>(n);
        ::close(fd);
    }
    return total;
}

// A loopback port nothing listens on, held while the bench runs, so every host the game
// names is refused at once.
int ClosedLoopbackPort(int* fd) {
    *fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (*fd < 0 || ::bind(*fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(*fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return 0;
    return ntohs(a.sin_port);
}

// Runs the game to its start window; answers the exit status.
int Launch(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const std::string game = argc > 3 ? argv[2] : GAME_BENCH_APP;
    const fs::path content = argc > 3 ? argv[3] : GAME_BENCH_CONTENT;

    int portFd = -1;
    const int port = ClosedLoopbackPort(&portFd);
    if (port == 0) {
        std::fprintf(stderr, "start_bench: no loopback port\n");
        return 1;
    }
    const std::string peer = "127.0.0.1:" + std::to_string(port);
    ::setenv("GAME_REMOTE_PEER", peer.c_str(), 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");

    const fs::path dir = fs::temp_directory_path() / ("start-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "start.txt";
    std::ofstream(script) << "until active Window_Start 5\n";
    const std::vector<std::string> args{
        game,        "--headless",     "--data",   (dir / "data").string(),
        "--content", content.string(), "--script", script.string()};

    const std::vector<fs::path> files = PackedFiles(content);
    // One launch first, so the data folder holds what a player's second launch finds.
    if (Launch(args) != 0) {
        std::fprintf(stderr, "start_bench: %s did not reach its start window\n", game.c_str());
        return 1;
    }
    std::vector<double> launch, read;
    std::size_t bytes = 0;
    for (int i = 0; i < runs; ++i) {
        MakeCold(files);
        auto t0 = Clock::now();
        bytes = ReadAll(files);
        read.push_back(MsSince(t0));

        MakeCold(files);
        t0 = Clock::now();
        const int status = Launch(args);
        launch.push_back(MsSince(t0));
        if (status != 0) {
            std::fprintf(stderr, "start_bench: launch %d ended with %d\n", i, status);
            return 1;
        }
    }
    fs::remove_all(dir);
    ::close(portFd);
    const double ours = Median(launch), peer_ms = Median(read);
    std::printf("launch to an active start window (headless): %8.2f ms\n", ours);
    std::printf("cold read of the packed bundles (%zu files, %.1f MB): %8.2f ms\n", files.size(),
                static_cast<double>(bytes) / (1024.0 * 1024.0), peer_ms);
    std::printf("ratio %.1f (medians of %d runs)\n", ours / peer_ms, runs);
    return 0;
}
