// The archive zips: the upload's size gate and test unzip, and a downloaded archive moved over
// the local save (or refused, leaving the save as it was).
#include <zip.h>

#include <fstream>
#include <random>

#include "archive/CosZipUtil.h"
#include "net/KvData.h"
#include "platform/zip/zip.h"
#include "tests/archive/archive_fixture.h"
#include "tests/support/files.h"

namespace archive_test {
namespace {

using K_SDK::CosZipUtil;

using test_support::ReadFile;
using test_support::WriteFile;

// Checks the archive zips in both directions with real files: ZipData packs the save for upload,
// and UnZipData puts a downloaded zip over it. ZipRun initialises CosMgr, starts a call and steps
// frames until its callback has answered. Noise gives repeatable bytes that hardly compress, so a
// zip's size follows its content; FileSizeForZip uses this to land exactly on the upload limit.
// MakeZip writes the downloads, including one whose entry name climbs out of its folder, and the
// refused cases check that the save is unchanged.
std::string Noise(std::size_t n) {
    std::mt19937 gen(7);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(gen() & 0xff);
    return s;
}

// An archive whose entries (name, content) are stored as given, names unchecked.
void MakeZip(const fs::path& path,
             const std::vector<std::pair<std::string, std::string>>& entries) {
    fs::create_directories(path.parent_path());
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, content] : entries) {
        // The last argument 0 leaves the buffer with the caller. libzip reads it only in
        // zip_close, so entries has to outlive that call, and the loop binds by reference to avoid
        // pointing into a copy.
        zip_source_t* src = zip_source_buffer(z, content.data(), content.size(), 0);
        const zip_int64_t i = zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE);
        ASSERT_GE(i, 0);
        // Stored without compression, so cutting the file by bytes also cuts the content at a
        // predictable place.
        zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
    }
    ASSERT_EQ(zip_close(z), 0);
}

class ZipRun : public ArchiveRun {
  protected:
    ZipRun() {
        data = dir / "data";
        // The save folder is data/korvane, while the zips are found beside it in data/cos_temp.
        CosMgr::Instance()->Init(CosMgr::CosProjectName::other, (data / "korvane").string(),
                                 CosMgr::CosRegionType::CN);
    }
    template <class F>
    int Answered(F start) {
        // start receives the counter and has to raise it in its callback. The ten frames after the
        // first answer give a second one time to arrive, so a test can demand exactly one.
        int calls = 0;
        start(calls);
        StepUntil([&] { return calls > 0; });
        Steps(10);
        return calls;
    }
    fs::path data;
};

// The staged file that makes the upload zip exactly `target` bytes, found by packing the same
// tree the way the upload does.
std::size_t FileSizeForZip(const fs::path& work, std::uintmax_t target) {
    // Starts from a guess of 200 bytes of zip overhead and then corrects by the error. For a
    // target of 1024000 the first size is 1023800; if that zip came to 1024190, the next size
    // would be 1023610. target has to be above 200, or the unsigned subtraction wraps.
    std::size_t n = target - 200;
    for (int round = 0; round < 8; ++round) {
        fs::remove_all(work);
        WriteFile(work / "tree" / "save.bin", Noise(n));
        std::string error;
        archive::PackFolder((work / "tree").string(), (work / "z.zip").string(), {}, error);
        const auto size = fs::file_size(work / "z.zip");
        if (size == target) return n;
        // Signed arithmetic, because the correction is negative when the zip came out too large.
        n = static_cast<std::size_t>(
            static_cast<std::intmax_t>(n) +
            (static_cast<std::intmax_t>(target) - static_cast<std::intmax_t>(size)));
    }
    // Zero means that no size hit the target in eight rounds; the caller asserts against it.
    return 0;
}

struct GateCase {
    const char* name;
    std::uintmax_t zipBytes;
    bool accepted;
};

class ZipGate : public ZipRun, public ::testing::WithParamInterface<GateCase> {};

TEST_P(ZipGate, UploadZipIsRefusedPastTheLimit) {
    const std::size_t n = FileSizeForZip(dir / "calibrate", GetParam().zipBytes);
    ASSERT_GT(n, 0u);
    WriteFile(data / "korvane" / "save.bin", Noise(n));
    // Starts as the opposite of the expected answer, so a callback that never comes can't pass for
    // the right one. The other tests here do the same.
    bool ok = !GetParam().accepted;
    const int calls = Answered([&](int& c) {
        CosZipUtil::ZipData(
            [&](bool r) {
                ok = r;
                ++c;
            },
            false);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ok, GetParam().accepted);
    const fs::path zip = data / "cos_temp" / "put" / "putdata.zip";
    // Confirms that the calibration matched the real upload; otherwise the case wouldn't sit on
    // the edge of the limit. The zip stays on disk even when refused.
    EXPECT_EQ(fs::file_size(zip), GetParam().zipBytes);
    EXPECT_FALSE(fs::exists(data / "cos_temp" / "put" / "waitzipfolder"));
    EXPECT_FALSE(fs::exists(data / "cos_temp" / "testzip"));
    // The test unzip reports completion only for an accepted zip.
    EXPECT_EQ(log.Contains("===测试解压完成!:"), GetParam().accepted);
}

// The limit itself is still accepted: 1024000 bytes pass and one more is refused.
INSTANTIATE_TEST_SUITE_P(Table, ZipGate,
                         ::testing::Values(GateCase{"AtTheLimit", 1024000, true},
                                           GateCase{"OneByteMore", 1024001, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// Uses ArchiveRun rather than ZipRun, because ZipRun's constructor would call Init.
TEST_F(ArchiveRun, ZipDataBeforeInitAnswersFalse) {
    int calls = 0;
    bool ok = true;
    CosZipUtil::ZipData(
        [&](bool r) {
            ok = r;
            ++calls;
        },
        false);
    Steps(5);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(ok);
}

TEST_F(ZipRun, DownloadedArchiveReplacesDataAndDb) {
    WriteFile(data / "korvane" / "data" / "old.txt", "old");
    WriteFile(data / "korvane" / "db" / "store.db", "old db");
    WriteFile(data / "loose.txt", "loose");
    WriteFile(data / "Backup" / "b.txt", "backup");
    // Entries under data/ and db/ end up in data/korvane, while top.txt lands directly in the
    // persistent folder. Files already there that the archive doesn't hold, such as loose.txt,
    // have to go.
    MakeZip(data / "cos_temp" / "get" / "cosdata.zip",
            {{"data/new.txt", "new"}, {"db/store.db", "new db"}, {"top.txt", "top"}});
    bool ok = false;
    const int calls = Answered([&](int& c) {
        CosZipUtil::UnZipData(
            [&](bool r, const std::string&) {
                ok = r;
                ++c;
            },
            true);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(fs::exists(data / "korvane" / "data" / "old.txt"));
    EXPECT_EQ(ReadFile(data / "korvane" / "data" / "new.txt"), "new");
    EXPECT_EQ(ReadFile(data / "korvane" / "db" / "store.db"), "new db");
    EXPECT_FALSE(fs::exists(data / "loose.txt"));
    EXPECT_FALSE(fs::exists(data / "Backup" / "b.txt"));
    EXPECT_EQ(ReadFile(data / "top.txt"), "top");
    EXPECT_FALSE(fs::exists(data / "cos_temp" / "get" / "temp"));
    EXPECT_EQ(K_SDK::KvDataConfig::saveType, K_SDK::KvDataSaveType::Default);
}

// truncate cuts the finished zip to half its size before it is unpacked.
struct BadArchive {
    const char* name;
    std::vector<std::pair<std::string, std::string>> entries;
    bool truncate;
};

class UnsafeArchive : public ZipRun, public ::testing::WithParamInterface<BadArchive> {};

TEST_P(UnsafeArchive, IsRefusedAndTheSaveStaysAsItWas) {
    WriteFile(data / "korvane" / "data" / "old.txt", "old");
    WriteFile(data / "loose.txt", "loose");
    const fs::path zip = data / "cos_temp" / "get" / "cosdata.zip";
    MakeZip(zip, GetParam().entries);
    if (GetParam().truncate) fs::resize_file(zip, fs::file_size(zip) / 2);
    bool ok = true;
    std::string message;
    const int calls = Answered([&](int& c) {
        CosZipUtil::UnZipData(
            [&](bool r, const std::string& m) {
                ok = r;
                message = m;
                ++c;
            },
            true);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(ReadFile(data / "korvane" / "data" / "old.txt"), "old");
    EXPECT_EQ(ReadFile(data / "loose.txt"), "loose");
    // This is where ../x would land if it were unpacked relative to data.
    EXPECT_FALSE(fs::exists(dir / "x"));
    // Exactly one UnZipData event is expected, so the failure is reported once and not again at
    // each level.
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const std::string& e) { return e.rfind("UnZipData:", 0) == 0; }),
              1);
}

// The valid entry comes before ../x, so an unpacker that stopped only at the bad name would
// already have written a file. The two stored entries make a zip of a little over 80000 bytes, and
// half of that leaves roughly the first one.
INSTANTIATE_TEST_SUITE_P(
    Table, UnsafeArchive,
    ::testing::Values(BadArchive{"ParentEntry", {{"data/new.txt", "new"}, {"../x", "evil"}}, false},
                      BadArchive{"TruncatedHalfWay",
                                 {{"data/new.txt", Noise(40000)}, {"data/more.txt", Noise(40000)}},
                                 true}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace archive_test
