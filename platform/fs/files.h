// Whole-file reads, copies and the few file and folder operations the layers above need,
// with the operating system's reasons as text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fs/atomic_file.h"

namespace platform_fs {

enum class ReadResult { Ok, Missing, Failed };

// Appends the file's bytes to out; Missing when there is no such file.
ReadResult ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out,
                         std::string& error);
// Writes every byte to the descriptor, through interruptions.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size, std::string& error);
// Replaces path with a copy of source (ReplaceFile's guarantees).
bool ReplaceWithCopy(const std::string& path, const std::string& source, mode_t mode,
                     std::string& error);
// Removes a file; a missing one counts as removed, a folder is refused.
bool RemoveFile(const std::string& path, std::string& error);

// Makes the folder (its parents as needed) for the player alone, and closes one that an
// earlier build left open to others.
bool MakePrivateFolder(const std::string& folder, std::string& error);
// Closes a file to everyone but the player.
void MakePrivate(const std::string& path);
// A second name for an existing file, replacing whatever had that name.
bool HardLink(const std::string& existing, const std::string& name);
bool Rename(const std::string& from, const std::string& to, std::string& error);

}  // namespace platform_fs
