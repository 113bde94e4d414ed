// Whole-file reads and writes (UTF-8 text without byte-order mark, or bytes) and folder
// delete and copy. Failures are answered by return value and a warning line.
//
// A write replaces a file through a temporary file beside it that is flushed and renamed, so
// a failure or a kill mid-write leaves the old content. Tree deletes and copies never follow
// a symbolic link inside the tree: a link is removed as a link and is not copied.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Korvane::Core {

class FileUtil {
  public:
    // Creates the folder part (before the last "/") when missing. On failure the error text
    // goes to a warning line and into excMsg; excMsg is empty on success.
    static bool WriteFileByPath(const std::string& FilePath, std::string_view Text);
    static bool WriteFileByPath(const std::string& FilePath, std::string_view Text,
                                std::string& excMsg);
    // Plain concatenation: FilePath + FileName.
    static bool WriteFile(const std::string& FilePath, const std::string& FileName,
                          std::string_view Text);
    // In the persistent data folder; a name that is absolute or holds ".." is refused.
    static bool WriteFile(const std::string& FileName, std::string_view Text);

    // The whole text, a leading byte-order mark skipped; empty (no log line) for a missing
    // file, empty with a warning line on an error.
    static std::string ReadFileByPath(const std::string& FilePath);
    static std::string ReadFile(const std::string& FileName);
    // None for a missing file or any error, without a log line.
    static std::optional<std::vector<std::uint8_t>> ReadFileByPathToByte(
        const std::string& FilePath);
    static bool WriteFileToByte(const std::string& FilePath, const std::vector<std::uint8_t>& data);

    static bool DeleteFileByPath(const std::string& path);
    static bool DeleteFile(const std::string& FileName);

    // Beside the process's current folder (tooling).
    static bool WriteFileInProject(const std::string& fielName, std::string_view Text);
    static std::string ReadFileInProject(const std::string& fielName);

    // Nothing when the folder is missing. With isDeleteRoot the folder goes with everything in
    // it; otherwise it is emptied by DeleteAllFile with sub-folders, and stays.
    static bool DeleteDirectory(const std::string& directoryPath, bool isDeleteRoot);
    static bool DeleteDirAllFiles(const std::string& directoryPath, bool isDeleteChildDirectory);
    // Deletes the folder's files; with deleteDir also its sub-folders, except a "res" inside a
    // folder named "Android". Stops at the first error: false and a warning line.
    static bool DeleteAllFile(const std::string& folder, bool deleteDir);

    // Copies the files (replacing) and, with CopyChildFolder, the sub-folders. Nothing when the
    // source is missing. A target equal to or inside the source is refused.
    static bool CopyFolder(const std::string& sourcePath, const std::string& destPath,
                           bool CopyChildFolder);
    // Creates the target's folder; copies when the source exists, replacing only with
    // overwrite.
    static bool CopyFile(const std::string& sourceFileName, const std::string& destFileName,
                         bool overwrite);
    // Copies the whole tree into aimPath; any error ends it with the line "无法复制!".
    static bool CopyDir(const std::string& srcPath, const std::string& aimPath);

    // base + "/" + relative for a path made from outside text (a typed name, an archive entry);
    // none when relative is empty, absolute, or has a ".." component.
    static std::optional<std::string> SafeJoin(std::string_view base, std::string_view relative);
    static bool IsSafeRelativePath(std::string_view relative);
};

}  // namespace Korvane::Core
