/*
 * Packs local data or crash logs into a zip for upload, and unpacks a downloaded zip over the
 * local save. ZipData copies the source into a staging folder, zips it, checks the size and hands
 * over to TestZipFile, whose result becomes the caller's answer. UnZipData unpacks into a temp
 * folder and, if asked, lets MoveUnpacked replace the live folders while saving is switched off.
 * The working folders have fixed names and are cleared at the start of a run, so two runs of the
 * same kind must not overlap.
 */
#include "archive/CosZipUtil.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "archive/CosArgs.h"
#include "archive/CosMgr.h"
#include "archive/CosSettings.h"
#include "core/file_util.h"
#include "core/log.h"
#include "net/KvData.h"
#include "net/ZipHelper.h"
#include "platform/engine/application.h"

namespace K_SDK {

namespace fs = std::filesystem;
using Korvane::Core::FileUtil;

namespace {

std::string Persistent() {
    return engine::Application::persistentDataPath();
}

// Errors are swallowed and a tree that does not exist counts as removed, so callers can clean up
// without checking first.
void RemoveTree(const fs::path& p) {
    std::error_code ec;
    fs::remove_all(p, ec);
}

// Copies a whole tree; false on any error.
bool CopyTree(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::create_directories(to, ec);
    // Merges into an existing target: files of the same name are overwritten, others stay. The
    // call resets ec, so the answer is that of the copy, not of create_directories.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    return !ec;
}

}  // namespace

void CosZipUtil::Logs(const std::string& message) {
    Log::w("===[CosZipUtil]:" + message);
}

void CosZipUtil::ZipData(std::function<void(bool)> callback, bool isLog) {
    CosMgr* mgr = CosMgr::Instance();
    if (!mgr->cosArgsConfig) {
        // Callers wait on this answer, so it is given rather than dropped.
        Logs("ZipData before Init");
        if (callback) callback(false);
        return;
    }
    const fs::path base = isLog ? CosConst::putlogPath() : CosConst::putdataPath();
    const fs::path staging = base / "waitzipfolder";
    const fs::path zip = base / (isLog ? CosConst::putlogFileName : CosConst::putdataFileName);
    const fs::path persistent = Persistent();
    fs::path source =
        isLog ? persistent / "korvane" / "CrashLog" : fs::path(mgr->cosArgsConfig->dataPath);
    RemoveTree(staging);
    std::error_code ec;
    fs::create_directories(staging, ec);
    bool copied = true;
    if (fs::is_directory(source)) {
        // The last argument is false when dataPath is the persistent folder itself, as in the
        // fallback below. Both sides are made canonical so that different spellings of one path
        // compare equal.
        copied =
            FileUtil::CopyFolder(source.string(), staging.string(),
                                 fs::weakly_canonical(source) != fs::weakly_canonical(persistent));
    } else if (fs::is_directory(persistent / source.relative_path())) {
        // relative_path drops the root, since joining an absolute path would discard persistent. A
        // dataPath of "/saves" is thus looked up as persistent/saves.
        copied = FileUtil::CopyFolder((persistent / source.relative_path()).string(),
                                      staging.string(), true);
    } else {
        copied = FileUtil::CopyFolder(persistent.string(), staging.string(), false);
    }
    if (!copied) {
        RemoveTree(staging);
        if (callback) callback(false);
        return;
    }
    FileUtil::DeleteFileByPath(zip.string());
    ZipHelper::AsyncZip(staging.string(), zip.string(), [callback, staging, zip](bool ok) {
        // Staging is finished with whatever the outcome, so it goes before the first early return.
        RemoveTree(staging);
        std::error_code e;
        // The size is read only after a successful zip; a file that cannot be measured sets e and
        // counts as a failure.
        const std::uintmax_t size = ok ? fs::file_size(zip, e) : 0;
        if (!ok || e) {
            if (callback) callback(false);
            return;
        }
        // Exactly 1024000 bytes still passes; 1024001 is refused.
        if (size > kMaxZipBytes) {
            Logs("zip too large: " + std::to_string(size));
            if (callback) callback(false);
            return;
        }
        TestZipFile(zip.string(), callback);
    });
}

// Proves that the zip can be unpacked: the output is thrown away and only the success flag reaches
// the caller.
void CosZipUtil::TestZipFile(const std::string& zipPath, std::function<void(bool)> CallBack) {
    Logs("===开始测试解压");
    const fs::path test = fs::path(CosConst::path()) / "testzip";
    RemoveTree(test);
    ZipHelper::AsyncUnZip(zipPath, test.string(),
                          [zipPath, test, CallBack](bool ok, const std::string&) {
                              RemoveTree(test);
                              if (ok) Logs("===测试解压完成!:" + zipPath);
                              if (CallBack) CallBack(ok);
                          });
}

namespace {

// One piece of the local save replaced by its unpacked counterpart: copied beside the target
// first, then swapped in, the old one kept until every swap is done.
struct Swap {
    // incoming and old are siblings of target, such as data.incoming and data.old beside data, so
    // each swap is a rename within one folder.
    fs::path from, target, incoming, old;
};

bool MoveUnpacked(const fs::path& tree) {
    const fs::path persistent = Persistent();
    std::vector<Swap> swaps;
    // A part the archive lacks gets no entry here, so its local folder is not swapped.
    for (const char* part : {"data", "db"})
        if (fs::is_directory(tree / part)) {
            const fs::path target = persistent / "korvane" / part;
            swaps.push_back(
                {tree / part, target, target.string() + ".incoming", target.string() + ".old"});
        }
    // Every copy is finished before a live folder is touched, so a failure here leaves the save as
    // it was.
    for (Swap& s : swaps) {
        RemoveTree(s.incoming);
        if (!CopyTree(s.from, s.incoming)) {
            for (Swap& u : swaps)
                RemoveTree(u.incoming);
            return false;
        }
    }
    std::error_code ec;
    std::vector<Swap*> done;
    for (Swap& s : swaps) {
        // A folder left under this name would make the rename below fail, as a rename cannot
        // replace a non-empty folder.
        RemoveTree(s.old);
        bool hadOld = fs::exists(s.target);
        if (hadOld) fs::rename(s.target, s.old, ec);
        if (!ec) fs::rename(s.incoming, s.target, ec);
        if (ec) {
            // Put back what was swapped so far.
            if (hadOld && !fs::exists(s.target)) fs::rename(s.old, s.target, ec);
            // Undoes the earlier swaps. A part that had no folder before has no old one either:
            // its rename fails into e2, which is ignored, and the target stays absent as it was.
            for (Swap* d : done) {
                RemoveTree(d->target);
                std::error_code e2;
                fs::rename(d->old, d->target, e2);
            }
            for (Swap& u : swaps)
                RemoveTree(u.incoming);
            return false;
        }
        done.push_back(&s);
    }
    // The old folders are what the rollback needs, so they are deleted only after the last swap.
    for (Swap& s : swaps)
        RemoveTree(s.old);

    // The loose files of the persistent folder and its backups go; the tree comes in.
    for (const auto& e : fs::directory_iterator(persistent, ec))
        if (e.is_regular_file()) fs::remove(e.path(), ec);
    FileUtil::DeleteDirAllFiles((persistent / "Backup").string(), true);
    const std::string kvPath = KvDataConfig::fileSavePath;
    if (kvPath.empty()) return CopyTree(tree, persistent);
    // Avoids nesting: for a save path ending in "kv" and an archive holding a "kv" folder, that
    // folder's contents are copied, not kv/kv. A path with a trailing separator has an empty last
    // name and takes the whole tree.
    const fs::path last = fs::path(kvPath).filename();
    if (!last.empty() && fs::is_directory(tree / last)) return CopyTree(tree / last, kvPath);
    return CopyTree(tree, kvPath);
}

}  // namespace

void CosZipUtil::UnZipData(std::function<void(bool, const std::string&)> callback, bool moveData) {
    const fs::path zip = fs::path(CosConst::downlocalDir()) / CosConst::localFileName;
    const fs::path temp = fs::path(CosConst::downlocalDir()) / "temp";
    // Leftovers of an earlier unpack would otherwise be moved into the save along with the new
    // files.
    RemoveTree(temp);
    // The zip layer refuses any entry that would land outside the folder.
    ZipHelper::AsyncUnZip(zip.string(), temp.string(),
                          [callback, moveData, zip, temp](bool ok, const std::string& message) {
                              if (!ok) {
                                  RemoveTree(temp);
                                  if (!message.empty()) CosExc("UnZipData", message);
                                  if (callback) callback(false, message);
                                  return;
                              }
                              Logs("===解压完成!:" + zip.string());
                              // Without moveData the unpacked tree stays in temp for the caller,
                              // until the next call clears it.
                              if (moveData) {
                                  // Nothing may write the save while it is replaced.
                                  const auto saveType = KvDataConfig::saveType;
                                  KvDataConfig::saveType = KvDataSaveType::NotSave;
                                  const bool moved = MoveUnpacked(temp);
                                  // Restored before either answer is given, so the callback
                                  // already runs with the previous save type.
                                  KvDataConfig::saveType = saveType;
                                  RemoveTree(temp);
                                  if (!moved) {
                                      const std::string why = "cannot move the archive into place";
                                      CosExc("UnZipData", why);
                                      if (callback) callback(false, why);
                                      return;
                                  }
                              }
                              if (callback) callback(true, "");
                          });
}

}  // namespace K_SDK
