/*
 * Checks packing folder trees into zip archives and unpacking them, first through the archive
 * functions and then through ZipHelper, which adds name rules, logging and background jobs.
 * Results are read back with libzip directly or with the system's unzip, so a mistake shared by
 * the packer and its own unpacker still shows. Tests compare whole trees or name lists taken
 * before and after, which also catches stray files. Background jobs report back while engine
 * frames are stepped, so those tests must step frames until the callback has run.
 */
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/Loom.h"
#include "core/MainThreadDispatcher.h"
#include "net/ZipHelper.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/zip/zip.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;  // relative path -> content
using K_SDK::ZipHelper;

using test_support::TempDir;

void Write(const fs::path& p, const std::string& text) {
    // Lets tests give a nested path without making its folders first.
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

using test_support::ReadFile;

// Every regular file under root, links not followed.
Files Tree(const fs::path& root) {
    Files out;
    // A missing root gives an empty map, so the caller gets a plain mismatch instead of an
    // exception.
    if (!fs::exists(root)) return out;
    // By default this iterator lists links to folders but does not enter them, so a link that
    // leads back up the tree cannot trap the walk.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it)
        if (it->is_regular_file() && !it->is_symlink())
            out[fs::relative(it->path(), root).generic_string()] = ReadFile(it->path());
    return out;
}

// Every name under root, folders and links included.
std::vector<std::string> Names(const fs::path& root) {
    std::vector<std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it)
        out.push_back(fs::relative(it->path(), root).generic_string());
    // Directory order is unspecified; sorting makes two snapshots of the same tree compare equal.
    std::sort(out.begin(), out.end());
    return out;
}

// An archive written with libzip directly, names taken as they stand.
void MakeZip(const fs::path& path,
             const std::vector<std::pair<std::string, std::string>>& entries) {
    // A failed ASSERT here leaves this helper only; the calling test is marked failed but goes on.
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    for (const auto& [name, data] : entries) {
        // libzip keeps a pointer to the data and reads it in zip_close, so entries must stay alive
        // until then. The last argument, 0, tells it not to free the buffer.
        zip_source_t* src = zip_source_buffer(za, data.data(), data.size(), 0);
        // On success the archive takes over the source. With no overwrite flag, a name that is
        // already in the archive is refused.
        ASSERT_GE(zip_file_add(za, name.c_str(), src, 0), 0) << name;
    }
    // The archive file is written only at this point.
    ASSERT_EQ(zip_close(za), 0);
}

// The method and checksum are those recorded in the archive, while data is the unpacked content,
// so a test can check one against the other.
struct EntryInfo {
    std::string name;
    std::uint16_t method;
    std::uint32_t crc;
    std::string data;
};

std::vector<EntryInfo> ReadZip(const fs::path& path) {
    std::vector<EntryInfo> out;
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &err);
    // An archive that cannot be opened looks the same as one with no entries. Tests that expect
    // emptiness have to check separately that the file exists.
    if (!za) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
        std::string data(st.size, '\0');
        zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
        zip_fread(f, data.data(), data.size());
        zip_fclose(f);
        // st.name points into memory owned by the archive, so it is copied into a string before
        // zip_discard frees it.
        out.push_back({st.name, st.comp_method, st.crc, data});
    }
    // Closes the archive without writing anything, which is all that a read needs.
    zip_discard(za);
    return out;
}

// The generator's sequence is fixed by the standard, so the same seed gives the same bytes on
// every run. The bytes hardly compress.
std::string Bytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(gen());
    return s;
}

// The zip format's CRC-32 (reflected polynomial 0xEDB88320), worked out bit by bit.
std::uint32_t Crc32(const std::string& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
        crc ^= byte;
        // 0 - (crc & 1) is 0xFFFFFFFF when the low bit is set and 0 otherwise, so the polynomial
        // is mixed in only after a set bit, without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    // For empty input the loop is skipped and the result is ~0xFFFFFFFF = 0, the checksum of an
    // empty file.
    return ~crc;
}

// The 70000 random bytes of sub/b.bin hardly shrink, while the 5000 equal letters pack into very
// little, so b.bin fills nearly the whole archive. The damaged-archive test relies on this when it
// flips a byte a third of the way in.
const Files kTree = {
    {"a.txt", "alpha"},
    {"sub/b.bin", Bytes(70000, 1)},
    {"sub/deeper/c.txt", std::string(5000, 'c')},
    {"z/last.txt", "zed"},
};

// ---- the archive wrapper ----

class ArchiveTest : public ::testing::Test {
  protected:
    fs::path In(const std::string& rel) const { return dir.path() / rel; }
    void MakeTree(const fs::path& root, const Files& files) {
        for (const auto& [rel, text] : files)
            Write(root / rel, text);
    }
    TempDir dir{"net-zip-test"};
    std::string error;
};

TEST_F(ArchiveTest, RoundTripOfAFolderTreeKeepsEveryFileAndSortsEntries) {
    const fs::path src = In("src");
    MakeTree(src, kTree);
    fs::create_directories(src / "empty");
    Write(In("outside.txt"), "secret");
    // Neither link may be packed: this one would bring in a file from outside the folder, and the
    // next leads back to the folder that contains src.
    fs::create_symlink(In("outside.txt"), src / "link.txt");
    fs::create_directory_symlink(dir.path(), src / "loop");
    // The archive lies inside the folder it packs; an older one is already there.
    const fs::path zip = src / "self.zip";
    // Packing must not pick up the old archive or the one being written as an entry of itself.
    Write(zip, "old archive");

    ASSERT_TRUE(archive::PackFolder(src.string(), zip.string(), {}, error)) << error;
    auto entries = ReadZip(zip);
    std::vector<std::string> names;
    for (const auto& e : entries) {
        names.push_back(e.name);
        EXPECT_EQ(e.method, ZIP_CM_DEFLATE) << e.name;
        EXPECT_EQ(e.crc, Crc32(e.data)) << e.name;
    }
    // Empty folders get no entry of their own, and names use forward slashes relative to the
    // packed folder.
    EXPECT_EQ(names,
              (std::vector<std::string>{"a.txt", "sub/b.bin", "sub/deeper/c.txt", "z/last.txt"}));

    ASSERT_TRUE(archive::ExtractArchive(zip.string(), In("out").string(), {}, error)) << error;
    EXPECT_EQ(Tree(In("out")), kTree);
}

// A tree with what packing has to get right: many small files, empty ones, a file of exactly
// one read chunk, a large one, deep folders and a name that is not ASCII. The archive must be
// a standard one: the system's unzip tests and unpacks it, and both unpackers give back every
// byte.
TEST_F(ArchiveTest, PackedTreesAreStandardArchivesBothUnpackersReadByteForByte) {
    ASSERT_EQ(std::system("command -v unzip >/dev/null"), 0)
        << "unzip is missing; tools/setup.sh installs it";
    Files tree;
    std::mt19937 gen(3);
    // The 300 files are spread over seven folders by i % 7, with texts of varying length from the
    // seeded generator.
    for (int i = 0; i < 300; ++i)
        tree["small/d" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".json"] =
            "{\"level\":" + std::to_string(gen() % 1000) +
            ",\"stars\":" + std::string(gen() % 200, 'x') + "}";
    tree["empty.txt"] = "";
    tree["small/d3/empty"] = "";
    tree["chunk.bin"] = Bytes(256 * 1024, 4);
    std::string large;
    // Rows are added until the size reaches at least 1,049,576 bytes. Each row mixes repetitive
    // text with up to 63 random bytes, so the data is neither trivial to compress nor pure noise.
    while (large.size() < 1024 * 1024 + 1000)
        large +=
            "row " + std::to_string(large.size()) + " of the large log\n" + Bytes(gen() % 64, 5);
    tree["big/large.log"] = large;
    tree["a/b/c/d/e/deep.txt"] = "deep";
    tree["存档/数据.txt"] = "名字";
    const fs::path src = In("src");
    MakeTree(src, tree);

    const fs::path zip = In("tree.zip");
    ASSERT_TRUE(archive::PackFolder(src.string(), zip.string(), {}, error)) << error;
    for (const auto& e : ReadZip(zip)) {
        EXPECT_EQ(e.method, ZIP_CM_DEFLATE) << e.name;
        EXPECT_EQ(e.crc, Crc32(e.data)) << e.name;
        EXPECT_EQ(e.data, tree[e.name]) << e.name;
    }
    // The -t option makes unzip check every entry against its stored checksum without writing
    // files. An exit status of 0 means no error and no warning.
    EXPECT_EQ(std::system(("unzip -tqq '" + zip.string() + "'").c_str()), 0);
    const fs::path bySystem = In("by-unzip");
    ASSERT_EQ(
        std::system(("unzip -qq '" + zip.string() + "' -d '" + bySystem.string() + "'").c_str()),
        0);
    // Compared inside EXPECT_TRUE so that a mismatch does not print more than a megabyte of binary
    // content.
    EXPECT_TRUE(Tree(bySystem) == tree);
    ASSERT_TRUE(archive::ExtractArchive(zip.string(), In("by-us").string(), {}, error)) << error;
    EXPECT_TRUE(Tree(In("by-us")) == tree);
}

TEST_F(ArchiveTest, AnEmptyFolderGivesAnEmptyArchive) {
    // The only thing inside is another empty folder, which produces no entry.
    fs::create_directories(In("empty/inner"));
    ASSERT_TRUE(archive::PackFolder(In("empty").string(), In("e.zip").string(), {}, error));
    // By default libzip leaves no file for an archive without entries, and ReadZip returns an
    // empty list for a missing file too, so existence is checked on its own.
    ASSERT_TRUE(fs::exists(In("e.zip")));
    EXPECT_TRUE(ReadZip(In("e.zip")).empty());
    EXPECT_TRUE(archive::ExtractArchive(In("e.zip").string(), In("out").string(), {}, error));
}

TEST_F(ArchiveTest, HostileEntryNamesWriteNothingAnywhere) {
    // The names climb with "..", start at the root, climb after first going down, use a drive
    // letter, use backslashes, or end in "..". For example, "a/../../evil.txt" enters a, returns,
    // and then lands one level above the target.
    const std::vector<std::string> hostile = {"../evil.txt",      "/tmp/abs-evil.txt",
                                              "a/../../evil.txt", "C:/evil.txt",
                                              "a\\..\\evil.txt",  "ok/.."};
    for (const std::string& name : hostile) {
        SCOPED_TRACE(name);
        TempDir box{"net-zip-test"};
        // The target sits one level below the box, so a file that escapes by one level still
        // appears in the name list of the box.
        const fs::path target = box.path() / "t";
        Write(target / "keep.txt", "kept");
        // The harmless entry comes first. It must not be written either, because one bad name
        // refuses the whole archive.
        MakeZip(box.path() / "h.zip", {{"fine.txt", "fine"}, {name, "evil"}});
        const auto before = Names(box.path());

        EXPECT_FALSE(
            archive::ExtractArchive((box.path() / "h.zip").string(), target.string(), {}, error));
        EXPECT_NE(error.find("unsafe"), std::string::npos) << error;
        EXPECT_EQ(Names(box.path()), before);
        // An absolute path falls outside the box, where the name list cannot see it, so it gets
        // its own check.
        EXPECT_FALSE(fs::exists("/tmp/abs-evil.txt"));
    }
}

TEST_F(ArchiveTest, AFolderLinkInTheTargetIsNotFollowed) {
    fs::create_directories(In("elsewhere"));
    fs::create_directories(In("t"));
    fs::create_directory_symlink(In("elsewhere"), In("t/link"));
    // The entry's folder has the same name as the link, so writing through it would put x.txt in
    // elsewhere. The extraction must fail instead.
    MakeZip(In("l.zip"), {{"link/x.txt", "x"}});
    EXPECT_FALSE(archive::ExtractArchive(In("l.zip").string(), In("t").string(), {}, error));
    EXPECT_TRUE(fs::is_empty(In("elsewhere")));
}

TEST_F(ArchiveTest, ADamagedArchiveLeavesTheTargetUntouched) {
    MakeTree(In("src"), kTree);
    ASSERT_TRUE(archive::PackFolder(In("src").string(), In("good.zip").string(), {}, error));
    const std::string good = ReadFile(In("good.zip"));
    std::string flipped = good;
    const std::size_t mid = good.size() / 3;  // inside the data of sub/b.bin
    flipped[mid] = static_cast<char>(flipped[mid] ^ 0x55);
    // The zip end record is at least 22 bytes long, so cutting 10 bytes leaves it incomplete
    // although all file data is still there.
    const std::vector<std::pair<std::string, std::string>> damaged = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"cut before the end record", good.substr(0, good.size() - 10)},
        {"corrupt data", flipped},
        {"not a zip", "just text"},
    };
    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        TempDir box{"net-zip-test"};
        // a.txt comes before the damaged b.bin in the archive. An unpacker that wrote files as it
        // went would already have replaced this text when it met the bad data.
        Write(box.path() / "t/a.txt", "old alpha");
        Write(box.path() / "bad.zip", bytes);
        const auto before = Names(box.path());
        EXPECT_FALSE(archive::ExtractArchive((box.path() / "bad.zip").string(),
                                             (box.path() / "t").string(), {}, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(Names(box.path()), before);
        EXPECT_EQ(ReadFile(box.path() / "t/a.txt"), "old alpha");
    }
}

TEST_F(ArchiveTest, CapsOnEntriesAndSizeStopTheJobBeforeTheTargetChanges) {
    MakeZip(In("big.zip"), {{"a", std::string(1000, 'a')}, {"b", "b"}, {"c", "c"}});
    struct Case {
        const char* what;
        std::uint64_t maxBytes;
        std::uint64_t maxEntries;
        bool ok;
    };
    // The archive holds 3 entries and 1000 + 1 + 1 = 1002 bytes. The first case shows that a count
    // equal to the cap is allowed, the second is one entry over, and in the third the first file
    // alone exceeds 999 bytes.
    for (const Case& c : {Case{"within", 2000, 3, true}, Case{"too many entries", 2000, 2, false},
                          Case{"too many bytes", 999, 3, false}}) {
        SCOPED_TRACE(c.what);
        archive::ExtractOptions options;
        options.maxTotalBytes = c.maxBytes;
        options.maxEntries = c.maxEntries;
        const fs::path target = In(std::string("t-") + c.what);
        EXPECT_EQ(archive::ExtractArchive(In("big.zip").string(), target.string(), options, error),
                  c.ok)
            << error;
        // A refused job must not even create the target folder.
        EXPECT_EQ(fs::exists(target), c.ok);
    }
}

TEST_F(ArchiveTest, ExtractingIntoAnExistingFolderReplacesSameNamesAndKeepsTheRest) {
    Write(In("t/a.txt"), "old");
    Write(In("t/mine.txt"), "mine");
    MakeZip(In("m.zip"), {{"a.txt", "new"}, {"d/e.txt", "e"}});
    ASSERT_TRUE(archive::ExtractArchive(In("m.zip").string(), In("t").string(), {}, error));
    EXPECT_EQ(Tree(In("t")), (Files{{"a.txt", "new"}, {"d/e.txt", "e"}, {"mine.txt", "mine"}}));
    // No staging folder is left beside the target.
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"m.zip", "t", "t/a.txt", "t/d",
                                                           "t/d/e.txt", "t/mine.txt"}));
}

// Names put in place inside a watched folder (each a rename into it).
class MovesInto {
  public:
    explicit MovesInto(const fs::path& folder) {
        // Non-blocking mode lets Take() end once the queue is empty; without it the read would
        // wait for an event that may never come.
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ::inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO);
    }
    ~MovesInto() { ::close(fd_); }
    // Drains the queue, so a second call returns only what has happened since the first.
    std::vector<std::string> Take() {
        std::vector<std::string> names;
        // The buffer needs the alignment of the structure it is read as. A read delivers whole
        // events only, and 4096 bytes hold several even with names of the greatest length.
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
            for (char* p = buffer; p < buffer + n;) {
                auto* e = reinterpret_cast<inotify_event*>(p);
                // Events about the watched folder itself, such as the one sent when it is deleted,
                // carry no name and are skipped.
                if (e->len > 0) names.emplace_back(e->name);
                // len counts the name with its padding zeros, so this step lands exactly on the
                // next event.
                p += sizeof(inotify_event) + e->len;
            }
        return names;
    }

  private:
    int fd_ = -1;
};

// Moving the unpacked files in one at a time left a window (and, on a failed rename, a
// result) with some files new and others old; the target now changes in one step.
TEST_F(ArchiveTest, AnExistingTargetIsReplacedInOneStepNeverFileByFile) {
    Write(In("t/a.txt"), "old a");
    Write(In("t/sub/b.txt"), "old b");
    Write(In("t/sub/mine.txt"), "mine");
    Write(In("t/keep.txt"), "keep");
    // The link and the 0750 mode are not in the archive, so they survive only if the extraction
    // carries them over from the old folder.
    fs::create_symlink("keep.txt", In("t/link"));
    fs::permissions(In("t"), fs::perms(0750));
    MakeZip(In("m.zip"), {{"a.txt", "new a"}, {"sub/b.txt", "new b"}, {"sub/c/d.txt", "d"}});

    // A watch covers one folder and not its subfolders, so t/sub needs its own. It also stays with
    // that folder when the folder is renamed, so the first two watch the old tree. The archive has
    // to be made before this point: libzip renames a finished archive into place, and besideTarget
    // would count that.
    MovesInto intoTarget(In("t"));
    MovesInto intoSub(In("t/sub"));
    MovesInto besideTarget(dir.path());
    ASSERT_TRUE(archive::ExtractArchive(In("m.zip").string(), In("t").string(), {}, error))
        << error;
    EXPECT_EQ(intoTarget.Take(), std::vector<std::string>{});
    EXPECT_EQ(intoSub.Take(), std::vector<std::string>{});
    EXPECT_EQ(besideTarget.Take().size(), 2u);  // the target and the staging folder trade names

    EXPECT_EQ(Tree(In("t")), (Files{{"a.txt", "new a"},
                                    {"keep.txt", "keep"},
                                    {"sub/b.txt", "new b"},
                                    {"sub/c/d.txt", "d"},
                                    {"sub/mine.txt", "mine"}}));
    EXPECT_EQ(fs::read_symlink(In("t/link")), fs::path("keep.txt"));
    EXPECT_EQ(fs::status(In("t")).permissions() & fs::perms::all, fs::perms(0750));
    // The 2 stands for the names outside the target's content: t itself and m.zip.
    EXPECT_EQ(Names(dir.path()).size(), Names(In("t")).size() + 2);  // no staging folder left
}

// ---- ZipHelper ----

class ZipHelperTest : public ArchiveTest {
  protected:
    // Steps frames until done() holds, within a frame count and a wall-time budget.
    bool StepUntil(const std::function<bool()>& done) {
        // Background work needs real time and callbacks need frames, so the loop does both: it
        // steps a frame, then yields to other threads. Both limits keep a lost callback from
        // hanging the run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (int i = 0; i < 200000 && std::chrono::steady_clock::now() < deadline; ++i) {
            if (done()) return true;
            engine.Step(0.016f);
            std::this_thread::yield();
        }
        // Checks once more, because the last step may have delivered the result just as a limit
        // was reached.
        return done();
    }

    engine::Engine engine;
    engine::LogCapture log;
    // The fixture is built on the thread that runs the test body and calls Step(), so callbacks
    // can be compared with this id.
    const std::thread::id mainThread = std::this_thread::get_id();
};

// called tells a callback that reported failure apart from one that never came, since ok is false
// in both cases.
struct UnZipResult {
    bool called = false;
    bool ok = false;
    std::string message;
    bool onMain = false;
};

TEST_F(ZipHelperTest, ZipAndUnzipRoundTripCompletesOnTheMainThread) {
    MakeTree(In("data"), kTree);
    // The excluded name "zip" must match folders at any depth, here data/zip and data/sub/zip. The
    // .DS_Store file below is left out without being listed.
    Write(In("data/zip/old.txt"), "left out");
    Write(In("data/sub/zip/older.txt"), "left out too");
    Write(In("data/.DS_Store"), "clutter");

    bool zipped = false, zipOk = false, zipOnMain = false;
    ZipHelper::AsyncZip(
        In("data").string(), "",
        [&](bool ok) {
            zipped = true;
            zipOk = ok;
            zipOnMain = std::this_thread::get_id() == mainThread;
        },
        std::vector<std::string>{"zip"});
    // No frame has been stepped yet, so the callback cannot have run, even if the background work
    // is already finished.
    EXPECT_FALSE(zipped);
    ASSERT_TRUE(StepUntil([&] { return zipped; }));
    EXPECT_TRUE(zipOk);
    EXPECT_TRUE(zipOnMain);
    // An empty archive path means the folder's own path with ".zip" added.
    ASSERT_TRUE(fs::exists(In("data.zip")));  // beside the folder
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "===[ZipHelper]==:  ===开始异步压缩!"));

    UnZipResult r;
    ZipHelper::AsyncUnZip(In("data.zip").string(), In("out").string(),
                          [&](bool ok, const std::string& message) {
                              r = {true, ok, message, std::this_thread::get_id() == mainThread};
                          });
    ASSERT_TRUE(StepUntil([&] { return r.called; }));
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(r.onMain);
    EXPECT_EQ(Tree(In("out")), kTree);
    EXPECT_TRUE(log.Contains("===开始异步解压!"));
}

TEST_F(ZipHelperTest, UnzipSkipsClutterRenamesAndroidAndWritesADuplicateOnce) {
    // Each entry stands for one rule: Android becomes ZipAndroid, the __MACOSX tree, .DS_Store and
    // nested zip files are dropped, and a name ending in a slash becomes a folder.
    MakeZip(In("in.zip"), {{"a/Android", "droid"},
                           {"a/b.txt", "first"},
                           {"a/B.txt", "second"},
                           {"__MACOSX/a/._b.txt", "mac"},
                           {"a/.DS_Store", "ds"},
                           {"inner.zip", "nested"},
                           {"f/", ""}});
    // libzip will not write a name twice, so the second one is renamed in the bytes.
    std::string bytes = ReadFile(In("in.zip"));
    // A zip stores each name twice, in the entry's own header and in the central directory, so the
    // loop changes both. Offset 2 is the B in "a/B.txt". The replacement has the same length and
    // the checksum covers only the file data, so the archive stays valid.
    for (std::size_t at; (at = bytes.find("a/B.txt")) != std::string::npos;)
        bytes[at + 2] = 'b';
    Write(In("in.zip"), bytes);
    UnZipResult r;
    ZipHelper::UnZip(In("in.zip").string(), In("out").string(), [&](bool ok, const std::string& m) {
        r = {true, ok, m, true};
    });
    ASSERT_TRUE(r.called);  // on the caller's thread, at once
    EXPECT_TRUE(r.ok) << r.message;
    // Of the two entries now called a/b.txt, the first is written and the second is ignored.
    EXPECT_EQ(Tree(In("out")), (Files{{"a/ZipAndroid", "droid"}, {"a/b.txt", "first"}}));
    EXPECT_TRUE(fs::is_directory(In("out/f")));
    EXPECT_TRUE(log.Contains("===开始主线程解压!"));
}

TEST_F(ZipHelperTest, AFilterTakesMatchingNamesAndEndsAtAFileNameWithoutIt) {
    // With the filter "dir", other.txt does not match and is passed over, and dir/a-dir.txt is
    // written. dir/b.txt matches only through its folder, so it is written and ends the walk.
    // dir/c-dir.txt is therefore never reached, although it matches.
    MakeZip(
        In("f.zip"),
        {{"other.txt", "o"}, {"dir/a-dir.txt", "1"}, {"dir/b.txt", "2"}, {"dir/c-dir.txt", "3"}});
    UnZipResult r;
    ZipHelper::AsyncUnZip(
        In("f.zip").string(), In("out").string(),
        [&](bool ok, const std::string& m) {
            r = {true, ok, m, true};
        },
        "dir");
    ASSERT_TRUE(StepUntil([&] { return r.called; }));
    EXPECT_TRUE(r.ok) << r.message;
    // b.txt is taken for its folder's name, and the walk ends with it.
    EXPECT_EQ(Tree(In("out")), (Files{{"dir/a-dir.txt", "1"}, {"dir/b.txt", "2"}}));
}

TEST_F(ZipHelperTest, FailuresCallBackFalseOnTheMainThread) {
    Write(In("notzip.zip"), "this is no archive");
    UnZipResult r;
    ZipHelper::AsyncUnZip(In("notzip.zip").string(), In("out").string(),
                          [&](bool ok, const std::string& m) {
                              r = {true, ok, m, std::this_thread::get_id() == mainThread};
                          });
    struct ZipCase {
        std::string dir;
        const char* line;
        int called = 0;
        bool ok = true;
        bool onMain = false;
    };
    // The list is complete before any job starts. The callbacks hold references to its elements,
    // so it must not grow while they are pending.
    std::vector<ZipCase> cases = {{"", "===要压缩的文件夹不能为空！"},
                                  {In("missing").string(), "===要压缩的文件夹不存在！"}};
    for (auto& c : cases)
        ZipHelper::AsyncZip(c.dir, "", [&c, this](bool ok) {
            ++c.called;
            c.ok = ok;
            c.onMain = std::this_thread::get_id() == mainThread;
        });
    ASSERT_TRUE(StepUntil([&] { return r.called && cases[0].called && cases[1].called; }));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.message.empty());
    EXPECT_TRUE(r.onMain);
    // The log line must carry the same text that the callback received.
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "===解压错误:" + r.message));
    EXPECT_FALSE(fs::exists(In("out")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Counted rather than flagged, so that a callback that runs twice is noticed.
        EXPECT_EQ(c.called, 1);
        EXPECT_FALSE(c.ok);
        EXPECT_TRUE(c.onMain);
        EXPECT_TRUE(log.Contains(c.line));
    }
}

TEST_F(ZipHelperTest, OverlappingJobsKeepTheirOwnParametersAndCallbacks) {
    MakeZip(In("one.zip"), {{"one.txt", "1"}});
    Write(In("broken.zip"), "broken");
    MakeZip(In("three.zip"), {{"three.txt", "3"}});
    MakeTree(In("d1"), {{"x.txt", "x"}});
    MakeTree(In("d2"), {{"y.txt", "y"}});

    // Started back to back, before any has finished.
    std::vector<std::string> order;
    // Both containers are filled by callbacks that run on this thread inside StepUntil, so they
    // need no lock. The callbacks take name by value because the loop variable is gone by the time
    // they run.
    std::map<std::string, UnZipResult> unzips;
    for (const char* name : {"one", "broken", "three"})
        ZipHelper::AsyncUnZip(In(std::string(name) + ".zip").string(),
                              In(std::string("t-") + name).string(),
                              [&, name](bool ok, const std::string& m) {
                                  order.push_back(name);
                                  unzips[name] = {true, ok, m, true};
                              });
    // A success adds 1 and a failure adds 100, so a total of exactly 1 means one callback that
    // reported success; two successes would give 2.
    std::map<std::string, int> zips;
    for (const char* name : {"d1", "d2"})
        ZipHelper::AsyncZip(In(name).string(), In(std::string(name) + "-out.zip").string(),
                            [&, name](bool ok) { zips[name] += ok ? 1 : 100; });

    ASSERT_TRUE(StepUntil([&] { return unzips.size() == 3 && zips.size() == 2; }));
    // Callbacks arrive in the order in which the jobs were started, even though the broken archive
    // has the least work to do.
    EXPECT_EQ(order, (std::vector<std::string>{"one", "broken", "three"}));
    EXPECT_TRUE(unzips["one"].ok);
    EXPECT_FALSE(unzips["broken"].ok);
    EXPECT_TRUE(unzips["three"].ok);
    EXPECT_EQ(Tree(In("t-one")), (Files{{"one.txt", "1"}}));
    EXPECT_EQ(Tree(In("t-three")), (Files{{"three.txt", "3"}}));
    EXPECT_FALSE(fs::exists(In("t-broken")));
    EXPECT_EQ(zips, (std::map<std::string, int>{{"d1", 1}, {"d2", 1}}));
    // The size is asserted first because the next line indexes element 0.
    ASSERT_EQ(ReadZip(In("d1-out.zip")).size(), 1u);
    EXPECT_EQ(ReadZip(In("d1-out.zip"))[0].name, "x.txt");
    EXPECT_EQ(ReadZip(In("d2-out.zip"))[0].name, "y.txt");
}

}  // namespace
