/*
 * Saves, lists, deletes and restores snapshots of the persistent folder together with a Java
 * class. Zipping and unzipping finish in callbacks, so BakArchiv and RecoverArchiv return before
 * their work is done. Java calls go through GetClass first, which initialises the class, and
 * exceptions from them are logged here rather than passed to the caller. Off Android, saving,
 * listing, deleting and restoring do nothing.
 */
#include "archive/ArchiveUtil.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "core/RunLocal.h"
#include "core/file_util.h"
#include "core/platform.h"
#include "core/tools.h"
#include "net/KvData.h"
#include "net/ZipHelper.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/java/bridge.h"

namespace K_SDK {

namespace fs = std::filesystem;

namespace {

// The hook accessors return references into this state, so a caller sets a hook by assigning to
// what they return.
struct State {
    bool bound = false;
    std::function<void()> onSaveBefore;
    std::function<void(std::function<void()>)> onRecoverAfter;
};
Korvane::Core::RunLocal<State> state;

std::string Persistent() {
    return engine::Application::persistentDataPath();
}

bool OnAndroid() {
    return Platform::IsRuntimeAndroid();
}

void Call(const char* method, const std::string& arg) {
    engine::LogInfo(std::string("===CallStatic->") + method);
    if (!ArchiveUtil::GetClass()) return;
    try {
        java::CallStatic(ArchiveUtil::javaClass, method, arg);
    } catch (const std::exception& e) {
        engine::LogError(std::string(ArchiveUtil::javaClass) + e.what());
    }
}

// The whole text must be a number: "100" gives 100, while "", " 100", "100x" and a value too large
// for 64 bits give 0, which sorts below every positive time.
std::int64_t Seconds(const std::string& text) {
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || p != text.data() + text.size()) return 0;
    return v;
}

}  // namespace

std::function<void()>& ArchiveUtil::OnSaveBeforCall() {
    return state.get().onSaveBefore;
}

std::function<void(std::function<void()>)>& ArchiveUtil::OnRecoverAfterCall() {
    return state.get().onRecoverAfter;
}

bool ArchiveUtil::GetClass() {
    State& s = state.get();
    if (s.bound) return true;
    engine::LogInfo(std::string("===") + javaClass + "init");
    try {
        java::CallStatic(javaClass, "init", std::string());
        // Set only after init has returned without throwing, so a failed init is tried again at
        // the next call.
        s.bound = true;
    } catch (const std::exception& e) {
        engine::LogError(std::string(javaClass) + e.what());
    }
    return s.bound;
}

bool ArchiveUtil::CheckPermissions() {
    // Off Android the answer is yes, which lets the popups open there too.
    if (!OnAndroid()) return true;
    if (!GetClass()) return false;
    try {
        return java::CallStatic<bool>(javaClass, "CheckPermissions");
    } catch (const std::exception& e) {
        engine::LogError(std::string(javaClass) + e.what());
        return false;
    }
}

// The limit counts bytes, not letters: with letters of three UTF-8 bytes each, 96 bytes hold 32 of
// them. "lv 3_a" passes, while ".a", "a..b" and "a/b" are refused.
bool ArchiveUtil::IsSafeName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameBytes) return false;
    if (name.find("..") != std::string::npos || name.front() == '.' || name.front() == ' ')
        return false;
    // Read as unsigned, since a negative char would miss the 0x80 test and must not be given to
    // isalnum.
    for (unsigned char c : name) {
        if (c >= 0x80) continue;  // letters of other scripts, as UTF-8
        if (std::isalnum(c) || c == ' ' || c == '-' || c == '_' || c == '.') continue;
        return false;
    }
    return true;
}

// "zip" is where BakArchiv writes, so leaving it out keeps a snapshot from packing itself and the
// earlier ones.
std::vector<std::string> ArchiveUtil::ExcludedFolders() {
    return {"zip", "cache", "engine_runtime", "anythink_template",
            "anythink_internal_video_resource"};
}

void ArchiveUtil::BakArchiv(const std::string& saveName) {
    engine::LogInfo("===CallStatic->BakArchiv");
    if (!OnAndroid() || !CheckPermissions()) return;
    std::string name = saveName;
    if (name.empty())
        name = Tools::GetDateTime(Tools::GetNowTimeStamp(), false).ToString("yyyy-MM-dd-HH-mm-ss");
    // Tested before any folder or file is touched, because the name goes straight into the zip's
    // path.
    if (!IsSafeName(name)) {
        engine::LogError("存档名称不可用: " + name);
        return;
    }
    const fs::path folder = fs::path(Persistent()) / "zip";
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string zip = (folder / (name + ".zip")).string();
    // The hook comes before the flush, so statements it queues still reach the database file
    // before it is zipped.
    if (auto& before = state.get().onSaveBefore) before();
    // The zip reads the database file from another thread; statements still queued for the
    // next frame would be missing from the snapshot.
    KvData::Flush();
    ZipHelper::AsyncZip(
        Persistent(), zip,
        [zip](bool ok) {
            if (!ok) {
                // A partial snapshot would restore badly: it is not handed over.
                std::error_code e;
                fs::remove(zip, e);
                engine::LogError("存档压缩失败!");
                return;
            }
            // The Java class hears of the snapshot only once the zip is complete.
            Call("BakArchiv", zip);
        },
        ExcludedFolders());
}

// Turns "/s/a.zip#100,/s/b.zip#200" into b, then a. An entry without '#' or with more than one is
// dropped, and entries of equal time keep their order from the text.
std::vector<ArchiveDataInfo> ArchiveUtil::ParseList(const std::string& text) {
    std::vector<ArchiveDataInfo> out;
    std::size_t pos = 0;
    // A trailing comma leaves pos equal to the size and gives one last empty entry, which is
    // dropped for lack of a '#'; after the final entry pos is size + 1 and the loop ends.
    while (!text.empty() && pos <= text.size()) {
        std::size_t end = text.find(',', pos);
        if (end == std::string::npos) end = text.size();
        const std::string entry = text.substr(pos, end - pos);
        pos = end + 1;
        const std::size_t hash = entry.find('#');
        if (hash == std::string::npos || entry.find('#', hash + 1) != std::string::npos) continue;
        ArchiveDataInfo info;
        info.FullName = entry.substr(0, hash);
        info.FileName = fs::path(info.FullName).stem().string();
        info.CreationTime = entry.substr(hash + 1);
        out.push_back(info);
    }
    // Newest first, by the number the time text holds.
    std::stable_sort(out.begin(), out.end(),
                     [](const ArchiveDataInfo& a, const ArchiveDataInfo& b) {
                         return Seconds(a.CreationTime) > Seconds(b.CreationTime);
                     });
    // Done after the sort, because Seconds reads the raw number and would give 0 for the formatted
    // text.
    for (ArchiveDataInfo& info : out)
        info.CreationTime =
            Tools::GetDateTime(Seconds(info.CreationTime), true).ToString("yyyy-MM-dd HH:mm:ss");
    return out;
}

std::vector<ArchiveDataInfo> ArchiveUtil::GetArchivList() {
    engine::LogInfo("===CallStatic->GetArchivList");
    if (!OnAndroid() || !CheckPermissions()) return {};
    std::string text;
    try {
        text = java::CallStatic<std::string>(javaClass, "GetArchivList");
    } catch (const std::exception& e) {
        engine::LogError(std::string(javaClass) + e.what());
        return {};
    }
    return ParseList(text);
}

void ArchiveUtil::DelArchiv(const std::string& filePath) {
    engine::LogInfo("===CallStatic->DelArchiv");
    if (!OnAndroid()) return;
    Call("DelArchiv", filePath);
}

void ArchiveUtil::RecoverArchiv(const std::string& filePath) {
    engine::LogInfo("===CallStatic->RecoverArchiv");
    if (!OnAndroid() || !CheckPermissions()) return;
    Call("RecoverArchiv", filePath);
    // Unpacked beside the save first: the save is replaced only once the whole snapshot is out.
    const fs::path persistent = Persistent();
    // A sibling of the persistent folder, so "/d/files" unpacks into "/d/files.restore" and the
    // later copy never has its source inside its target.
    const fs::path staging =
        persistent.parent_path() / (persistent.filename().string() + ".restore");
    std::error_code ec;
    // Leftovers of an interrupted restore would otherwise be copied into the save with the new
    // files.
    fs::remove_all(staging, ec);
    ZipHelper::AsyncUnZip(
        filePath, staging.string(), [persistent, staging](bool ok, const std::string&) {
            std::error_code e;
            if (!ok) {
                // At this point the live save has not been touched, so dropping the staging folder
                // is enough.
                fs::remove_all(staging, e);
                engine::LogError("存档解压失败!");
                return;
            }
            // The copy adds and overwrites but removes nothing, so old files that the snapshot
            // lacks have to be cleared from this folder first.
            Korvane::Core::FileUtil::DeleteDirectory((persistent / "korvane").string(), false);
            fs::copy(staging, persistent,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing, e);
            fs::remove_all(staging, e);
            if (auto& after = state.get().onRecoverAfter)
                after([] { Tools::ExitGame(); });
            else
                Tools::ExitGame();
        });
}

// Goes up two levels from the persistent folder: "/a/b/c" with the product name "Game" gives
// "/a/Game/zip".
std::string ArchiveUtil::GetSavePath() {
    const fs::path grand = fs::path(Persistent()).parent_path().parent_path();
    return (grand / engine::Application::productName() / "zip").string();
}

}  // namespace K_SDK
