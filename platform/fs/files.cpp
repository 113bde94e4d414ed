/*
 * Wraps POSIX calls as whole-file reads, copies and path operations that answer success or
 * failure, with most reasons taken from errno as text. Reading and writing go in loops, since one
 * call may move fewer bytes than asked or be cut short by a signal. ReplaceWithCopy joins the two:
 * its lambda reads the source and passes each block through WriteAll to the descriptor that
 * ReplaceFile hands it.
 */
#include "platform/fs/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/fs/unique_fd.h"

namespace platform_fs {
namespace {

std::string SysText(int err) {
    return std::error_code(err, std::generic_category()).message();
}

using Fd = UniqueFd;

}  // namespace

// Missing leaves error untouched, so a caller can treat an absent file as normal. Failed may come
// after some blocks were already appended to out.
ReadResult ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out,
                         std::string& error) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) return ReadResult::Missing;
        error = path + ": " + SysText(errno);
        return ReadResult::Failed;
    }
    std::uint8_t buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = path + ": " + SysText(errno);
            return ReadResult::Failed;
        }
        if (n == 0) return ReadResult::Ok;
        // With full reads, a 150,000-byte file arrives as 65,536, 65,536 and 18,928 bytes; the
        // next read gives 0, which ends the loop.
        out.insert(out.end(), buffer, buffer + n);
    }
}

// After a short write the next one starts where it stopped: of 100 bytes with 60 taken, it offers
// 40 from data + 60. The error has no path, as only the caller knows it.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size, std::string& error) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = SysText(errno);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool ReplaceWithCopy(const std::string& path, const std::string& source, mode_t mode,
                     std::string& error) {
    // Opening the source first means a missing one fails before ReplaceFile is called, so path is
    // left alone.
    Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) {
        error = source + ": " + SysText(errno);
        return false;
    }
    return ReplaceFile(
        path,
        [&](int out, std::string& why) {
            std::uint8_t buffer[64 * 1024];
            for (;;) {
                ssize_t n = ::read(in.get(), buffer, sizeof buffer);
                if (n < 0) {
                    if (errno == EINTR) continue;
                    // Names the source, because the failure is reported through ReplaceFile, whose
                    // own error speaks of path.
                    why = "reading " + source + ": " + SysText(errno);
                    return false;
                }
                if (n == 0) return true;
                if (!WriteAll(out, buffer, static_cast<std::size_t>(n), why)) return false;
            }
        },
        mode, error);
}

bool RemoveFile(const std::string& path, std::string& error) {
    // unlink refuses folders, so a folder given by mistake is kept.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    error = path + ": " + SysText(errno);
    return false;
}

bool MakePrivateFolder(const std::string& folder, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        const std::filesystem::path parent = std::filesystem::path(folder).parent_path();
        // The result in ec isn't checked: if a parent can't be made, the mkdir below fails and
        // gives the reason. Parents get default permissions; only the last folder is made 0700.
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            error = folder + ": " + SysText(errno);
            return false;
        }
    }
    struct stat st {};
    // Only group and other bits are taken away: 0755 becomes 0700, and 0555 becomes 0500.
    if (::stat(folder.c_str(), &st) == 0 && (st.st_mode & 077) != 0)
        ::chmod(folder.c_str(), st.st_mode & 0700);
    return true;
}

void MakePrivate(const std::string& path) {
    ::chmod(path.c_str(), kPrivateFile);
}

bool HardLink(const std::string& existing, const std::string& name) {
    ::unlink(name.c_str());
    // link refuses a name that already exists, hence the unlink before it.
    return ::link(existing.c_str(), name.c_str()) == 0;
}

bool Rename(const std::string& from, const std::string& to, std::string& error) {
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    error = SysText(errno);
    return false;
}

}  // namespace platform_fs
