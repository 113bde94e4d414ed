// Local save snapshots on the simulated Android device: named snapshots of the persistent
// folder kept by the Java class, their list, and a restore that replaces the save only once
// the snapshot has been unpacked.
#include <zip.h>

#include <sys/resource.h>

#include <csignal>
#include <ctime>
#include <fstream>
#include <random>

#include "archive/ArchiveUtil.h"
#include "core/hooks.h"
#include "net/KvData.h"
#include "net/SqlMgr.h"
#include "platform/java/sim_sqlite_helper.h"
#include "platform/java/sim_user_file.h"
#include "tests/archive/archive_fixture.h"
#include "tests/support/files.h"

namespace archive_test {
namespace {

using K_SDK::ArchiveDataInfo;
using K_SDK::ArchiveUtil;

using test_support::ReadFile;
using test_support::WriteFile;

// Runs the snapshot calls of ArchiveUtil against a simulated Java user-file class and real files.
// SnapshotRun keeps the persistent folder in data and the Java side's folder in kept. A test
// typically writes files into data, calls BakArchiv or RecoverArchiv, lets the zip workers finish
// and their answers arrive, then inspects the kept zip, the save, the log or the recorded Java
// calls. The SQL fixture adds a real database, and two parameterized suites take tables of list
// texts and save names. Zips are read back here with libzip directly, so these checks don't depend
// on the code being tested.
std::vector<std::string> Entries(const fs::path& zipPath) {
    std::vector<std::string> out;
    int err = 0;
    zip_t* z = zip_open(zipPath.c_str(), ZIP_RDONLY, &err);
    // An unreadable zip gives an empty list, which the caller's search for korvane/korvane.data
    // then turns into a failure.
    if (!z) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i)
        out.emplace_back(zip_get_name(z, static_cast<zip_uint64_t>(i), 0));
    zip_close(z);
    return out;
}

// Writes every entry under prefix out to folder, by its path below prefix.
void ExtractUnder(const fs::path& zipPath, const std::string& prefix, const fs::path& folder) {
    int err = 0;
    zip_t* z = zip_open(zipPath.c_str(), ZIP_RDONLY, &err);
    ASSERT_NE(z, nullptr) << zipPath;
    fs::create_directories(folder);
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        const std::string name = zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
        // An entry equal to the prefix is the folder itself and has nothing to write. With the
        // prefix korvane/db/, the entry korvane/db/data.db becomes data.db in folder. Subfolders
        // below the prefix aren't created, so the prefix has to name the folder that holds the
        // files.
        if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size()) continue;
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        // st.size is the uncompressed size, so one read has to fill the whole buffer.
        std::string bytes(static_cast<std::size_t>(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(zip_fread(f, bytes.data(), st.size), static_cast<zip_int64_t>(st.size));
        zip_fclose(f);
        std::ofstream(folder / name.substr(prefix.size()), std::ios::binary) << bytes;
    }
    zip_close(z);
}

// A disk that takes at most `bytes` more of any file, as a nearly full one would; writes past
// it fail instead of raising SIGXFSZ.
class DiskAlmostFull {
  public:
    explicit DiskAlmostFull(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // The signal is ignored before the limit drops and restored only after the limit is
        // lifted, so no write meets the limit while the default action, which ends the process, is
        // in place.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved_;
        // Only the soft limit changes. A process may raise that again up to the hard limit without
        // privileges, which is what lets the destructor undo it. The limit holds for the whole
        // process, so it reaches the zip workers too.
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~DiskAlmostFull() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    // A copy's destructor would lift the limit while the first object still relies on it.
    DiskAlmostFull(const DiskAlmostFull&) = delete;
    DiskAlmostFull& operator=(const DiskAlmostFull&) = delete;

  private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

// Formats in the time zone of the machine, so the expected dates are right wherever the test runs.
// In UTC, 1700000000 gives 2023-11-14 22:13:20.
std::string LocalDate(std::int64_t secs) {
    std::time_t t = static_cast<std::time_t>(secs);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

class SnapshotRun : public ArchiveRun {
  protected:
    SnapshotRun() {
        // The member is read at each call, so a test can switch Android off after construction.
        // The hook holds this, which is why the destructor has to clear it.
        Korvane::Core::CoreHooks::Get().isRuntimeAndroid = [this] { return android; };
        sim = java::Runtime::Get().FindAs<java::SimUserFileClass>(java::SimUserFileClass::kName);
        // ASSERT returns from its function and can't be used in a constructor, so a missing class
        // is recorded here and the null is stepped around below.
        EXPECT_NE(sim, nullptr);
        if (sim) sim->SetFolder((dir / "kept").string());
        data = dir / "data";
    }
    ~SnapshotRun() override { Korvane::Core::CoreHooks::Get().isRuntimeAndroid = nullptr; }
    // Frames until the zip workers are idle and their answers delivered.
    void Settle() {
        // Work may still be queued for a later frame, and the worker count would then read zero
        // before anything has begun. These frames let it start; the ones after the wait run the
        // callbacks.
        Steps(3);
        StepUntil([] { return Korvane::Core::Loom::numThreads() == 0; });
        Steps(3);
    }
    // Waits for the zip workers without running a frame, so nothing queued for the next frame
    // can run before they are done.
    static void WaitForZipWorkers() {
        // The deadline keeps a stuck worker from hanging the run. Reaching it isn't reported here;
        // the checks that follow have to notice.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Korvane::Core::Loom::numThreads() != 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    }
    // Gives 0 when sim is null. The constructor has recorded a failure by then, so a test that
    // expects no calls still can't pass.
    int JavaCalls(std::string_view method) const {
        return sim ? static_cast<int>(sim->CallsOf(method).size()) : 0;
    }

    bool android = true;
    std::shared_ptr<java::SimUserFileClass> sim;
    fs::path data;
};

// One answer from the Java side and the entries it should parse to, in result order with the
// newest first.
struct ListCase {
    const char* name;
    std::string text;
    bool permission;
    std::vector<std::pair<std::string, std::int64_t>> expected;  // file name, seconds
};

class SnapshotList : public SnapshotRun, public ::testing::WithParamInterface<ListCase> {};

TEST_P(SnapshotList, ParsesAndOrdersNewestFirst) {
    const ListCase& c = GetParam();
    sim->SetPermission(c.permission);
    sim->SetAnswer("GetArchivList", java::Value(c.text));
    const std::vector<ArchiveDataInfo> got = ArchiveUtil::GetArchivList();
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].FileName, c.expected[i].first);
        EXPECT_EQ(got[i].CreationTime, LocalDate(c.expected[i].second));
        // The path is rebuilt from the name, so table entries have to lie in /s/ and end in .zip.
        EXPECT_EQ(got[i].FullName, "/s/" + c.expected[i].first + ".zip");
    }
}

// Among the malformed entries a.zip has no # and b.zip has two, so only c splits into a path and a
// time. The lengths case tells numeric order from text order: compared as text, 999 would count as
// later than 1000. A time that isn't a number keeps its entry, with 0 seconds. The last case holds
// a valid entry, so only the missing permission can empty the list.
INSTANTIATE_TEST_SUITE_P(
    Table, SnapshotList,
    ::testing::Values(ListCase{"TwoEntriesLaterFirst",
                               "/s/a.zip#1700000000,/s/b.zip#1700086400",
                               true,
                               {{"b", 1700086400}, {"a", 1700000000}}},
                      ListCase{"MalformedEntriesSkipped",
                               "/s/a.zip,/s/b.zip#1#2,/s/c.zip#1700000000",
                               true,
                               {{"c", 1700000000}}},
                      ListCase{"NumbersOfDifferentLength",
                               "/s/old.zip#999,/s/new.zip#1000",
                               true,
                               {{"new", 1000}, {"old", 999}}},
                      ListCase{"UnreadableTimeIsZero", "/s/x.zip#soon", true, {{"x", 0}}},
                      ListCase{"Empty", "", true, {}},
                      ListCase{"NoPermission", "/s/a.zip#1700000000", false, {}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SnapshotRun, SnapshotLeavesOutTheExcludedFoldersAndIsKept) {
    WriteFile(data / "korvane" / "korvane.data", "record");
    WriteFile(data / "cache" / "c.bin", "cache");
    WriteFile(data / "anythink_template" / "t.bin", "t");
    // Dates the kept snapshot, so the creation time in the list can be compared exactly.
    sim->SetClock(1700000000);
    ArchiveUtil::BakArchiv("first save");
    Settle();
    ASSERT_EQ(JavaCalls("BakArchiv"), 1);
    const fs::path kept = dir / "kept" / "first save.zip";
    ASSERT_TRUE(fs::exists(kept));
    const auto names = Entries(kept);
    EXPECT_NE(std::find(names.begin(), names.end(), "korvane/korvane.data"), names.end());
    for (const std::string& n : names) {
        EXPECT_NE(n.rfind("cache/", 0), 0u) << n;
        EXPECT_NE(n.rfind("anythink_template/", 0), 0u) << n;
        // This test puts nothing in zip/ itself. It is the working folder that the failure test
        // searches for leftovers, and a snapshot must not carry it along.
        EXPECT_NE(n.rfind("zip/", 0), 0u) << n;
    }
    const auto list = ArchiveUtil::GetArchivList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].FileName, "first save");
    EXPECT_EQ(list[0].CreationTime, LocalDate(1700000000));
}

// The key-value store in its SQLite place, opened as the game opens it, over the simulated
// helper and a real database file in the persistent folder.
class SnapshotWithSqlStore : public SnapshotRun {
  protected:
    SnapshotWithSqlStore() {
        // SqlMgr is a singleton, so a store left open earlier is closed before the factory starts
        // handing out this fixture's helper.
        K_SDK::SqlMgr::Instance()->Dispose();
        K_SDK::KvDataConfig::saveType = K_SDK::KvDataSaveType::Sql;
        java::SQLiteHelperJava::SetFactory(
            [this]() -> std::shared_ptr<java::SQLiteHelperJava> { return helper; });
    }
    ~SnapshotWithSqlStore() override {
        // The store is disposed of while helper still exists and before the factory that captured
        // this is cleared.
        K_SDK::SqlMgr::Instance()->Dispose();
        java::SQLiteHelperJava::SetFactory(nullptr);
        K_SDK::KvDataConfig::saveType = K_SDK::KvDataSaveType::Default;
    }
    // The rows of the database a snapshot holds, as the helper's JSON answer.
    std::string RowsInSnapshot(const fs::path& kept) {
        const fs::path out = dir / "unpacked";
        ExtractUnder(kept, "korvane/db/", out);
        // A second helper opens the unpacked copy, so the rows can't come from the live database.
        java::SimSQLiteHelper reader;
        reader.openDB((out / "data.db").string());
        std::string rows;
        // rows is a local that is returned below, so this relies on the simulated query calling
        // back before it returns.
        reader.query("SELECT * FROM data", [&rows](const std::string& r) { rows = r; });
        reader.closeDB();
        return rows;
    }

    std::shared_ptr<java::SimSQLiteHelper> helper = std::make_shared<java::SimSQLiteHelper>();
};

TEST_F(SnapshotWithSqlStore, ValueSetInTheSameFrameIsInTheSnapshot) {
    K_SDK::KvData::Open();
    // The store opens over several frames, and the value has to be set in an open store.
    StepUntil([] { return K_SDK::SqlMgr::Instance()->IsInit(); });
    ASSERT_TRUE(K_SDK::SqlMgr::Instance()->IsInit());
    K_SDK::KvData::SetString("level", "set-just-before-the-snapshot");
    ArchiveUtil::BakArchiv("same frame");
    // No frame has run since SetString. Waiting without frames lets a worker that has already
    // started finish first, so a write left for the next frame would come too late for it and the
    // value would be missing from the zip.
    WaitForZipWorkers();
    Settle();
    const fs::path kept = dir / "kept" / "same frame.zip";
    ASSERT_TRUE(fs::exists(kept));
    const std::string rows = RowsInSnapshot(kept);
    EXPECT_NE(rows.find("set-just-before-the-snapshot"), std::string::npos) << rows;
}

TEST_F(SnapshotRun, FailedZipLeavesNoFileAndReportsTheFailure) {
    // Incompressible, so the zip outgrows what the disk still takes.
    std::mt19937 random(7);
    std::string noise(400000, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    WriteFile(data / "korvane" / "korvane.data", noise);
    {
        // 64 * 1024 is 65536 bytes, far below the 400000 bytes of noise. The scope ends only when
        // the workers are done, so packing meets the limit, while the frames in Settle run with
        // the normal one.
        DiskAlmostFull disk(64 * 1024);
        ArchiveUtil::BakArchiv("too big");
        WaitForZipWorkers();
    }
    Settle();
    EXPECT_EQ(JavaCalls("BakArchiv"), 0);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "存档压缩失败!"));
    // With an error code, a zip folder that doesn't exist gives an empty loop instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(data / "zip", ec))
        ADD_FAILURE() << "left behind: " << entry.path();
    EXPECT_FALSE(fs::exists(dir / "kept" / "too big.zip"));
}

// safe tells whether the name may become a file: exactly one BakArchiv call if it may, none if
// not.
struct NameCase {
    const char* name;
    std::string saveName;
    bool safe;
};

class SnapshotNames : public SnapshotRun, public ::testing::WithParamInterface<NameCase> {};

TEST_P(SnapshotNames, OnlySafeNamesBecomeFiles) {
    WriteFile(data / "korvane" / "korvane.data", "record");
    ArchiveUtil::BakArchiv(GetParam().saveName);
    Settle();
    EXPECT_EQ(JavaCalls("BakArchiv"), GetParam().safe ? 1 : 0);
    // Counted from data/zip, ../../x.zip climbs to dir/x.zip. The next check covers a name that
    // climbs one level less.
    EXPECT_FALSE(fs::exists(dir / "x.zip"));
    EXPECT_FALSE(fs::exists(data / "x.zip"));
}

// The empty name passes because the time takes its place. The long name is made of plain letters,
// so only its length of 200 can refuse it, and "a\\x" holds a single backslash.
INSTANTIATE_TEST_SUITE_P(Table, SnapshotNames,
                         ::testing::Values(NameCase{"Plain", "save-1_a", true},
                                           NameCase{"Chinese", "总游戏时长_1天", true},
                                           NameCase{"EmptyIsTheTime", "", true},
                                           NameCase{"ParentPath", "../../x", false},
                                           NameCase{"Separator", "a/x", false},
                                           NameCase{"Backslash", "a\\x", false},
                                           NameCase{"TooLong", std::string(200, 'a'), false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SnapshotRun, EmptyNameIsTheServerClockTimeInUtc) {
    WriteFile(data / "korvane" / "korvane.data", "record");
    ArchiveUtil::BakArchiv("");
    Settle();
    ASSERT_EQ(JavaCalls("BakArchiv"), 1);
    const std::string path =
        java::As<std::string>(sim->CallsOf("BakArchiv")[0].args[0], "BakArchiv");
    // Only the file name is compared, not the folder. A time of 2023-11-14 22:13:20 gives
    // 2023-11-14-22-13-20.zip.
    EXPECT_EQ(fs::path(path).filename().string(),
              K_SDK::Tools::GetDateTime(K_SDK::Tools::GetNowTimeStamp(), false)
                      .ToString("yyyy-MM-dd-HH-mm-ss") +
                  ".zip");
}

TEST_F(SnapshotRun, RestoreReplacesTheSaveThenExitsThroughTheContinuation) {
    WriteFile(data / "korvane" / "korvane.data", "snapshot record");
    ArchiveUtil::BakArchiv("keep");
    Settle();
    const fs::path kept = dir / "kept" / "keep.zip";
    ASSERT_TRUE(fs::exists(kept));
    WriteFile(data / "korvane" / "korvane.data", "later record");
    // This file isn't in the snapshot, so it disappears only if the folder is replaced; unpacking
    // over the old one would leave it.
    WriteFile(data / "korvane" / "extra.txt", "later");
    int exits = 0;
    // The hook receives the rest of the exit as go and decides when it runs; here that is at once.
    ArchiveUtil::OnRecoverAfterCall() = [&](std::function<void()> go) {
        ++exits;
        go();
    };
    ArchiveUtil::RecoverArchiv(kept.string());
    Settle();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(ReadFile(data / "korvane" / "korvane.data"), "snapshot record");
    EXPECT_FALSE(fs::exists(data / "korvane" / "extra.txt"));
    EXPECT_EQ(JavaCalls("RecoverArchiv"), 1);
}

TEST_F(SnapshotRun, RestoreThatFailsHalfWayLeavesTheSave) {
    WriteFile(data / "korvane" / "korvane.data", "snapshot record");
    WriteFile(data / "korvane" / "big.bin", std::string(200000, 'q'));
    ArchiveUtil::BakArchiv("broken");
    Settle();
    const fs::path kept = dir / "kept" / "broken.zip";
    ASSERT_TRUE(fs::exists(kept));
    // The end record that leads to a zip's directory is its last part, so losing half of the file
    // makes the unpacking fail.
    fs::resize_file(kept, fs::file_size(kept) / 2);
    // Differs from the text in the snapshot, so a save that was partly restored would show.
    WriteFile(data / "korvane" / "korvane.data", "current record");
    int exits = 0;
    ArchiveUtil::OnRecoverAfterCall() = [&](std::function<void()> go) {
        ++exits;
        go();
    };
    ArchiveUtil::RecoverArchiv(kept.string());
    Settle();
    // A failed restore must not go on to the exit.
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(ReadFile(data / "korvane" / "korvane.data"), "current record");
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "存档解压失败!"));
}

TEST_F(SnapshotRun, OffAndroidEverythingIsANoOp) {
    android = false;
    // Off Android the permission counts as granted, and the empty call list below shows that Java
    // wasn't asked.
    EXPECT_TRUE(ArchiveUtil::CheckPermissions());
    ArchiveUtil::BakArchiv("x");
    EXPECT_TRUE(ArchiveUtil::GetArchivList().empty());
    ArchiveUtil::DelArchiv("/s/x.zip");
    ArchiveUtil::RecoverArchiv("/s/x.zip");
    Settle();
    EXPECT_TRUE(sim->Calls().empty());
    // BakArchiv has to stop before it creates its working folder.
    EXPECT_FALSE(fs::exists(data / "zip"));
}

}  // namespace
}  // namespace archive_test
