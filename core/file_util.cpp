/*
 * Reads, writes, copies and deletes whole files and folder trees. Writes first create the parent
 * folder and then go through one of the replace helpers, while the helpers that empty or copy a
 * tree list a folder fully before they touch its entries. The forms that take a bare name check
 * it, place it under the persistent data folder or the current folder, and then call the by-path
 * forms. No state is kept between calls: error text travels up through an out parameter, and the
 * public method decides whether to log it.
 */
#include "core/file_util.h"

#include <filesystem>
#include <functional>
#include <system_error>

#include "core/hooks.h"
#include "platform/crypto/crypto.h"
#include "platform/engine/log.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/files.h"

namespace Korvane::Core {
namespace fs = std::filesystem;
namespace {

using platform_fs::ReadResult;

// Takes the part before the last slash: "a/b/c.txt" needs "a/b". A bare name, or a file directly
// under the root such as "/c.txt", has no folder to create and succeeds at once.
bool EnsureFolderOf(const std::string& path, std::string& error) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return true;
    const std::string folder = path.substr(0, slash);
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot create folder " + folder + ": " + ec.message();
        return false;
    }
    return true;
}

// A failure or a kill mid-write leaves path's old content.
bool ReplaceFile(const std::string& path, const platform_fs::Filler& fill, std::string& error) {
    return platform_fs::ReplaceFile(path, fill, platform_fs::kSharedFile, error);
}

bool ReplaceWithBytes(const std::string& path, const std::uint8_t* data, std::size_t size,
                      std::string& error) {
    // The filler captures the arguments by reference, so it is valid only during this call.
    return ReplaceFile(
        path, [&](int fd, std::string& why) { return platform_fs::WriteAll(fd, data, size, why); },
        error);
}

bool ReplaceWithCopy(const std::string& path, const std::string& source, std::string& error) {
    return platform_fs::ReplaceWithCopy(path, source, platform_fs::kSharedFile, error);
}

// A path ending in a slash has an empty last component, so "a/b/" becomes "a/b". Without this,
// comparing by component or reading the folder's name would meet that empty part.
fs::path WithoutTrailingSlash(const fs::path& p) {
    return p.has_filename() ? p : p.parent_path();
}

// Whether inner is outer itself or lies inside it, links resolved.
bool IsSameOrInside(const std::string& inner, const std::string& outer) {
    std::error_code ec;
    // weakly_canonical resolves the part of the path that exists and keeps the rest, so a copy
    // target that is not there yet can still be compared.
    fs::path a = WithoutTrailingSlash(fs::weakly_canonical(inner, ec).lexically_normal());
    if (ec) return false;
    fs::path b = WithoutTrailingSlash(fs::weakly_canonical(outer, ec).lexically_normal());
    if (ec) return false;
    auto ai = a.begin();
    // Comparing whole components rather than text keeps "/data/ab" from counting as inside
    // "/data/a", while "/data/a/b" does. Equal paths run through to the end and answer true.
    for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai)
        if (ai == a.end() || *ai != *bi) return false;
    return true;
}

struct Entry {
    fs::path path;
    fs::file_status status;  // of the entry itself, links not followed
};

// Collects the entries before the caller changes anything, because it is unspecified whether a
// running directory iterator sees entries added or removed meanwhile. On failure out may already
// hold some entries, so callers must drop it.
bool ListFolder(const fs::path& folder, std::vector<Entry>& out, std::string& error) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        fs::file_status st = it->symlink_status(ec);
        if (ec) break;
        out.push_back({it->path(), st});
    }
    if (ec) error = folder.string() + ": " + ec.message();
    return !ec;
}

// The stored status tells that the entry is a link, and the second test follows it. A broken link
// therefore answers false and is handled like a file.
bool LinkToFolder(const Entry& e) {
    std::error_code ec;
    return fs::is_symlink(e.status) && fs::is_directory(e.path, ec);
}

// Works in two passes: files and links to files or to nothing go first, then, with deleteDir,
// links to folders and the sub-folders by recursion. The first error ends it, and what was deleted
// before that stays deleted. The folder itself is left for the caller to remove.
bool EmptyFolder(const fs::path& folder, bool deleteDir, std::string& error) {
    std::vector<Entry> entries;
    if (!ListFolder(folder, entries, error)) return false;
    std::error_code ec;
    for (const Entry& e : entries) {
        if (fs::is_directory(e.status) || LinkToFolder(e)) continue;
        fs::remove(e.path, ec);
        if (ec) {
            error = e.path.string() + ": " + ec.message();
            return false;
        }
    }
    if (!deleteDir) return true;
    // The name is tested again at each level, so "x/Android/res" is kept at whatever depth Android
    // lies, but "x/Android/a/res" is deleted because its parent is "a".
    const bool inAndroid = WithoutTrailingSlash(folder).filename() == "Android";
    for (const Entry& e : entries) {
        if (LinkToFolder(e)) {
            fs::remove(e.path, ec);  // the link only
        } else if (fs::is_directory(e.status)) {
            if (inAndroid && e.path.filename() == "res") continue;
            // The child is emptied first and then removed only if nothing is left in it. A kept
            // "res" thus also keeps the folders above it, up to the one the call began with.
            if (!EmptyFolder(e.path, true, error)) return false;
            // A folder that still holds a kept "res" stays.
            if (fs::is_empty(e.path, ec) && !ec) fs::remove(e.path, ec);
        } else {
            continue;
        }
        if (ec) {
            error = e.path.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

// Merges into the target: files of the same name are replaced, others already there stay. An error
// stops the copy and leaves what was copied so far. Entries that are neither link, folder nor
// regular file, such as pipes, are passed over without a log line.
bool CopyTree(const fs::path& source, const fs::path& target, bool recurse, std::string& error) {
    std::error_code ec;
    // The target is created before the source is listed, so a target inside the source would show
    // up in the listing and be copied into itself again and again. Callers must rule that out with
    // RefuseCopyIntoSource first.
    fs::create_directories(target, ec);
    if (ec) {
        error = "cannot create folder " + target.string() + ": " + ec.message();
        return false;
    }
    std::vector<Entry> entries;
    if (!ListFolder(source, entries, error)) return false;
    for (const Entry& e : entries) {
        const fs::path to = target / e.path.filename();
        if (fs::is_symlink(e.status)) {
            engine::LogWarning("FileUtil: not copying the link " + e.path.string());
        } else if (fs::is_directory(e.status)) {
            if (recurse && !CopyTree(e.path, to, true, error)) return false;
        } else if (fs::is_regular_file(e.status)) {
            if (!ReplaceWithCopy(to.string(), e.path.string(), error)) return false;
        }
    }
    return true;
}

// True means refused, and the warning is already logged. The arguments swap places in the test, as
// the question is whether the target lies in the source.
bool RefuseCopyIntoSource(const std::string& source, const std::string& target) {
    if (!IsSameOrInside(target, source)) return false;
    engine::LogWarning("FileUtil: refusing to copy " + source + " into itself (" + target + ")");
    return true;
}

std::string InPersistentFolder(const std::string& name, std::string_view separator) {
    return PersistentDataPath() + std::string(separator) + name;
}

// True means refused, so callers return their failure value at once. It must run before the name
// is joined to a folder, since the check is for relative names only.
bool RefuseName(const std::string& name) {
    if (FileUtil::IsSafeRelativePath(name)) return false;
    engine::LogWarning("FileUtil: refusing the file name \"" + name + "\"");
    return true;
}

std::string InProjectFolder(const std::string& name) {
    std::error_code ec;
    return fs::current_path(ec).string() + "//" + name;
}

}  // namespace

bool FileUtil::WriteFileByPath(const std::string& FilePath, std::string_view Text) {
    std::string ignored;
    return WriteFileByPath(FilePath, Text, ignored);
}

bool FileUtil::WriteFileByPath(const std::string& FilePath, std::string_view Text,
                               std::string& excMsg) {
    // Cleared first, so a text left from an earlier call cannot be taken for an error of this one.
    excMsg.clear();
    auto bytes = crypto::AsBytes(Text);
    std::string error;
    if (EnsureFolderOf(FilePath, error) &&
        ReplaceWithBytes(FilePath, bytes.data(), bytes.size(), error))
        return true;
    engine::LogWarning("WriteFileByPath " + error);
    excMsg = error;
    return false;
}

bool FileUtil::WriteFile(const std::string& FilePath, const std::string& FileName,
                         std::string_view Text) {
    // No separator is added: "data/" and "a.txt" give "data/a.txt", but "data" and "a.txt" give
    // "dataa.txt".
    return WriteFileByPath(FilePath + FileName, Text);
}

bool FileUtil::WriteFile(const std::string& FileName, std::string_view Text) {
    if (RefuseName(FileName)) return false;
    return WriteFileByPath(InPersistentFolder(FileName, "//"), Text);
}

// A missing file and an empty one give the same empty answer; callers that must tell them apart
// can use ReadFileByPathToByte, which answers none for the first and an empty vector for the
// second.
std::string FileUtil::ReadFileByPath(const std::string& FilePath) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    switch (platform_fs::ReadWholeFile(FilePath, bytes, error)) {
        case ReadResult::Missing:
            return {};
        case ReadResult::Failed:
            engine::LogWarning("ReadFileByPath " + error);
            return {};
        case ReadResult::Ok:
            break;
    }
    std::string text = crypto::ToText(bytes);
    // These three bytes are the UTF-8 byte-order mark; left in, they would become the first
    // character of the text.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return text;
}

std::string FileUtil::ReadFile(const std::string& FileName) {
    if (RefuseName(FileName)) return {};
    return ReadFileByPath(InPersistentFolder(FileName, "//"));
}

std::optional<std::vector<std::uint8_t>> FileUtil::ReadFileByPathToByte(
    const std::string& FilePath) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (platform_fs::ReadWholeFile(FilePath, bytes, error) != ReadResult::Ok) return std::nullopt;
    return bytes;
}

bool FileUtil::WriteFileToByte(const std::string& FilePath, const std::vector<std::uint8_t>& data) {
    std::string error;
    if (EnsureFolderOf(FilePath, error) &&
        ReplaceWithBytes(FilePath, data.data(), data.size(), error))
        return true;
    engine::LogWarning("WriteFileToByte " + error);
    return false;
}

bool FileUtil::DeleteFileByPath(const std::string& path) {
    std::string error;
    if (platform_fs::RemoveFile(path, error)) return true;
    engine::LogWarning("DeleteFileByPath " + error);
    return false;
}

bool FileUtil::DeleteFile(const std::string& FileName) {
    if (RefuseName(FileName)) return false;
    // The write and read forms join with "//" and this one with "/"; repeated slashes inside a
    // path count as one, so they reach the same file.
    return DeleteFileByPath(InPersistentFolder(FileName, "/"));
}

bool FileUtil::WriteFileInProject(const std::string& fielName, std::string_view Text) {
    if (RefuseName(fielName)) return false;
    return WriteFileByPath(InProjectFolder(fielName), Text);
}

std::string FileUtil::ReadFileInProject(const std::string& fielName) {
    if (RefuseName(fielName)) return {};
    return ReadFileByPath(InProjectFolder(fielName));
}

bool FileUtil::DeleteDirectory(const std::string& directoryPath, bool isDeleteRoot) {
    std::error_code ec;
    if (!fs::is_directory(directoryPath, ec)) return true;
    // Emptying goes through DeleteAllFile and so spares a "res" under "Android"; deleting with the
    // root below makes no such exception.
    if (!isDeleteRoot) return DeleteAllFile(directoryPath, true);
    // remove_all removes links inside the tree as links, never what they point to.
    fs::remove_all(directoryPath, ec);
    if (!ec) return true;
    engine::LogWarning("DeleteDirectory " + directoryPath + ": " + ec.message());
    return false;
}

bool FileUtil::DeleteDirAllFiles(const std::string& directoryPath, bool isDeleteChildDirectory) {
    std::error_code ec;
    // A missing folder counts as done here, whereas DeleteAllFile called directly would fail on
    // listing it.
    if (!fs::is_directory(directoryPath, ec)) return true;
    return DeleteAllFile(directoryPath, isDeleteChildDirectory);
}

bool FileUtil::DeleteAllFile(const std::string& folder, bool deleteDir) {
    std::string error;
    if (EmptyFolder(folder, deleteDir, error)) return true;
    engine::LogWarning("DeleteAllFile " + error);
    return false;
}

bool FileUtil::CopyFolder(const std::string& sourcePath, const std::string& destPath,
                          bool CopyChildFolder) {
    std::error_code ec;
    // A missing source is a success here but a failure in CopyDir.
    if (!fs::is_directory(sourcePath, ec)) return true;
    if (RefuseCopyIntoSource(sourcePath, destPath)) return false;
    std::string error;
    if (CopyTree(sourcePath, destPath, CopyChildFolder, error)) return true;
    engine::LogWarning("CopyFolder " + error);
    return false;
}

bool FileUtil::CopyFile(const std::string& sourceFileName, const std::string& destFileName,
                        bool overwrite) {
    std::string error;
    // The target's folder is made before the source is looked at, so it can remain even when
    // nothing is copied.
    if (!destFileName.empty() && !EnsureFolderOf(destFileName, error)) {
        engine::LogWarning("CopyFile " + error);
        return false;
    }
    std::error_code ec;
    if (!fs::is_regular_file(sourceFileName, ec)) return false;
    // symlink_status looks at the entry itself, so even a broken link at the target counts as
    // existing and is not replaced without overwrite.
    if (!overwrite && fs::exists(fs::symlink_status(destFileName, ec))) {
        engine::LogWarning("CopyFile " + destFileName + ": the file exists");
        return false;
    }
    if (ReplaceWithCopy(destFileName, sourceFileName, error)) return true;
    engine::LogWarning("CopyFile " + error);
    return false;
}

bool FileUtil::CopyDir(const std::string& srcPath, const std::string& aimPath) {
    std::string target = aimPath;
    if (target.empty() || target.back() != '/') target += '/';
    std::string error;
    std::error_code ec;
    // Each failing branch leaves its reason in error and falls through to the shared log lines;
    // only a finished copy returns early.
    if (!fs::is_directory(srcPath, ec)) {
        error = srcPath + ": no such folder";
    } else if (RefuseCopyIntoSource(srcPath, target)) {
        error = "copy into its own source";
    } else if (CopyTree(srcPath, target, true, error)) {
        return true;
    }
    engine::LogWarning("CopyDir " + error);
    engine::LogInfo("无法复制!");
    return false;
}

bool FileUtil::IsSafeRelativePath(std::string_view relative) {
    if (relative.empty() || relative.find('\0') != std::string_view::npos) return false;
    if (relative.front() == '/' || relative.front() == '\\') return false;
    if (relative.size() >= 2 && relative[1] == ':') return false;  // a drive letter
    std::size_t start = 0;
    // Both slash kinds separate components, and only a whole ".." is refused: "a/../b" and
    // "a\..\b" fail, "a..b" passes. With "<=" a trailing slash gives one last empty component, and
    // the loop then ends.
    while (start <= relative.size()) {
        std::size_t end = relative.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = relative.size();
        if (relative.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

// Only relative is checked; base is taken as given. "/data" and "/data/" both give "/data/a.txt"
// for "a.txt", and an empty base gives relative unchanged.
std::optional<std::string> FileUtil::SafeJoin(std::string_view base, std::string_view relative) {
    if (!IsSafeRelativePath(relative)) return std::nullopt;
    std::string out(base);
    if (!out.empty() && out.back() != '/') out += '/';
    out += relative;
    return out;
}

}  // namespace Korvane::Core
