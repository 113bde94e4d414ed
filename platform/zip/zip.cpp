#include "platform/zip/zip.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/fs/atomic_file.h"
#include "platform/fs/files.h"
#include "platform/fs/unique_fd.h"

namespace archive {
namespace fs = std::filesystem;
namespace {

std::string SysText(int err) {
    return std::error_code(err, std::generic_category()).message();
}

std::string ZipErrorText(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

// Closes the archive on every way out; Close reports what finishing it cost.
class Archive {
  public:
    Archive(const std::string& path, int flags, std::string& error) {
        int code = 0;
        za_ = zip_open(path.c_str(), flags, &code);
        if (!za_) error = path + ": " + ZipErrorText(code);
    }
    ~Archive() {
        if (za_) zip_discard(za_);
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    zip_t* get() const { return za_; }
    bool Close(std::string& error) {
        if (zip_close(za_) == 0) {
            za_ = nullptr;
            return true;
        }
        error = zip_strerror(za_);
        return false;
    }

  private:
    zip_t* za_ = nullptr;
};

using Fd = platform_fs::UniqueFd;

bool WriteAll(int fd, const char* data, std::size_t size, std::string& error) {
    return platform_fs::WriteAll(fd, reinterpret_cast<const std::uint8_t*>(data), size, error);
}

// ---- packing ----

struct Walk {
    const fs::path& root;
    const PackOptions& options;
    const fs::path& skipFile;  // the archive being written, when it lies in the tree
    std::vector<std::string> files;
    std::string error;
};

bool Collect(Walk& w, const fs::path& folder, const std::string& prefix) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::file_status st = it->symlink_status(ec);
        if (ec) break;
        const std::string rel = prefix + it->path().filename().string();
        if (fs::is_directory(st)) {
            if (w.options.leaveOut && w.options.leaveOut(rel, true)) continue;
            if (!Collect(w, it->path(), rel + "/")) return false;
        } else if (fs::is_regular_file(st)) {
            if (w.root / rel == w.skipFile) continue;
            if (w.options.leaveOut && w.options.leaveOut(rel, false)) continue;
            w.files.push_back(rel);
        }
        // Links, sockets and devices are never packed.
    }
    if (ec) {
        w.error = folder.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// libzip writes no file at all for an archive without entries; the format's empty archive
// is just its end record.
bool WriteEmptyArchive(const std::string& zipPath, std::string& error) {
    static constexpr char kEndRecord[22] = {'P', 'K', 5, 6};
    return platform_fs::ReplaceFile(zipPath, std::string_view(kEndRecord, sizeof kEndRecord),
                                    platform_fs::kSharedFile, error);
}

// The archive is built in memory and written out through our own temporary file, so a kill
// mid-pack leaves only a temporary of a name start-up clears.
class MemoryArchive {
  public:
    explicit MemoryArchive(std::string& error) {
        zip_error_t e;
        zip_error_init(&e);
        src_ = zip_source_buffer_create(nullptr, 0, 0, &e);
        if (src_) {
            zip_source_keep(src_);
            za_ = zip_open_from_source(src_, ZIP_TRUNCATE, &e);
        }
        if (!za_) error = std::string("cannot start an archive: ") + zip_error_strerror(&e);
        zip_error_fini(&e);
    }
    ~MemoryArchive() {
        if (za_) zip_discard(za_);
        if (src_) zip_source_free(src_);
    }
    MemoryArchive(const MemoryArchive&) = delete;
    MemoryArchive& operator=(const MemoryArchive&) = delete;
    zip_t* get() const { return za_; }

    // Finishes the archive and writes its bytes to zipPath.
    bool WriteTo(const std::string& zipPath, std::string& error) {
        if (zip_close(za_) != 0) {
            error = zip_strerror(za_);
            return false;
        }
        za_ = nullptr;
        if (zip_source_open(src_) != 0) {
            error = std::string("cannot read the archive back: ") +
                    zip_error_strerror(zip_source_error(src_));
            return false;
        }
        const bool ok = platform_fs::ReplaceFile(
            zipPath,
            [this](int fd, std::string& why) {
                char buffer[64 * 1024];
                for (;;) {
                    const zip_int64_t n = zip_source_read(src_, buffer, sizeof buffer);
                    if (n < 0) {
                        why = zip_error_strerror(zip_source_error(src_));
                        return false;
                    }
                    if (n == 0) return true;
                    if (!WriteAll(fd, buffer, static_cast<std::size_t>(n), why)) return false;
                }
            },
            platform_fs::kSharedFile, error);
        zip_source_close(src_);
        return ok;
    }

  private:
    zip_source_t* src_ = nullptr;
    zip_t* za_ = nullptr;
};

// ---- extracting ----

bool IsInside(const fs::path& inner, const fs::path& outer) {
    auto ai = inner.begin();
    for (auto bi = outer.begin(); bi != outer.end(); ++bi, ++ai) {
        if (bi->empty()) continue;  // the trailing slash of a folder path
        if (ai == inner.end() || *ai != *bi) return false;
    }
    return true;
}

// The staging folder goes with whatever is left in it.
class Staging {
  public:
    explicit Staging(fs::path path) : path_(std::move(path)) {}
    ~Staging() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

struct Planned {
    zip_uint64_t index;
    std::string path;
};

bool Plan(zip_t* za, const ExtractOptions& options, std::vector<Planned>& out, std::string& error) {
    const zip_int64_t count = zip_get_num_entries(za, 0);
    if (count < 0) {
        error = "cannot list the archive";
        return false;
    }
    if (static_cast<std::uint64_t>(count) > options.maxEntries) {
        error = "the archive has " + std::to_string(count) + " entries, more than " +
                std::to_string(options.maxEntries);
        return false;
    }
    std::uint64_t declared = 0;
    bool stopped = false;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            error = std::string("cannot read an entry: ") + zip_strerror(za);
            return false;
        }
        const std::string name = st.name;
        // Every name is checked, taken or not: an archive that carries one is hostile.
        if (!IsSafeEntryName(name)) {
            error = "refusing the unsafe entry name \"" + name + "\"";
            return false;
        }
        if (stopped) continue;
        Placement place = options.place ? options.place(name) : Placement{name, false};
        stopped = place.stop;
        if (place.path.empty()) continue;
        if (!IsSafeEntryName(place.path)) {
            error = "refusing the unsafe target \"" + place.path + "\" of \"" + name + "\"";
            return false;
        }
        if (place.path.back() != '/' && (st.valid & ZIP_STAT_SIZE)) declared += st.size;
        if (declared > options.maxTotalBytes) {
            error = "the archive unpacks to more than " + std::to_string(options.maxTotalBytes) +
                    " bytes";
            return false;
        }
        out.push_back({i, place.path});
    }
    return true;
}

bool Unpack(zip_t* za, const Planned& p, const fs::path& staging, const ExtractOptions& options,
            std::uint64_t& total, std::string& error) {
    const fs::path to = (staging / p.path).lexically_normal();
    std::error_code ec;
    fs::path folder = p.path.back() == '/' ? to : to.parent_path();
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot create " + folder.string() + ": " + ec.message();
        return false;
    }
    // Only this job writes in the staging folder, so a resolved path outside it means a
    // placement the name checks missed.
    const fs::path resolved = fs::weakly_canonical(to, ec);
    if (ec || !IsInside(resolved, staging)) {
        error = "refusing \"" + p.path + "\": it leaves the target folder";
        return false;
    }
    if (p.path.back() == '/') return true;

    zip_file_t* zf = zip_fopen_index(za, p.index, 0);
    if (!zf) {
        error = "\"" + p.path + "\": " + zip_strerror(za);
        return false;
    }
    struct Closer {
        zip_file_t* f;
        ~Closer() { zip_fclose(f); }
    } closer{zf};
    Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (out.get() < 0) {
        error = to.string() + ": " + SysText(errno);
        return false;
    }
    char buffer[64 * 1024];
    for (;;) {
        const zip_int64_t n = zip_fread(zf, buffer, sizeof buffer);
        if (n < 0) {
            error = "\"" + p.path + "\": " + zip_file_strerror(zf);
            return false;
        }
        if (n == 0) break;
        total += static_cast<std::uint64_t>(n);
        // Declared sizes can lie; the bytes actually unpacked are what count.
        if (total > options.maxTotalBytes) {
            error = "the archive unpacks to more than " + std::to_string(options.maxTotalBytes) +
                    " bytes";
            return false;
        }
        std::string why;
        if (!WriteAll(out.get(), buffer, static_cast<std::size_t>(n), why)) {
            error = to.string() + ": " + why;
            return false;
        }
    }
    if (::close(out.release()) != 0) {
        error = to.string() + ": " + SysText(errno);
        return false;
    }
    return true;
}

// Checks that every staged file and folder can take its place in the target: a folder over a
// real folder or nothing, a file over a file, a link or nothing. A link where a folder should
// be would lead the move outside the target, so it is refused.
bool CheckMerge(const fs::path& staged, const fs::path& target, std::string& error) {
    std::error_code ec;
    for (fs::directory_iterator it(staged, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path there = target / it->path().filename();
        const fs::file_status have = fs::symlink_status(there, ec);
        ec.clear();
        const bool isFolder = it->is_directory(ec);
        if (isFolder) {
            if (fs::exists(have) && !fs::is_directory(have)) {
                error = "cannot put a folder in place of " + there.string();
                return false;
            }
            if (fs::is_directory(have) && !CheckMerge(it->path(), there, error)) return false;
        } else if (fs::is_directory(have)) {
            error = "cannot put a file in place of the folder " + there.string();
            return false;
        }
    }
    if (ec) {
        error = staged.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// Gives staged every entry of target that it lacks, as a second name of the same file (a copy
// where that can't be made), so that staged holds the merged tree. Links are kept as links.
bool FillFromTarget(const fs::path& target, const fs::path& staged, std::string& error) {
    std::error_code ec;
    for (fs::directory_iterator it(target, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path there = staged / it->path().filename();
        const fs::file_status st = it->symlink_status(ec);
        if (ec) break;
        const fs::file_status have = fs::symlink_status(there, ec);
        ec.clear();
        if (fs::is_directory(st)) {
            if (!fs::exists(have)) {
                fs::create_directory(there, it->path(), ec);
                if (ec) {
                    error = "cannot create " + there.string() + ": " + ec.message();
                    return false;
                }
            }
            if (!FillFromTarget(it->path(), there, error)) return false;
        } else if (!fs::exists(have)) {
            if (fs::is_symlink(st))
                fs::copy_symlink(it->path(), there, ec);
            else if (::link(it->path().c_str(), there.c_str()) != 0)
                fs::copy_file(it->path(), there, ec);
            if (ec) {
                error = "cannot keep " + it->path().string() + ": " + ec.message();
                return false;
            }
        }
    }
    if (ec) {
        error = target.string() + ": " + ec.message();
        return false;
    }
    return true;
}

bool Merge(const fs::path& staged, const fs::path& target, std::string& error) {
    std::error_code ec;
    fs::create_directory(target, ec);
    if (ec) {
        error = "cannot create " + target.string() + ": " + ec.message();
        return false;
    }
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(staged, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    for (const fs::path& from : entries) {
        const fs::path there = target / from.filename();
        if (fs::is_directory(fs::symlink_status(from, ec))) {
            if (!Merge(from, there, error)) return false;
        } else if (::rename(from.c_str(), there.c_str()) != 0) {
            error = there.string() + ": " + SysText(errno);
            return false;
        }
    }
    if (ec) {
        error = staged.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

bool IsSafeEntryName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return false;
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

bool PackFolder(const std::string& folder, const std::string& zipPath, const PackOptions& options,
                std::string& error) {
    std::error_code ec;
    const fs::path root = fs::canonical(folder, ec);
    if (ec || !fs::is_directory(root, ec)) {
        error = folder + ": not a folder";
        return false;
    }
    const fs::path self = fs::weakly_canonical(zipPath, ec);
    Walk w{root, options, self, {}, {}};
    if (!Collect(w, root, "")) {
        error = w.error;
        return false;
    }
    std::sort(w.files.begin(), w.files.end());
    if (w.files.empty()) return WriteEmptyArchive(zipPath, error);

    MemoryArchive za(error);
    if (!za.get()) return false;
    const std::time_t now = std::time(nullptr);
    for (const std::string& rel : w.files) {
        const std::string full = (root / rel).string();
        zip_source_t* src = zip_source_file(za.get(), full.c_str(), 0, -1);
        const zip_int64_t index =
            src ? zip_file_add(za.get(), rel.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (src) zip_source_free(src);
            error = full + ": " + zip_strerror(za.get());
            return false;
        }
        const auto i = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(za.get(), i, ZIP_CM_DEFLATE, 9) != 0 ||
            zip_file_set_mtime(za.get(), i, now, 0) != 0) {
            error = full + ": " + zip_strerror(za.get());
            return false;
        }
    }
    return za.WriteTo(zipPath, error);
}

bool ExtractArchive(const std::string& zipPath, const std::string& targetDir,
                    const ExtractOptions& options, std::string& error) {
    // No consistency check on open: it refuses an archive that lists a name twice, which the
    // callers read as the first one; damaged data still fails on its CRC-32.
    Archive za(zipPath, ZIP_RDONLY, error);
    if (!za.get()) return false;
    std::vector<Planned> plan;
    if (!Plan(za.get(), options, plan, error)) return false;

    std::error_code ec;
    const fs::path target = fs::weakly_canonical(fs::absolute(targetDir, ec), ec);
    if (ec || !target.has_filename()) {
        error = targetDir + ": not a usable target folder";
        return false;
    }
    fs::create_directories(target.parent_path(), ec);
    const fs::path stagingPath = platform_fs::StagingFolderFor(target.string());
    if (!fs::create_directory(stagingPath, ec) || ec) {
        error = "cannot create " + stagingPath.string() + ": " + ec.message();
        return false;
    }
    Staging staging(stagingPath);
    std::uint64_t total = 0;
    for (const Planned& p : plan)
        if (!Unpack(za.get(), p, staging.path(), options, total, error)) return false;

    const fs::file_status have = fs::symlink_status(target, ec);
    if (!fs::exists(have)) {
        if (::rename(staging.path().c_str(), target.c_str()) == 0) return true;
        error = target.string() + ": " + SysText(errno);
        return false;
    }
    if (!fs::is_directory(fs::status(target, ec))) {
        error = target.string() + ": not a folder";
        return false;
    }
    if (!CheckMerge(staging.path(), target, error)) return false;
    // The staging folder becomes the whole merged tree, then trades places with the target in
    // one step: a failure or a kill finds the target either as it was or complete. The old
    // tree goes with the staging folder (or, after a kill, at the next start-up).
    if (!FillFromTarget(target, staging.path(), error)) return false;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) ::chmod(staging.path().c_str(), st.st_mode & 07777);
    if (::renameat2(AT_FDCWD, staging.path().c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) ==
        0) {
        platform_fs::SyncFolder(target.parent_path().string());
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        error = target.string() + ": " + SysText(errno);
        return false;
    }
    // A file system that can't trade two names: file by file, after all.
    return Merge(staging.path(), target, error);
}

}  // namespace archive
