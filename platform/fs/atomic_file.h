// Replacing a whole file so that a reader, a crash or a kill only ever finds the old content
// or the new one, and the temporary files this leaves behind when a process dies mid-write.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace platform_fs {

// Permissions of a newly written file (less the process's umask). Files that hold the
// player's identity ask for kPrivateFile.
inline constexpr mode_t kSharedFile = 0666;
inline constexpr mode_t kPrivateFile = 0600;

// Fills the file descriptor with the new content; false with the reason when it can't.
using Filler = std::function<bool(int fd, std::string& why)>;

// Writes a temporary file in path's folder through fill, flushes it to the disk, renames it
// over path and flushes the folder, so the rename survives a power cut too. The new file
// has exactly mode (within the umask), whatever the old one had. On failure the temporary
// file goes, path keeps its old content, and error names path and the reason.
bool ReplaceFile(const std::string& path, const Filler& fill, mode_t mode, std::string& error);
bool ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode, std::string& error);

// The two steps of ReplaceFile, for a caller that must do something between them (keep the
// old file as a backup): a complete, flushed temporary file, then its rename over path.
bool WriteTemporary(const std::string& temp, const Filler& fill, mode_t mode, std::string& error);
bool WriteTemporary(const std::string& temp, std::string_view bytes, mode_t mode,
                    std::string& error);
bool CommitTemporary(const std::string& temp, const std::string& path, std::string& error);

// Flushes a folder's entries (a rename or a new file in it) to the disk.
bool SyncFolder(const std::string& folder);

// The temporary names ReplaceFile and the unzip staging use: "<name>.tmp-<suffix>" for files
// and ".<name>.unzip-<suffix>" for folders, in the folder of the real one; the suffix is 1 to
// 16 lower-case letters and digits (12 random hex digits when made here).
std::string TemporaryFileFor(const std::string& path);
std::string StagingFolderFor(const std::string& folder);
bool IsTemporaryName(std::string_view fileName);

// Removes the temporaries of our own name patterns that a killed process left under folder
// (its whole tree, links not followed). Call at start-up, before anything writes there.
// Answers how many it removed.
int RemoveStaleTemporaries(const std::string& folder);

}  // namespace platform_fs
