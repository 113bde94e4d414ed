// Packing and unpacking a folder against the system's `zip -9 -r` and `unzip`, side by side on
// the same folders in one run: a few thousand small files, and a few large ones among small
// ones. Prints medians of repeated runs, the archive sizes and the ratios (ours / theirs).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/zip/zip.h"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 7;

// Text-like content: words from a small vocabulary with numbers, so it compresses as saves,
// settings and logs do.
std::string Content(std::mt19937& rng, std::size_t size) {
    static const char* kWords[] = {"level", "score", "\"key\"", "value", "true", "false", "{",
                                   "}",     "item",  "coins",   "time",  ":",    ",",     "\n",
                                   "user",  "bag",   "star",    "0.25",  "null", "name"};
    std::string out;
    out.reserve(size + 16);
    while (out.size() < size) {
        out += kWords[rng() % std::size(kWords)];
        out += ' ';
        if (rng() % 4 == 0) out += std::to_string(rng() % 100000);
    }
    out.resize(size);
    return out;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
}

// Three thousand files of 20 to 620 bytes in nested folders, a few of them empty.
void MakeSmallTree(const fs::path& root) {
    std::mt19937 rng(7);
    for (int i = 0; i < 3000; ++i) {
        const fs::path p = root / ("d" + std::to_string(i % 23)) / ("s" + std::to_string(i % 7)) /
                           ("f" + std::to_string(i) + ".json");
        WriteFile(p, i % 97 == 0 ? std::string() : Content(rng, 20 + rng() % 600));
    }
}

// Four files of 6 MB (one of them random bytes, as packed media are) beside 300 small ones.
void MakeLargeTree(const fs::path& root) {
    std::mt19937 rng(11);
    for (int i = 0; i < 300; ++i)
        WriteFile(root / ("d" + std::to_string(i % 5)) / ("f" + std::to_string(i) + ".txt"),
                  Content(rng, 100 + rng() % 3000));
    for (int i = 0; i < 3; ++i)
        WriteFile(root / "big" / ("large" + std::to_string(i) + ".log"), Content(rng, 6u << 20));
    std::string noise(6u << 20, '\0');
    for (char& c : noise)
        c = static_cast<char>(rng());
    WriteFile(root / "big" / "media.bin", noise);
}

bool Run(const std::string& command) {
    const int rc = std::system(command.c_str());
    return rc != -1 && WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
}

double Seconds(const std::function<bool()>& job) {
    const auto start = Clock::now();
    if (!job()) {
        std::fprintf(stderr, "a run failed\n");
        std::exit(1);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string Quote(const fs::path& p) {
    return "'" + p.string() + "'";
}

void Compare(const char* name, const fs::path& tree, const fs::path& work) {
    const fs::path ours = work / "ours.zip";
    const fs::path theirs = work / "theirs.zip";
    const fs::path outOurs = work / "out-ours";
    const fs::path outTheirs = work / "out-theirs";
    std::vector<double> zipOurs, zipTheirs, unzipOurs, unzipTheirs;
    for (int run = 0; run < kRuns; ++run) {
        // Alternated, so drift of a shared machine falls on both alike.
        zipOurs.push_back(Seconds([&] {
            std::string error;
            const bool ok = archive::PackFolder(tree.string(), ours.string(), {}, error);
            if (!ok) std::fprintf(stderr, "%s\n", error.c_str());
            return ok;
        }));
        fs::remove(theirs);
        zipTheirs.push_back(Seconds(
            [&] { return Run("cd " + Quote(tree) + " && zip -q -9 -r " + Quote(theirs) + " ."); }));
        fs::remove_all(outOurs);
        unzipOurs.push_back(Seconds([&] {
            std::string error;
            const bool ok = archive::ExtractArchive(ours.string(), outOurs.string(), {}, error);
            if (!ok) std::fprintf(stderr, "%s\n", error.c_str());
            return ok;
        }));
        fs::remove_all(outTheirs);
        unzipTheirs.push_back(Seconds(
            [&] { return Run("unzip -q -o " + Quote(theirs) + " -d " + Quote(outTheirs)); }));
    }
    const double zo = Median(zipOurs), zt = Median(zipTheirs);
    const double uo = Median(unzipOurs), ut = Median(unzipTheirs);
    const auto so = static_cast<double>(fs::file_size(ours));
    const auto st = static_cast<double>(fs::file_size(theirs));
    std::printf("%-6s zip    ours %8.2f ms  zip -9 %8.2f ms  ratio %.2f\n", name, zo * 1e3,
                zt * 1e3, zo / zt);
    std::printf("%-6s size   ours %10.0f B  zip -9 %10.0f B  ratio %.3f\n", name, so, st, so / st);
    std::printf("%-6s unzip  ours %8.2f ms  unzip  %8.2f ms  ratio %.2f\n", name, uo * 1e3,
                ut * 1e3, uo / ut);
}

}  // namespace

// With an argument ("small" or "large") only that folder is measured.
int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    if (!Run("command -v zip >/dev/null && command -v unzip >/dev/null")) {
        std::fprintf(stderr, "zip_bench needs zip and unzip (tools/setup.sh installs them)\n");
        return 1;
    }
    char pattern[] = "/tmp/zip_bench.XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const fs::path work = pattern;
    std::printf("medians of %d runs; ratio = ours / theirs\n", kRuns);
    if (only.empty() || only == "small") {
        MakeSmallTree(work / "small");
        Compare("small", work / "small", work);
        fs::remove_all(work / "small");
    }
    if (only.empty() || only == "large") {
        MakeLargeTree(work / "large");
        Compare("large", work / "large", work);
    }
    fs::remove_all(work);
    return 0;
}
