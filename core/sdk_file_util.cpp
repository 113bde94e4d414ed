/*
 * Passes each call, arguments unchanged and in the same order, to the class of the same name in
 * Korvane::Core and returns its result untouched. Core in these bodies is an alias for that class;
 * a plain FileUtil here would mean this one, and the call would recurse without end.
 */
#include "core/sdk_file_util.h"

#include "core/file_util.h"

namespace K_SDK {

using Core = Korvane::Core::FileUtil;

bool FileUtil::WriteFileByPath(const std::string& FilePath, std::string_view Text) {
    return Core::WriteFileByPath(FilePath, Text);
}
// FilePath and FileName go on as two separate arguments; they are not joined here.
bool FileUtil::WriteFile(const std::string& FilePath, const std::string& FileName,
                         std::string_view Text) {
    return Core::WriteFile(FilePath, FileName, Text);
}
bool FileUtil::WriteFile(const std::string& FileName, std::string_view Text) {
    return Core::WriteFile(FileName, Text);
}
// Adds no sign of failure of its own: the caller gets just the text Core returns.
std::string FileUtil::ReadFileByPath(const std::string& FilePath) {
    return Core::ReadFileByPath(FilePath);
}
std::string FileUtil::ReadFile(const std::string& FileName) {
    return Core::ReadFile(FileName);
}
bool FileUtil::DeleteFileByPath(const std::string& path) {
    return Core::DeleteFileByPath(path);
}
bool FileUtil::DeleteFile(const std::string& FileName) {
    return Core::DeleteFile(FileName);
}
bool FileUtil::WriteFileInProject(const std::string& fielName, std::string_view Text) {
    return Core::WriteFileInProject(fielName, Text);
}
// isDeleteRoot goes on as given, so what becomes of the directory itself is decided in Core.
bool FileUtil::DeleteDirectory(const std::string& directoryPath, bool isDeleteRoot) {
    return Core::DeleteDirectory(directoryPath, isDeleteRoot);
}
bool FileUtil::DeleteDirAllFiles(const std::string& directoryPath, bool isDeleteChildDirectory) {
    return Core::DeleteDirAllFiles(directoryPath, isDeleteChildDirectory);
}
bool FileUtil::DeleteAllFile(const std::string& folder, bool deleteDir) {
    return Core::DeleteAllFile(folder, deleteDir);
}
bool FileUtil::CopyFolder(const std::string& sourcePath, const std::string& destPath,
                          bool CopyChildFolder) {
    return Core::CopyFolder(sourcePath, destPath, CopyChildFolder);
}
bool FileUtil::CopyFile(const std::string& sourceFileName, const std::string& destFileName,
                        bool overwrite) {
    return Core::CopyFile(sourceFileName, destFileName, overwrite);
}
bool FileUtil::CopyDir(const std::string& srcPath, const std::string& aimPath) {
    return Core::CopyDir(srcPath, aimPath);
}

}  // namespace K_SDK
