// Writes an archive from entries held in memory, reproducibly: entries in the order given, one
// fixed modification time, plain file permissions. For build tools that pack content.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace archive {

struct MemoryEntry {
    std::string name;  // relative path with "/"
    const void* data = nullptr;
    std::size_t size = 0;
    bool compress = true;  // deflate at level 9, else stored (data compressed already)
};

// Creates (or truncates) zipPath with the entries; false and the reason on failure.
bool WriteArchive(const std::string& zipPath, const std::vector<MemoryEntry>& entries,
                  std::time_t modified, std::string& error);

}  // namespace archive
