// The SDK layer's file helpers: the same operations as Korvane::Core::FileUtil, forwarded.
#pragma once

#include <string>
#include <string_view>

namespace K_SDK {

// Holds no state: every member is static and hands its arguments on, so calls share nothing at
// this level. Writing, deleting and copying answer with a bool, reading with the text itself.
class FileUtil {
  public:
    static bool WriteFileByPath(const std::string& FilePath, std::string_view Text);
    static bool WriteFile(const std::string& FilePath, const std::string& FileName,
                          std::string_view Text);
    // Takes the name first and the contents second. Leaving the text out of the three-argument
    // form still compiles and lands here, with FileName written as the contents.
    static bool WriteFile(const std::string& FileName, std::string_view Text);
    static std::string ReadFileByPath(const std::string& FilePath);
    static std::string ReadFile(const std::string& FileName);
    static bool DeleteFileByPath(const std::string& path);
    static bool DeleteFile(const std::string& FileName);
    static bool WriteFileInProject(const std::string& fielName, std::string_view Text);
    // The bool switches here and below have no defaults, so each caller has to choose.
    static bool DeleteDirectory(const std::string& directoryPath, bool isDeleteRoot);
    static bool DeleteDirAllFiles(const std::string& directoryPath, bool isDeleteChildDirectory);
    static bool DeleteAllFile(const std::string& folder, bool deleteDir);
    static bool CopyFolder(const std::string& sourcePath, const std::string& destPath,
                           bool CopyChildFolder);
    static bool CopyFile(const std::string& sourceFileName, const std::string& destFileName,
                         bool overwrite);
    static bool CopyDir(const std::string& srcPath, const std::string& aimPath);
};

}  // namespace K_SDK
