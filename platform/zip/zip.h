// Zip archives of folder trees over libzip: packing a folder (deflate at level 9, a CRC-32 per
// entry) and unpacking an archive into a folder without ever writing outside it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace archive {

struct PackOptions {
    // Called with each file's and folder's path relative to the packed folder ("a/b.txt");
    // true leaves it (and, for a folder, everything under it) out.
    std::function<bool(std::string_view relativePath, bool isFolder)> leaveOut;
};

// Packs every regular file under folder into a new archive at zipPath, entries sorted by
// name, named by their relative paths with "/". Symbolic links are not followed and empty
// folders leave no entry. The archive itself is never packed, even when it lies inside the
// folder. The archive appears only once complete; on failure the old file at zipPath stays.
bool PackFolder(const std::string& folder, const std::string& zipPath, const PackOptions& options,
                std::string& error);

// Where one archive entry goes: a relative path under the target ("a/b.txt"), a folder when
// it ends with "/", or empty to skip the entry. With stop set the walk ends after it.
struct Placement {
    std::string path;
    bool stop = false;
};

struct ExtractOptions {
    // Hostile or runaway archives stop at these: bytes actually unpacked, and entries listed.
    std::uint64_t maxTotalBytes = std::uint64_t{1} << 30;
    std::uint64_t maxEntries = 65535;
    // Called for each entry in archive order. Empty: every entry goes under its own name.
    std::function<Placement(std::string_view entryName)> place;
};

// Whether an entry name is a plain relative path: not empty, not absolute, without a drive
// letter, a backslash, a NUL or a ".." component.
bool IsSafeEntryName(std::string_view name);

// Unpacks into a staging folder beside targetDir and, once every entry is out, puts the
// result in place in one step (creating targetDir, replacing files of the same names, keeping
// the others): a failure or a kill never leaves targetDir half merged. An archive that is
// damaged, truncated, over a limit or holds an unsafe entry name fails before anything in
// targetDir changes. A placement that is itself unsafe fails the same way.
bool ExtractArchive(const std::string& zipPath, const std::string& targetDir,
                    const ExtractOptions& options, std::string& error);

}  // namespace archive
