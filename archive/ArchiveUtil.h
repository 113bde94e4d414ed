// Local save snapshots on Android: the whole persistent folder zipped into a named snapshot
// that the maker's Java class keeps, listed newest first, deleted, or restored.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace K_SDK {

struct ArchiveDataInfo {
    std::string FileName;
    std::string CreationTime;
    std::string FullName;
};

class ArchiveUtil {
  public:
    static constexpr const char* javaClass = "com.korvane.archive.UserFile";
    // Longest snapshot name taken from the player, in bytes.
    static constexpr std::size_t kMaxNameBytes = 96;

    // Runs just before a snapshot is zipped.
    static std::function<void()>& OnSaveBeforCall();
    // Runs after a restore in place of the immediate exit; it must call the continuation.
    static std::function<void(std::function<void()>)>& OnRecoverAfterCall();

    static bool GetClass();
    static bool CheckPermissions();
    static void BakArchiv(const std::string& saveName);
    static std::vector<ArchiveDataInfo> GetArchivList();
    static void DelArchiv(const std::string& filePath);
    static void RecoverArchiv(const std::string& filePath);
    static std::string GetSavePath();

    // A name becomes part of a file path: only letters (any script), digits, space, "-", "_"
    // and "." (never ".."), no separators or control characters, not too long.
    static bool IsSafeName(const std::string& name);
    // The list text of the Java class, parsed and ordered newest first.
    static std::vector<ArchiveDataInfo> ParseList(const std::string& text);
    // Folders of the persistent folder a snapshot leaves out.
    static std::vector<std::string> ExcludedFolders();
};

}  // namespace K_SDK
