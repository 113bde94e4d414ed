/*
 * Replaces files whole: the bytes go to a temporary file beside the target, are flushed, and a
 * rename then puts them in place, so a reader finds the old contents or the new. ReplaceFile runs
 * all the steps; WriteTemporary and CommitTemporary offer them apart, in that order. Temporary
 * names carry a fixed mark and a suffix, by which RemoveStaleTemporaries finds what an interrupted
 * write left.
 */
#include "platform/fs/atomic_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

namespace platform_fs {
namespace fs = std::filesystem;
namespace {

// Both the naming and the cleanup rely on these marks; after a change, leftovers with the old mark
// are no longer recognised.
constexpr std::string_view kFileMark = ".tmp-";
constexpr std::string_view kFolderMark = ".unzip-";
constexpr std::size_t kSuffixDigits = 12;

std::string SysText(int err) {
    return std::error_code(err, std::generic_category()).message();
}

// Unpredictable enough that two writers never pick the same name; the counter covers a
// kernel without getrandom.
std::string Suffix() {
    static std::atomic<std::uint64_t> counter{0};
    std::uint8_t bytes[kSuffixDigits / 2] = {};
    // GRND_NONBLOCK makes the call fail and not wait when the kernel has no randomness ready; a
    // failed or short read takes the fallback.
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        // The process id sits above the low 24 bits and the counter within them, so processes and
        // calls both differ. Id 1 with counter 2 gives 020000010000, lowest byte first.
        std::uint64_t v = (static_cast<std::uint64_t>(::getpid()) << 24) ^ counter.fetch_add(1);
        for (std::uint8_t& b : bytes) {
            b = static_cast<std::uint8_t>(v);
            v >>= 8;
        }
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

// Wider than what Suffix makes: 1 to 16 digits or lowercase letters, where Suffix writes 12 hex
// digits.
bool IsSuffix(std::string_view s) {
    if (s.empty() || s.size() > 16) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

// "<something><mark><suffix>", with something not empty.
bool EndsWithMark(std::string_view name, std::string_view mark) {
    // The last mark decides. "save.dat.tmp-0a1b" matches; "notes.tmp-Final" doesn't because of its
    // capital, nor does ".tmp-0a1b", which has nothing before the mark.
    const std::size_t at = name.rfind(mark);
    return at != std::string_view::npos && at > 0 && IsSuffix(name.substr(at + mark.size()));
}

bool IsStagingName(std::string_view name) {
    return name.size() > 1 && name.front() == '.' && EndsWithMark(name.substr(1), kFolderMark);
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    // "data.bin" gives ".", "/data.bin" gives "/" and "a/b.bin" gives "a".
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool WriteAll(int fd, std::string_view bytes, std::string& why) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            why = SysText(errno);
            return false;
        }
        // A write may take only part of the bytes; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Writes, flushes and closes a new file at temp with mode; on failure it goes again.
bool Fill(const std::string& temp, const Filler& fill, mode_t mode, std::string& why) {
    // A left-over of the same name is a dead write, never a file to add to.
    ::unlink(temp.c_str());
    // If the name turns up again after the unlink, O_EXCL makes the open fail, so two writers
    // never share a file.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        why = SysText(errno);
        return false;
    }
    bool ok = fill(fd, why);
    // Flushed before any rename; otherwise a crash could leave the final name on a file whose data
    // never reached the disk.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        why = SysText(errno);
    }
    // Close can report a late write error, but it mustn't replace the reason of an earlier
    // failure.
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = SysText(errno);
    }
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace

std::string TemporaryFileFor(const std::string& path) {
    // In the target's own folder, because rename can't cross file systems.
    return path + std::string(kFileMark) + Suffix();
}

std::string StagingFolderFor(const std::string& folder) {
    std::string base = folder;
    // Without this, "out/maps/" would have an empty last part; with it the result is
    // "out/.maps.unzip-" and the suffix.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    const auto slash = base.rfind('/');
    const std::string parent = slash == std::string::npos ? "" : base.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? base : base.substr(slash + 1);
    return parent + "." + name + std::string(kFolderMark) + Suffix();
}

bool IsTemporaryName(std::string_view fileName) {
    return EndsWithMark(fileName, kFileMark) || IsStagingName(fileName);
}

bool SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool WriteTemporary(const std::string& temp, const Filler& fill, mode_t mode, std::string& error) {
    std::string why;
    if (Fill(temp, fill, mode, why)) return true;
    error = temp + ": " + why;
    return false;
}

bool WriteTemporary(const std::string& temp, std::string_view bytes, mode_t mode,
                    std::string& error) {
    return WriteTemporary(
        temp, [bytes](int fd, std::string& why) { return WriteAll(fd, bytes, why); }, mode, error);
}

bool CommitTemporary(const std::string& temp, const std::string& path, std::string& error) {
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        // The reason is read before the unlink, which may overwrite errno.
        error = path + ": " + SysText(errno);
        ::unlink(temp.c_str());
        return false;
    }
    // The new file is already in place, so the result of this sync doesn't change the answer.
    SyncFolder(FolderOf(path));
    return true;
}

bool ReplaceFile(const std::string& path, const Filler& fill, mode_t mode, std::string& error) {
    const std::string temp = TemporaryFileFor(path);
    std::string why;
    // Calls Fill directly so that the error names the target and not the temporary file.
    if (!Fill(temp, fill, mode, why)) {
        error = path + ": " + why;
        return false;
    }
    return CommitTemporary(temp, path, error);
}

bool ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode, std::string& error) {
    return ReplaceFile(
        path, [bytes](int fd, std::string& why) { return WriteAll(fd, bytes, why); }, mode, error);
}

// Goes by name and type, not age, so it must not run while a write is under way in the folder.
int RemoveStaleTemporaries(const std::string& folder) {
    int removed = 0;
    std::error_code ec;
    std::vector<fs::path> doomed;
    const auto options = fs::directory_options::skip_permission_denied;
    for (fs::recursive_directory_iterator it(folder, options, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Doesn't follow links, so a link with a matching name is neither folder nor regular file
        // and stays.
        const fs::file_status st = it->symlink_status(ec);
        if (ec) break;
        if (fs::is_directory(st) && IsStagingName(name)) {
            doomed.push_back(it->path());
            // The whole folder is removed later, so temporaries inside it needn't be listed or
            // counted.
            it.disable_recursion_pending();
        } else if (fs::is_regular_file(st) && EndsWithMark(name, kFileMark)) {
            doomed.push_back(it->path());
        }
    }
    for (const fs::path& p : doomed) {
        std::error_code rm;
        // On an error remove_all returns the largest count, so rm is checked as well. A folder
        // counts once, whatever it held.
        if (fs::remove_all(p, rm) > 0 && !rm) ++removed;
    }
    return removed;
}

}  // namespace platform_fs
