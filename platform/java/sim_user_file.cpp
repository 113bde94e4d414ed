/*
 * Answers the static Java calls of the save snapshots by working on real zip files in one folder.
 * Creation times live in a text index beside the zips, which is read for the list and rewritten
 * when a snapshot is taken in or deleted. The setters supply the folder, permission and clock that
 * Answer uses, and one lock guards them all. Calls it doesn't recognise give nullopt, while calls
 * it serves without a result give an empty Value.
 */
#include "platform/java/sim_user_file.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "platform/engine/application.h"
#include "platform/java/sim_classes.h"

namespace java {

namespace fs = std::filesystem;

void SimUserFileClass::SetFolder(std::string folder) {
    std::lock_guard guard(lock_);
    folder_ = std::move(folder);
}

std::string SimUserFileClass::Folder() const {
    std::lock_guard guard(lock_);
    if (!folder_.empty()) return folder_;
    return (fs::path(engine::Application::persistentDataPath()).parent_path() / "user_archives")
        .string();
}

void SimUserFileClass::SetPermission(bool granted) {
    std::lock_guard guard(lock_);
    permission_ = granted;
}

void SimUserFileClass::SetClock(std::int64_t unixSeconds) {
    std::lock_guard guard(lock_);
    clock_ = unixSeconds;
}

namespace {

// Creation times are kept in a small index beside the snapshots.
std::map<std::string, std::int64_t> ReadIndex(const fs::path& folder) {
    // A line reads "1700000000 save one.zip": the number first, then the rest of the line as the
    // name, so names may hold spaces. A missing index gives an empty map.
    std::map<std::string, std::int64_t> out;
    std::ifstream in(folder / ".index");
    std::string name;
    std::int64_t t = 0;
    while (in >> t && std::getline(in >> std::ws, name))
        out[name] = t;
    return out;
}

void WriteIndex(const fs::path& folder, const std::map<std::string, std::int64_t>& index) {
    // The index is written under a temporary name and then renamed over the old one, so a stopped
    // write leaves the old index whole. The inner block closes the stream before the rename.
    const fs::path tmp = folder / ".index.tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        for (const auto& [name, t] : index)
            out << t << ' ' << name << '\n';
    }
    std::error_code ec;
    fs::rename(tmp, folder / ".index", ec);
}

}  // namespace

std::optional<Value> SimUserFileClass::Answer(Object* self, std::string_view method,
                                              const Args& args) {
    if (self) return std::nullopt;
    // Folder() takes lock_ itself and the mutex isn't recursive, so it must run before the guard
    // below.
    const fs::path folder = Folder();
    std::lock_guard guard(lock_);
    std::error_code ec;
    if (method == "init" && FitsSignature(args, "S")) {
        initialised_ = true;
        return Value{};
    }
    if (method == "CheckPermissions" && FitsSignature(args, "")) return permission_;
    if (method == "GetArchivList" && FitsSignature(args, "")) {
        std::string list;
        const auto index = ReadIndex(folder);
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(folder, ec))
            if (e.is_regular_file() && e.path().extension() == ".zip") files.push_back(e.path());
        // Directory order is unspecified; sorting gives the same list on each call.
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) {
            auto it = index.find(f.filename().string());
            const std::int64_t t = it != index.end()
                                       ? it->second
                                       : std::chrono::duration_cast<std::chrono::seconds>(
                                             fs::last_write_time(f, ec).time_since_epoch())
                                             .count();
            if (!list.empty()) list += ",";
            // Entries look like "/saves/a.zip#1700000000" and are joined by commas. An empty or
            // missing folder gives an empty string.
            list += f.string() + "#" + std::to_string(t);
        }
        return list;
    }
    if (!FitsSignature(args, "S")) return std::nullopt;
    const fs::path path = As<std::string>(args[0], method);
    if (method == "BakArchiv") {
        // Taken into keeping: moved into the folder under its own name.
        if (!fs::is_regular_file(path)) return Value{};
        fs::create_directories(folder, ec);
        const fs::path kept = folder / path.filename();
        // A zip already at its kept path skips the copy and the removal, which would delete it;
        // its time is still renewed.
        if (fs::absolute(path) != fs::absolute(kept)) {
            fs::copy_file(path, kept, fs::copy_options::overwrite_existing, ec);
            if (!ec) fs::remove(path, ec);
        }
        auto index = ReadIndex(folder);
        index[kept.filename().string()] =
            clock_ ? clock_
                   : std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
        WriteIndex(folder, index);
        return Value{};
    }
    if (method == "DelArchiv") {
        // Paths that don't lie directly in the folder are left alone.
        if (path.parent_path() == folder) {
            fs::remove(path, ec);
            auto index = ReadIndex(folder);
            index.erase(path.filename().string());
            WriteIndex(folder, index);
        }
        return Value{};
    }
    if (method == "RecoverArchiv") return Value{};  // kept files are already at their path
    return std::nullopt;
}

}  // namespace java
