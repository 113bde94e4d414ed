/*
 * Packs a folder into a zip archive and unpacks a zip archive into a folder, so that the
 * destination path gets a finished result and not one built in place. Packing first gathers a
 * sorted list of relative file paths; FolderWriter then turns it into headers, deflated data and a
 * central directory, and a list it finds too big for 32-bit fields goes to libzip instead.
 * Extraction runs in a fixed order: plan and check every entry, unpack into a staging folder,
 * check the merge, fill in what the target already holds, then swap the two folders. Functions
 * return false and describe the failure through an error string, except that FolderWriter signals
 * an oversized archive through its tooBig flag.
 */
#include "platform/zip/zip.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <unordered_set>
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

// zip_open hands back only a number, so a temporary zip_error_t is built around it to get the
// text. The text belongs to that object, hence the copy into a std::string before zip_error_fini
// releases it.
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
    // On failure za_ stays null and error is filled in, so callers must test get() before using
    // the archive.
    Archive(const std::string& path, int flags, std::string& error) {
        int code = 0;
        za_ = zip_open(path.c_str(), flags, &code);
        if (!za_) error = path + ": " + ZipErrorText(code);
    }
    ~Archive() {
        // zip_discard frees the handle without writing changes back, which suits an archive that
        // was opened only to be read.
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

// Adds the regular files below folder to w.files, depth first, named relative to the root with '/'
// between parts: with prefix "a/", a file b.txt is listed as "a/b.txt". Folders get no entry of
// their own, so an empty one leaves no trace in the archive.
bool Collect(Walk& w, const fs::path& folder, const std::string& prefix) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // symlink_status looks at the link itself, so a link to a folder is not entered. This also
        // keeps the recursion from looping through a link that points back up the tree.
        const fs::file_status st = it->symlink_status(ec);
        if (ec) break;
        const std::string rel = prefix + it->path().filename().string();
        if (fs::is_directory(st)) {
            // Leaving out a folder cuts off its whole subtree; the filter is not asked about
            // anything inside it.
            if (w.options.leaveOut && w.options.leaveOut(rel, true)) continue;
            if (!Collect(w, it->path(), rel + "/")) return false;
        } else if (fs::is_regular_file(st)) {
            // The comparison works on path text, which is why PackFolder resolves both the root
            // and the archive path first. With root /data/site and archive /data/site/out.zip, the
            // file "out.zip" is passed over here, before the filter sees it.
            if (w.root / rel == w.skipFile) continue;
            if (w.options.leaveOut && w.options.leaveOut(rel, false)) continue;
            w.files.push_back(rel);
        }
        // Links, sockets and devices are never packed.
    }
    // A failed listing or increment also ends the loop, so only ec tells a complete walk from a
    // broken one.
    if (ec) {
        w.error = folder.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// libzip writes no file at all for an archive without entries; the format's empty archive
// is just its end record.
bool WriteEmptyArchive(const std::string& zipPath, std::string& error) {
    // The signature takes 4 bytes and the other 18 are zero: no entries, no directory, no comment.
    // The length is passed explicitly because a view made from the pointer alone would stop at the
    // first zero byte.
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
            // The archive takes over one reference to the source and drops it when it is closed or
            // discarded. This second reference keeps the buffer alive so that WriteTo can read it
            // after zip_close.
            zip_source_keep(src_);
            za_ = zip_open_from_source(src_, ZIP_TRUNCATE, &e);
        }
        // The message must be read before zip_error_fini, which releases its text.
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
        // A successful zip_close has already freed the handle, so clearing it keeps the destructor
        // from discarding it a second time. After a failed close the handle is still ours and the
        // destructor releases it.
        za_ = nullptr;
        if (zip_source_open(src_) != 0) {
            error = std::string("cannot read the archive back: ") +
                    zip_error_strerror(zip_source_error(src_));
            return false;
        }
        // The callback copies the buffer in 64 KiB pieces; a read of 0 bytes marks the end and a
        // negative count is an error.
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

// Packs the listed files straight into the archive file with one deflate state for all of
// them: a fresh level-9 state a file costs more than compressing a small file does, and its
// buffers go back to the system each time. Every entry is deflated at level 9. Archives
// past the plain format's 4 GiB and 65,535-entry limits are left to libzip (false, with
// tooBig set), which writes the 64-bit extensions.
class FolderWriter {
  public:
    // Sets up one compressor, the two buffers and one timestamp for the whole archive. A failure
    // to start the compressor is kept in ready_ and reported by Write.
    FolderWriter() {
        // Zeroed allocator fields make zlib use its own allocation functions.
        std::memset(&z_, 0, sizeof z_);
        // The negative window size asks for raw deflate data, without the zlib header and
        // checksum, as zip entries require.
        ready_ = deflateInit2(&z_, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        in_.resize(kChunk);
        // Sized for the worst case of a full chunk, so AddSmall can finish an entry in a single
        // deflate call. It has to come after deflateInit2, since the bound depends on the stream's
        // settings.
        out_.resize(deflateBound(&z_, kChunk) + 64);
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // Packs hour, minute and half seconds into 5, 6 and 5 bits, so times are two seconds
        // apart: 13:45:30 gives 13*2048 + 45*32 + 15 = 28079.
        dosTime_ = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) |
                                              (local.tm_sec / 2));
        // Years count from 1980 here but from 1900 in tm_year, and earlier years are raised to
        // 1980 to avoid a negative value. 15 March 2024 gives (124-80)*512 + 3*32 + 15 = 22639.
        dosDate_ = static_cast<std::uint16_t>(((std::max(local.tm_year, 80) - 80) << 9) |
                                              ((local.tm_mon + 1) << 5) | local.tm_mday);
    }
    ~FolderWriter() {
        if (ready_) deflateEnd(&z_);
    }
    FolderWriter(const FolderWriter&) = delete;
    FolderWriter& operator=(const FolderWriter&) = delete;

    // Writes local entries in list order, then the directory. Use a writer for one archive only,
    // as entries_ and written_ are not reset. The descriptor must stand at the start of an empty
    // file, because written_ counts from 0 and serves as an absolute file position. When it
    // returns false, look at tooBig before error: the size limits set the flag and leave error
    // alone.
    bool Write(int fd, const fs::path& root, const std::vector<std::string>& files,
               std::string& error) {
        if (!ready_) {
            error = "cannot start the compressor";
            return false;
        }
        if (files.size() > 0xFFFF) {
            tooBig = true;
            return false;
        }
        fd_ = fd;
        // Flushing after each file lets a small file's header and data go out in one write and
        // keeps pending_ from growing with the archive.
        for (const std::string& rel : files)
            if (!AddFile(root, rel, error) || !Flush(error)) return false;
        return Finish(files.size(), error) && Flush(error);
    }

    // Tells a caller that the failure was one of size, so that another way of writing the archive
    // is worth trying.
    bool tooBig = false;

  private:
    // Serves as read size, as the border between small and large files, as the flush mark for the
    // directory and as the margin kept below kLimit.
    static constexpr std::size_t kChunk = 256 * 1024;
    static constexpr std::uint32_t kLimit = 0xFFFFFFFFu;

    // What the central directory needs to know about a file already written. offset is where its
    // local header starts, counted from the beginning of the archive.
    struct Entry {
        std::string name;
        std::uint16_t method;
        std::uint32_t crc, compressed, size, offset;
    };

    // Appends the low 16 bits, low byte first, whatever the byte order of the machine. Put32
    // builds on it: 0x04034b50 comes out as the bytes 50 4b 03 04.
    static void Put16(std::string& b, std::uint32_t v) {
        b += static_cast<char>(v & 0xFF);
        b += static_cast<char>((v >> 8) & 0xFF);
    }
    static void Put32(std::string& b, std::uint32_t v) {
        Put16(b, v & 0xFFFF);
        Put16(b, v >> 16);
    }
    static std::uint16_t Flags(const std::string& name) {
        for (unsigned char c : name)
            if (c >= 0x80) return 0x0800;  // the name is UTF-8
        return 0;
    }
    // Appends 30 fixed bytes and the name. The length depends on the name alone, not on the sizes
    // or checksum, and AddLarge relies on that to overwrite the header in place.
    void LocalHeader(std::string& b, const Entry& e) const {
        Put32(b, 0x04034b50);
        Put16(b, 20);
        Put16(b, Flags(e.name));
        Put16(b, e.method);
        Put16(b, dosTime_);
        Put16(b, dosDate_);
        Put32(b, e.crc);
        Put32(b, e.compressed);
        Put32(b, e.size);
        Put16(b, static_cast<std::uint32_t>(e.name.size()));
        Put16(b, 0);
        b += e.name;
    }

    // Moves the pending bytes to the file. The sum written_ + pending_.size() is the same before
    // and after, so offsets computed from it hold whether or not a flush comes in between.
    bool Flush(std::string& error) {
        if (pending_.empty()) return true;
        if (!Out(pending_.data(), pending_.size(), error)) return false;
        pending_.clear();
        return true;
    }

    // Reads the whole file when it fits one chunk, else leaves the rest for Stream.
    bool AddFile(const fs::path& root, const std::string& rel, std::string& error) {
        const fs::path full = root / rel;
        // O_NOFOLLOW makes the open fail if the file has been replaced by a link since Collect saw
        // it.
        Fd in(::open(full.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (in.get() < 0 || ::fstat(in.get(), &st) != 0) {
            error = full.string() + ": " + SysText(errno);
            return false;
        }
        // Stops before an offset or size could outgrow its 32-bit field. The margin of one chunk
        // leaves room for the entry about to be added; a file that grows after this check is
        // caught by the byte count in AddLarge.
        if (static_cast<std::uint64_t>(st.st_size) >= kLimit ||
            written_ + pending_.size() >= kLimit - kChunk) {
            tooBig = true;
            return false;
        }
        Entry e{rel, 8, 0, 0, 0, static_cast<std::uint32_t>(written_ + pending_.size())};
        std::size_t got = 0;
        if (!ReadUpTo(in.get(), in_.data(), in_.size(), got, full, error)) return false;
        // A buffer that isn't full means the end of the file was reached. A file of exactly
        // 262,144 bytes fills it and takes the streaming path, where the next read returns nothing
        // and ends it.
        if (got < in_.size()) return AddSmall(e, got, error);
        return AddLarge(in.get(), e, got, full, error);
    }

    // Keeps reading until the buffer is full or the file ends, since a single read may return less
    // than asked. Callers depend on this: got < size means end of file, not merely a short read.
    static bool ReadUpTo(int fd, char* data, std::size_t size, std::size_t& got,
                         const fs::path& path, std::string& error) {
        got = 0;
        while (got < size) {
            const ssize_t n = ::read(fd, data + got, size - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = path.string() + ": " + SysText(errno);
                return false;
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Compresses the got bytes in in_ as a complete entry. The data is deflated before the header
    // is made, so the header carries its final sizes from the start. An empty file takes this path
    // too, with size and checksum 0.
    bool AddSmall(Entry& e, std::size_t size, std::string& error) {
        e.size = static_cast<std::uint32_t>(size);
        e.crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(in_.data()), static_cast<uInt>(size)));
        // Starts a new stream with the same settings and the memory already allocated, which is
        // the saving that sharing one state is for.
        if (deflateReset(&z_) != Z_OK) {
            error = "the compressor failed";
            return false;
        }
        z_.next_in = reinterpret_cast<Bytef*>(in_.data());
        z_.avail_in = static_cast<uInt>(size);
        z_.next_out = reinterpret_cast<Bytef*>(out_.data());
        z_.avail_out = static_cast<uInt>(out_.size());
        if (deflate(&z_, Z_FINISH) != Z_STREAM_END) {
            error = "the compressor failed";
            return false;
        }
        // What deflate left unused at the end of out_ is subtracted from its full size.
        e.compressed = static_cast<std::uint32_t>(out_.size() - z_.avail_out);
        LocalHeader(pending_, e);
        pending_.append(out_.data(), e.compressed);
        entries_.push_back(std::move(e));
        return true;
    }

    // A file of a chunk or more: the header goes first with the sizes left open, the data
    // streams after it, and the header is completed in place.
    bool AddLarge(int in, Entry& e, std::size_t got, const fs::path& path, std::string& error) {
        // Pending bytes must reach the file first, so that written_ is the true position of the
        // header to be patched later.
        if (!Flush(error)) return false;
        const std::uint64_t headerAt = written_;
        std::string header;
        // The checksum and both sizes are still 0 here; this header only reserves the space.
        LocalHeader(header, e);
        if (!Out(header.data(), header.size(), error)) return false;
        const std::uint64_t dataAt = written_;
        if (deflateReset(&z_) != Z_OK) {
            error = "the compressor failed";
            return false;
        }
        std::uint64_t size = 0;
        uLong crc = crc32(0, nullptr, 0);
        bool last = false;
        // Each pass handles one buffer, the first already filled by AddFile. A file of 600,000
        // bytes takes passes of 262,144, 262,144 and 75,712 bytes, and the short third one sets
        // last.
        while (!last) {
            crc = crc32(crc, reinterpret_cast<const Bytef*>(in_.data()), static_cast<uInt>(got));
            size += got;
            last = got < in_.size();
            z_.next_in = reinterpret_cast<Bytef*>(in_.data());
            z_.avail_in = static_cast<uInt>(got);
            int rc;
            // A full output buffer may mean deflate holds more, so it is called again until it
            // leaves room. On the last buffer it must also report Z_STREAM_END, or the tail of the
            // stream would be missing.
            do {
                z_.next_out = reinterpret_cast<Bytef*>(out_.data());
                z_.avail_out = static_cast<uInt>(out_.size());
                rc = deflate(&z_, last ? Z_FINISH : Z_NO_FLUSH);
                // Z_BUF_ERROR is not treated as a failure: it only says that a call had nothing to
                // do, which happens when the previous one filled the output exactly.
                if (rc == Z_STREAM_ERROR) {
                    error = "the compressor failed";
                    return false;
                }
                if (!Out(out_.data(), out_.size() - z_.avail_out, error)) return false;
            } while (z_.avail_out == 0 || (last && rc != Z_STREAM_END));
            // Counts the bytes really read and written, so the narrowing casts below can't cut off
            // a value.
            if (size >= kLimit || written_ >= kLimit - kChunk) {
                tooBig = true;
                return false;
            }
            if (!last && !ReadUpTo(in, in_.data(), in_.size(), got, path, error)) return false;
        }
        e.size = static_cast<std::uint32_t>(size);
        e.crc = static_cast<std::uint32_t>(crc);
        e.compressed = static_cast<std::uint32_t>(written_ - dataAt);
        header.clear();
        LocalHeader(header, e);
        // pwrite leaves the file position at the end of the data, so the next entry continues
        // there. The finished header is as long as the reserved one and covers exactly its bytes.
        if (::pwrite(fd_, header.data(), header.size(), static_cast<off_t>(headerAt)) !=
            static_cast<ssize_t>(header.size())) {
            error = path.string() + ": " + SysText(errno);
            return false;
        }
        entries_.push_back(std::move(e));
        return true;
    }

    // All sequential output goes through here to keep written_ equal to the file position; the
    // pwrite in AddLarge stays outside because it adds no length.
    bool Out(const char* data, std::size_t size, std::string& error) {
        if (!WriteAll(fd_, data, size, error)) return false;
        written_ += size;
        return true;
    }

    // Appends one directory record of 46 bytes plus name for each entry, then the 22-byte end
    // record. Write flushes whatever is still pending afterwards.
    bool Finish(std::size_t count, std::string& error) {
        const std::uint64_t directoryAt = written_ + pending_.size();
        if (directoryAt >= kLimit) {
            tooBig = true;
            return false;
        }
        for (const Entry& e : entries_) {
            Put32(pending_, 0x02014b50);
            Put16(pending_, (3u << 8) | 20);  // made on Unix
            Put16(pending_, 20);
            Put16(pending_, Flags(e.name));
            Put16(pending_, e.method);
            Put16(pending_, dosTime_);
            Put16(pending_, dosDate_);
            Put32(pending_, e.crc);
            Put32(pending_, e.compressed);
            Put32(pending_, e.size);
            Put16(pending_, static_cast<std::uint32_t>(e.name.size()));
            Put16(pending_, 0);
            Put16(pending_, 0);
            Put16(pending_, 0);
            Put16(pending_, 0);
            // The upper half holds the Unix mode. Every file is recorded as a regular file with
            // rw-r--r--, whatever its permissions on disk.
            Put32(pending_, 0100644u << 16);
            Put32(pending_, e.offset);
            pending_ += e.name;
            if (pending_.size() >= kChunk && !Flush(error)) return false;
        }
        // Still correct if the loop flushed part of the directory, because flushed bytes have only
        // moved from pending_ to written_.
        const std::uint64_t directorySize = written_ + pending_.size() - directoryAt;
        if (directoryAt + directorySize >= kLimit) {
            tooBig = true;
            return false;
        }
        Put32(pending_, 0x06054b50);
        Put16(pending_, 0);
        Put16(pending_, 0);
        Put16(pending_, static_cast<std::uint32_t>(count));
        Put16(pending_, static_cast<std::uint32_t>(count));
        Put32(pending_, static_cast<std::uint32_t>(directorySize));
        Put32(pending_, static_cast<std::uint32_t>(directoryAt));
        Put16(pending_, 0);
        return true;
    }

    z_stream z_;
    bool ready_ = false;
    int fd_ = -1;
    std::vector<char> in_, out_;
    // Bytes that belong right after the written_ bytes already in the file.
    std::string pending_;
    std::uint64_t written_ = 0;
    std::vector<Entry> entries_;
    std::uint16_t dosTime_ = 0, dosDate_ = 0;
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

// An entry chosen for unpacking: its index in the archive and its place relative to the staging
// folder. A trailing '/' marks a folder.
struct Planned {
    zip_uint64_t index;
    std::string path;
};

// Decides what goes where before anything is written, so a refused archive leaves the disk
// untouched.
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
        // The loop goes on after a stop only for the sake of the name check above.
        if (stopped) continue;
        Placement place = options.place ? options.place(name) : Placement{name, false};
        // The entry that asks to stop is itself still taken if its placement has a path; only
        // those after it are passed over.
        stopped = place.stop;
        if (place.path.empty()) continue;
        // The callback may build a path from parts of the name, so its result has to pass the same
        // check.
        if (!IsSafeEntryName(place.path)) {
            error = "refusing the unsafe target \"" + place.path + "\" of \"" + name + "\"";
            return false;
        }
        // An early refusal from the sizes the archive states: with a limit of 100, entries of 60
        // and 50 bytes fail at the second one, when the sum reaches 110. Entries without a stated
        // size are left to the count in Unpack.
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

// The folders of the staging tree made so far, each checked once: archives hold many files
// a folder, and making and resolving the folder again for each of them cost more than
// unpacking a small file.
using MadeFolders = std::unordered_set<std::string>;

// Writes one planned entry below the staging folder. total and made carry over from entry to
// entry, so the byte limit applies to the whole archive and not to each file.
bool Unpack(zip_t* za, const Planned& p, const fs::path& staging, const ExtractOptions& options,
            std::uint64_t& total, MadeFolders& made, std::string& error) {
    const fs::path to = (staging / p.path).lexically_normal();
    std::error_code ec;
    const bool isFolder = p.path.back() == '/';
    fs::path folder = isFolder ? to : to.parent_path();
    if (!made.contains(folder.native())) {
        fs::create_directories(folder, ec);
        if (ec) {
            error = "cannot create " + folder.string() + ": " + ec.message();
            return false;
        }
        // Only this job writes in the staging folder, so a resolved path outside it means a
        // placement the name checks missed. A file in a checked folder is opened without
        // following a link, so the folder's check covers it.
        const fs::path resolved = fs::weakly_canonical(folder, ec);
        if (ec || !IsInside(resolved, staging)) {
            error = "refusing \"" + p.path + "\": it leaves the target folder";
            return false;
        }
        // Recorded only after both creation and check succeeded; a folder found in the set skips
        // both.
        made.insert(folder.native());
    }
    if (isFolder) return true;

    zip_file_t* zf = zip_fopen_index(za, p.index, 0);
    if (!zf) {
        error = "\"" + p.path + "\": " + zip_strerror(za);
        return false;
    }
    // Closes the entry on each return below, including the failed open of the output file.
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
        // libzip verifies the checksum as the entry is read to its end, so damaged data shows up
        // here as a negative count.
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
    // Closed by hand because some file systems report a failed write only at close. release()
    // gives up ownership first, so the descriptor isn't closed twice.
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
        // A name missing from the target is normal, yet the lookup may report it as an error; left
        // in ec, it would look like a failed listing.
        ec.clear();
        const bool isFolder = it->is_directory(ec);
        if (isFolder) {
            if (fs::exists(have) && !fs::is_directory(have)) {
                error = "cannot put a folder in place of " + there.string();
                return false;
            }
            // Where the target has no such folder, nothing below it can clash, so there is no need
            // to descend.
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
                // Passing the existing folder as a model gives the new one its permissions.
                fs::create_directory(there, it->path(), ec);
                if (ec) {
                    error = "cannot create " + there.string() + ": " + ec.message();
                    return false;
                }
            }
            // Descends even into folders the archive brought, since the target may hold more files
            // in them.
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

// Moves the staged files over those of the target one at a time. Each rename replaces its file in
// one step, but the tree as a whole changes gradually, which is why this is only the fallback.
// Depends on CheckMerge having ruled out clashes between files and folders.
bool Merge(const fs::path& staged, const fs::path& target, std::string& error) {
    std::error_code ec;
    fs::create_directory(target, ec);
    if (ec) {
        error = "cannot create " + target.string() + ": " + ec.message();
        return false;
    }
    // Names are collected first because moving entries out of a folder while listing it can
    // disturb the listing.
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(staged, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    for (const fs::path& from : entries) {
        const fs::path there = target / from.filename();
        // Looks at the link itself, since FillFromTarget may have put links to folders in the
        // staged tree; these are to be moved, not entered.
        if (fs::is_directory(fs::symlink_status(from, ec))) {
            // For a file that FillFromTarget hard-linked, the rename in the branch below finds
            // both names on the same file, does nothing and reports success. The extra name goes
            // with the staging folder.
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

// Refuses empty names, absolute paths, backslashes, zero bytes, drive prefixes such as "C:" and
// any ".." component. Plan applies it both to names from the archive and to the paths a callback
// returns.
bool IsSafeEntryName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return false;
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    std::size_t start = 0;
    // Only whole components count: "docs/../x" is refused, while "a..b" and "..data" pass. The
    // bound includes name.size() so that the empty piece after a trailing '/' is handled, and
    // substr accepts that position.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

static bool PackWithLibzip(const fs::path& root, const std::vector<std::string>& files,
                           const std::string& zipPath, std::string& error);

bool PackFolder(const std::string& folder, const std::string& zipPath, const PackOptions& options,
                std::string& error) {
    std::error_code ec;
    const fs::path root = fs::canonical(folder, ec);
    if (ec || !fs::is_directory(root, ec)) {
        error = folder + ": not a folder";
        return false;
    }
    // Weakly, because the archive usually does not exist yet; Collect needs the resolved form to
    // recognise it inside the tree.
    const fs::path self = fs::weakly_canonical(zipPath, ec);
    Walk w{root, options, self, {}, {}};
    if (!Collect(w, root, "")) {
        error = w.error;
        return false;
    }
    // Directory listings come in no fixed order; sorting makes the order of entries depend on the
    // names alone.
    std::sort(w.files.begin(), w.files.end());
    if (w.files.empty()) return WriteEmptyArchive(zipPath, error);

    bool tooBig = false;
    if (platform_fs::ReplaceFile(
            zipPath,
            [&](int fd, std::string& why) {
                FolderWriter writer;
                const bool ok = writer.Write(fd, root, w.files, why);
                // Copied out because the writer is gone once the callback returns, and this flag
                // decides between giving up and trying libzip.
                tooBig = writer.tooBig;
                return ok;
            },
            platform_fs::kSharedFile, error))
        return true;
    if (!tooBig) return false;
    error.clear();
    return PackWithLibzip(root, w.files, zipPath, error);
}

// The archive through libzip, for what the plain format cannot hold.
static bool PackWithLibzip(const fs::path& root, const std::vector<std::string>& files,
                           const std::string& zipPath, std::string& error) {
    MemoryArchive za(error);
    if (!za.get()) return false;
    const std::time_t now = std::time(nullptr);
    // Adding a file here only registers it; its content is read and compressed when WriteTo closes
    // the archive.
    for (const std::string& rel : files) {
        const std::string full = (root / rel).string();
        zip_source_t* src = zip_source_file(za.get(), full.c_str(), 0, -1);
        const zip_int64_t index =
            src ? zip_file_add(za.get(), rel.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // The archive owns the source only once zip_file_add has succeeded; until then it must
            // be freed here.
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
    // Resolves links in the part of the path that exists, so the renames below act on the real
    // folder and not on a link to it. A path such as "/" has no file name and could not be
    // replaced by a rename, so it is refused.
    const fs::path target = fs::weakly_canonical(fs::absolute(targetDir, ec), ec);
    if (ec || !target.has_filename()) {
        error = targetDir + ": not a usable target folder";
        return false;
    }
    fs::create_directories(target.parent_path(), ec);
    const fs::path stagingPath = platform_fs::StagingFolderFor(target.string());
    // create_directory returns false without an error when the folder exists already. That counts
    // as a failure too, so a folder made by someone else is neither filled nor handed to Staging
    // for deletion.
    if (!fs::create_directory(stagingPath, ec) || ec) {
        error = "cannot create " + stagingPath.string() + ": " + ec.message();
        return false;
    }
    Staging staging(stagingPath);
    std::uint64_t total = 0;
    MadeFolders made;
    for (const Planned& p : plan)
        if (!Unpack(za.get(), p, staging.path(), options, total, made, error)) return false;

    const fs::file_status have = fs::symlink_status(target, ec);
    // With no target in the way, one rename puts the whole tree in place. This and the exchange
    // below need the staging folder to be on the same file system as the target.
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
    // The staging folder is about to become the target, so it takes over the permission bits; the
    // mask strips the file type, turning 040755 into 0755.
    if (::stat(target.c_str(), &st) == 0) ::chmod(staging.path().c_str(), st.st_mode & 07777);
    if (::renameat2(AT_FDCWD, staging.path().c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) ==
        0) {
        platform_fs::SyncFolder(target.parent_path().string());
        return true;
    }
    // These codes mean that the kernel or file system lacks the exchange operation. Any other
    // error is a real failure, and the target is still as it was.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        error = target.string() + ": " + SysText(errno);
        return false;
    }
    // A file system that can't trade two names: file by file, after all.
    return Merge(staging.path(), target, error);
}

}  // namespace archive
