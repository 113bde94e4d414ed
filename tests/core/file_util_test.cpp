/*
 * Runs FileUtil and its K_SDK forwarding forms on real files in a temporary folder. The fixture
 * also installs that folder as the persistent data path, so relative names and full paths lead to
 * the same place. Put and Raw use standard streams instead of FileUtil, which keeps the checks
 * independent of the code under test. A derived fixture adds a tree with an Android/res folder and
 * symbolic links for the delete and copy tests. The captured log shows which failures are reported
 * and which stay quiet.
 */
#include "core/file_util.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "core/hooks.h"
#include "core/sdk_file_util.h"
#include "platform/engine/log.h"
#include "tests/support/temp_dir.h"

namespace Korvane::Core {
namespace {

namespace fs = std::filesystem;

class FileUtilTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The callback refers to this fixture, so the hook must not outlast the test.
        CoreHooks::Get().persistentDataPath = [this] { return root; };
    }
    // Resets the whole hook set to its defaults, which also drops the callback that points into
    // this fixture.
    void TearDown() override { CoreHooks::Get() = {}; }
    std::string P(const std::string& rel) const { return root + "/" + rel; }
    void Put(const std::string& rel, const std::string& text) const {
        // An output stream does not create missing folders, so they are made first.
        fs::create_directories(fs::path(P(rel)).parent_path());
        // The unnamed stream closes at the end of the statement, so the content is on file when
        // Put returns.
        std::ofstream(P(rel), std::ios::binary) << text;
    }
    // A missing file reads as empty text, so tests that must tell the two apart also check
    // existence or the tree.
    std::string Raw(const std::string& rel) const {
        std::ifstream in(P(rel), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Lists folders as well as files, relative to the given folder. The set makes comparisons
    // independent of directory order, and the iterator does not descend into linked folders.
    std::set<std::string> Tree(const std::string& rel) const {
        std::set<std::string> out;
        for (auto& e : fs::recursive_directory_iterator(P(rel)))
            out.insert(fs::relative(e.path(), P(rel)).string());
        return out;
    }

    test_support::TempDir dir{"fileutil"};
    // Members are initialised in declaration order, so dir must stay above root.
    const std::string root = dir.string();
    engine::LogCapture log;
};

using Names = std::set<std::string>;

TEST_F(FileUtilTest, WriteCreatesTheFolderWritesNoMarkAndReplacesTheWholeFile) {
    ASSERT_TRUE(FileUtil::WriteFileByPath(P("a/b/c.txt"), "long content 中文"));
    EXPECT_EQ(Raw("a/b/c.txt"), "long content 中文");
    // Shorter than the first text: the end of the old content would show if the file were
    // overwritten in place without being cut.
    ASSERT_TRUE(FileUtil::WriteFileByPath(P("a/b/c.txt"), "short"));
    EXPECT_EQ(Raw("a/b/c.txt"), "short");
    EXPECT_EQ(Tree("a/b"), Names{"c.txt"});  // no temporary file left beside it
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(FileUtilTest, FailedWriteReportsTheErrorOnceAndKeepsTheTarget) {
    fs::create_directories(P("dir"));
    std::string msg = "stale";
    // The target is an existing folder, which a file cannot replace. It must remain, and stay
    // empty.
    EXPECT_FALSE(FileUtil::WriteFileByPath(P("dir"), "x", msg));
    EXPECT_FALSE(msg.empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].type, engine::LogType::Warning);
    // The warning must contain the text handed back in msg, so the caller and the log give the
    // same reason.
    EXPECT_NE(log.lines()[0].text.find(msg), std::string::npos);
    EXPECT_TRUE(fs::is_directory(P("dir")));
    EXPECT_TRUE(fs::is_empty(P("dir")));

    // msg still holds the previous error here; a successful write must clear it.
    EXPECT_TRUE(FileUtil::WriteFileByPath(P("ok.txt"), "y", msg));
    EXPECT_EQ(msg, "");
}

// The disk filling up mid-write stands for any interruption before the rename.
TEST_F(FileUtilTest, WriteCutShortLeavesTheOldContent) {
    Put("save.txt", "old content");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the size limit raises SIGXFSZ, which ends the process by default. When it is
    // ignored, the write fails with an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Lowers the soft limit alone, so the saved value can be set again afterwards. Both contents
    // below are longer than 4 bytes.
    small.rlim_cur = 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The results are kept and checked after the limit is restored, because the limit holds for
    // the whole process, including files the test runner may write.
    const bool wrote = FileUtil::WriteFileByPath(P("save.txt"), "new content that is longer");
    const bool wroteBytes = FileUtil::WriteFileToByte(P("save.txt"), {1, 2, 3, 4, 5, 6, 7, 8});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(wrote);
    EXPECT_FALSE(wroteBytes);
    EXPECT_EQ(Raw("save.txt"), "old content");
    // Neither failed write may leave a partial temporary file behind.
    EXPECT_EQ(Tree(""), Names{"save.txt"});
}

TEST_F(FileUtilTest, ReadsSkipTheMarkAndAnswerMissingFilesQuietly) {
    Put("bom.txt", "\xEF\xBB\xBFtext");
    EXPECT_EQ(FileUtil::ReadFileByPath(P("bom.txt")), "text");
    // The byte form keeps the mark: 3 bytes of mark and 4 of text make 7.
    EXPECT_EQ(FileUtil::ReadFileByPathToByte(P("bom.txt"))->size(), 7u);
    EXPECT_EQ(FileUtil::ReadFileByPath(P("missing.txt")), "");
    // The byte form tells a missing file from an empty one by nullopt, whereas the text form
    // answers a missing file with empty text.
    EXPECT_EQ(FileUtil::ReadFileByPathToByte(P("missing.txt")), std::nullopt);
    EXPECT_TRUE(log.lines().empty());

    fs::create_directories(P("folder"));
    // A folder exists but cannot be read as a file. The text form warns about it, while the byte
    // form below answers nullopt without a line.
    EXPECT_EQ(FileUtil::ReadFileByPath(P("folder")), "");
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "ReadFileByPath"));
    log.Clear();
    EXPECT_EQ(FileUtil::ReadFileByPathToByte(P("folder")), std::nullopt);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(FileUtilTest, BytesRoundTrip) {
    // Holds a zero, both line-end characters and the three mark bytes, which a text conversion
    // could change or drop.
    const std::vector<std::uint8_t> data{0, 255, 10, 13, 0xEF, 0xBB, 0xBF};
    ASSERT_TRUE(FileUtil::WriteFileToByte(P("x/y.bin"), data));
    EXPECT_EQ(FileUtil::ReadFileByPathToByte(P("x/y.bin")), data);
}

TEST_F(FileUtilTest, PersistentFolderFormsAndRefusedNames) {
    ASSERT_TRUE(FileUtil::WriteFile("cos_temp/get/a.txt", "A"));
    EXPECT_EQ(Raw("cos_temp/get/a.txt"), "A");
    EXPECT_EQ(FileUtil::ReadFile("cos_temp/get/a.txt"), "A");
    EXPECT_TRUE(FileUtil::DeleteFile("cos_temp/get/a.txt"));
    EXPECT_FALSE(fs::exists(P("cos_temp/get/a.txt")));
    // The form with three arguments takes the folder first, here with a trailing slash.
    EXPECT_TRUE(FileUtil::WriteFile(root + "/", "plain.txt", "B"));
    EXPECT_EQ(Raw("plain.txt"), "B");
    EXPECT_TRUE(log.lines().empty());

    // Lies one level above the persistent folder, where both "../" names below would lead if they
    // were accepted.
    Put("../outside-fileutil.txt", "keep");
    for (const char* name : {"../outside-fileutil.txt", "a/../../outside-fileutil.txt", ""}) {
        EXPECT_FALSE(FileUtil::WriteFile(name, "overwritten")) << name;
        EXPECT_EQ(FileUtil::ReadFile(name), "") << name;
        // A refused name gives false, unlike a file that is merely missing, for which deletion
        // succeeds.
        EXPECT_FALSE(FileUtil::DeleteFile(name)) << name;
    }
    EXPECT_EQ(Raw("../outside-fileutil.txt"), "keep");
    // This file is outside the test's own folder, so it is removed by hand.
    fs::remove(P("../outside-fileutil.txt"));
}

TEST(FileUtilSafeJoin, RefusesAbsolutePathsAndParentSteps) {
    struct Case {
        const char* base;
        const char* rel;
        std::optional<std::string> out;
    };
    // Paths are judged step by step, with the backslash also counted as a separator. A ".." step
    // is refused even where the result would stay inside, as in "a/..", while "..b" and ".hidden"
    // are ordinary names. Accepted text is joined as it stands, so "./a" keeps its "./", and a
    // base that ends in a slash gets no second one.
    const Case cases[] = {
        {"/data", "a/b.txt", "/data/a/b.txt"},
        {"/data/", "a", "/data/a"},
        {"/data", "./a/.hidden/..b", "/data/./a/.hidden/..b"},
        {"", "a", "a"},
        {"/data", "", std::nullopt},
        {"/data", "/etc/passwd", std::nullopt},
        {"/data", "\\evil", std::nullopt},
        {"/data", "C:\\evil", std::nullopt},
        {"/data", "..", std::nullopt},
        {"/data", "../x", std::nullopt},
        {"/data", "a/../../x", std::nullopt},
        {"/data", "a\\..\\x", std::nullopt},
        {"/data", "a/..", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileUtil::SafeJoin(c.base, c.rel), c.out) << c.rel;
}

TEST_F(FileUtilTest, DeleteFileLeavesFoldersAndMissingFilesAlone) {
    // The wanted state already holds, so a missing file counts as success and logs nothing.
    EXPECT_TRUE(FileUtil::DeleteFileByPath(P("missing")));
    EXPECT_TRUE(log.lines().empty());
    // An empty folder is the telling case, because the standard remove function would delete it.
    fs::create_directories(P("empty-dir"));
    EXPECT_FALSE(FileUtil::DeleteFileByPath(P("empty-dir")));
    EXPECT_TRUE(fs::is_directory(P("empty-dir")));
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "DeleteFileByPath"));
}

class FileTreeTest : public FileUtilTest {
  protected:
    void SetUp() override {
        // The base step installs the path hook and must still run, since this override replaces
        // it.
        FileUtilTest::SetUp();
        Put("t/top.txt", "1");
        Put("t/sub/inner.txt", "2");
        Put("t/sub/deep/d.txt", "3");
        Put("t/Android/res/r.txt", "4");
        Put("t/Android/other/o.txt", "5");
        Put("t/Android/a.txt", "6");
        Put("t/res/plain.txt", "7");  // "res" outside "Android" is not special
        Put("outside/keep.txt", "8");
        // Both links lead out of the tree, so a delete that followed them would reach keep.txt.
        fs::create_directory_symlink(P("outside"), P("t/linkdir"));
        fs::create_symlink(P("outside/keep.txt"), P("t/linkfile"));
    }
};

TEST_F(FileTreeTest, DeleteDirectoryWithoutRootKeepsAndroidResAndLinkTargets) {
    ASSERT_TRUE(FileUtil::DeleteDirectory(P("t"), false));
    // The root stays, and Android stays because it holds res. The other contents of Android are
    // gone, and so are both links.
    EXPECT_EQ(Tree("t"), (Names{"Android", "Android/res", "Android/res/r.txt"}));
    EXPECT_EQ(Raw("outside/keep.txt"), "8");
    EXPECT_TRUE(fs::exists(P("outside")));
}

TEST_F(FileTreeTest, DeleteAllFileWithoutFoldersRemovesOnlyFiles) {
    // Without folders, just the files directly in t go. The linked folder counts as a folder here
    // and stays.
    ASSERT_TRUE(FileUtil::DeleteAllFile(P("t"), false));
    EXPECT_EQ(Tree("t").count("top.txt"), 0u);
    EXPECT_EQ(Tree("t").count("linkfile"), 0u);
    EXPECT_EQ(Tree("t").count("sub/inner.txt"), 1u);
    EXPECT_TRUE(fs::is_symlink(P("t/linkdir")));
    EXPECT_EQ(Raw("outside/keep.txt"), "8");

    // With folders included, the contents of sub go, deep among them, but sub itself stays.
    ASSERT_TRUE(FileUtil::DeleteDirAllFiles(P("t/sub"), true));
    EXPECT_TRUE(fs::is_empty(P("t/sub")));
    EXPECT_TRUE(FileUtil::DeleteDirAllFiles(P("nothing-here"), true));
}

TEST_F(FileTreeTest, DeleteDirectoryWithRootRemovesTheTreeButNotLinkTargets) {
    // When the root goes too, Android/res gets no exception.
    ASSERT_TRUE(FileUtil::DeleteDirectory(P("t"), true));
    EXPECT_FALSE(fs::exists(P("t")));
    EXPECT_EQ(Raw("outside/keep.txt"), "8");
    EXPECT_TRUE(FileUtil::DeleteDirectory(P("t"), true));  // missing: nothing
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(FileTreeTest, CopyFolderCopiesFilesReplacingAndSkipsLinks) {
    // Already present in the target, so the copy has to replace it.
    Put("dst/top.txt", "old");
    ASSERT_TRUE(FileUtil::CopyFolder(P("t"), P("dst"), false));
    // Without subfolders, one file is copied; linkfile also lies at the top level but is skipped.
    EXPECT_EQ(Tree("dst"), (Names{"top.txt"}));
    EXPECT_EQ(Raw("dst/top.txt"), "1");

    ASSERT_TRUE(FileUtil::CopyFolder(P("t"), P("dst"), true));
    // Android/res is copied like an ordinary folder, and neither link appears in the result.
    EXPECT_EQ(Tree("dst"), (Names{"top.txt", "sub", "sub/inner.txt", "sub/deep", "sub/deep/d.txt",
                                  "Android", "Android/res", "Android/res/r.txt", "Android/other",
                                  "Android/other/o.txt", "Android/a.txt", "res", "res/plain.txt"}));
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "linkdir"));
    // A missing source counts as success here and creates no target, whereas CopyDir below returns
    // false for it.
    EXPECT_TRUE(FileUtil::CopyFolder(P("missing"), P("dst2"), true));
    EXPECT_FALSE(fs::exists(P("dst2")));
}

TEST_F(FileTreeTest, CopyIntoItsOwnSourceIsRefused) {
    // A copy into its own source would keep meeting the files it has just made. The last target
    // leads through linkdir to outside, back up to the root and into t/x, which is again inside
    // the source.
    const std::string targets[] = {P("t"), P("t/"), P("t/sub/copy"), P("t/linkdir/../t/x")};
    for (const auto& target : targets) {
        EXPECT_FALSE(FileUtil::CopyFolder(P("t"), target, true)) << target;
        EXPECT_FALSE(FileUtil::CopyDir(P("t"), target)) << target;
    }
    // Through a link to the source.
    fs::create_directory_symlink(P("t"), P("alias"));
    // The path does not begin with the source's path, but through the link it means t/inside.
    EXPECT_FALSE(FileUtil::CopyDir(P("t"), P("alias/inside")));
    // The refusal must come before any folder is created.
    EXPECT_FALSE(fs::exists(P("t/sub/copy")));
    EXPECT_FALSE(fs::exists(P("t/inside")));
    EXPECT_TRUE(FileUtil::CopyDir(P("t/sub"), P("t-sibling")));  // a name sharing the prefix
}

TEST_F(FileTreeTest, CopyDirCopiesTheTreeAndLogsFailures) {
    ASSERT_TRUE(FileUtil::CopyDir(P("t/sub"), P("out")));
    EXPECT_EQ(Tree("out"), (Names{"inner.txt", "deep", "deep/d.txt"}));
    EXPECT_FALSE(log.Contains(engine::LogType::Log, "无法复制!"));
    EXPECT_FALSE(FileUtil::CopyDir(P("missing"), P("out2")));
    EXPECT_TRUE(log.Contains(engine::LogType::Log, "无法复制!"));
}

TEST_F(FileUtilTest, CopyFileReplacesOnlyWhenAsked) {
    Put("src.txt", "new");
    Put("dst.txt", "old");
    // Without permission to replace, an existing target makes the copy fail and keeps its content.
    EXPECT_FALSE(FileUtil::CopyFile(P("src.txt"), P("dst.txt"), false));
    EXPECT_EQ(Raw("dst.txt"), "old");
    EXPECT_TRUE(FileUtil::CopyFile(P("src.txt"), P("dst.txt"), true));
    EXPECT_EQ(Raw("dst.txt"), "new");
    // Missing parent folders are created, and the flag does not matter when there is nothing to
    // replace.
    EXPECT_TRUE(FileUtil::CopyFile(P("src.txt"), P("made/here.txt"), false));
    EXPECT_EQ(Raw("made/here.txt"), "new");
    EXPECT_FALSE(FileUtil::CopyFile(P("missing.txt"), P("folder/x.txt"), true));
    EXPECT_TRUE(fs::is_directory(P("folder")));  // the folder comes first
    EXPECT_FALSE(fs::exists(P("folder/x.txt")));
}

TEST_F(FileUtilTest, SdkFormsForwardWithTheSamePaths) {
    // Raw reads under the fixture's root, so this also shows that the K_SDK form uses the same
    // persistent path.
    ASSERT_TRUE(K_SDK::FileUtil::WriteFile("device", "id-1"));
    EXPECT_EQ(Raw("device"), "id-1");
    EXPECT_EQ(K_SDK::FileUtil::ReadFile("device"), "id-1");
    EXPECT_EQ(K_SDK::FileUtil::ReadFileByPath(P("device")), "id-1");
    ASSERT_TRUE(K_SDK::FileUtil::DeleteFile("device"));
    EXPECT_FALSE(fs::exists(P("device")));
    EXPECT_TRUE(K_SDK::FileUtil::DeleteDirAllFiles(P("missing"), true));
}

}  // namespace
}  // namespace Korvane::Core
