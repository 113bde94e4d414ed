/*
 * Checks how the player record is kept on disk as one enciphered file: what a change writes, how a
 * damaged file is handled, and what a reload does to the cached copy. The fixture points the
 * persistent data path at a temporary folder before the test body runs. A test then either changes
 * the record through its setters and inspects the file, or puts its own bytes in the file and
 * calls GetData(true). Without that argument the cached object is returned, so a file changed from
 * outside goes unseen until a reload.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/build_keys.h"
#include "core/hooks.h"
#include "core/json_util.h"
#include "net/UserData.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using K_SDK::UserData;
using K_SDK::UserRecordFile;
using Korvane::Core::JsonUtil;
using Korvane::Core::UserRecordKey;

using test_support::ReadFile;

// Binary mode keeps bytes such as "\r\n" as given. The stream is a temporary, closed when the
// statement ends, so the file is complete on return.
void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// The key parameter lets a test make well-formed cipher text that the record's own key cannot
// open.
std::string Encipher(const std::string& json, std::string_view key = UserRecordKey()) {
    return JsonUtil::AesEncrypt_ECB(json, key).value();
}

// A failure yields a marker text instead of throwing, so the comparison in the test fails and
// prints it.
std::string Decipher(const std::string& text) {
    return JsonUtil::AesDecrypt_ECB(text, UserRecordKey()).value_or("<not enciphered>");
}

class UserDataTest : public test_support::EngineTest {
  protected:
    UserDataTest() {
        engine::Application::set_persistentDataPath(folder.string());
        file = folder / "korvane" / "korvane.data";
    }
    // The hooks live in one process-wide object that outlives the fixture. They are cleared here
    // so that a later test does not start with callbacks left by InstallCoreHooks.
    ~UserDataTest() override {
        auto& hooks = Korvane::Core::CoreHooks::Get();
        hooks.installTime = nullptr;
        hooks.setInstallTime = nullptr;
        hooks.startCount = nullptr;
        hooks.gameTotalTime = nullptr;
    }
    // Reads the file anew on each call, so it shows what was saved and not what is cached.
    std::string Stored() { return Decipher(ReadFile(file)); }

    test_support::TempDir folder{"net-user-data-test"};
    // Spelled out here rather than taken from FilePath(), so that the first test can check
    // FilePath() against it.
    fs::path file;
};

TEST_F(UserDataTest, ARecordRoundTripsThroughTheCipherWithAbsentStringsKept) {
    UserData& d = UserData::GetData();
    EXPECT_EQ(UserData::FilePath(), file.string());
    EXPECT_FALSE(fs::exists(file));  // a new record is not written until it changes
    d.SetTkId("tk-1");
    d.SetIDName("名字");
    // An empty string must stay distinct from a field never set: idNumber is stored as "", while
    // authID and pgsid are stored as null.
    d.SetIDNumber("");
    d.AddTotalTime(15);
    d.AddStartCount();
    d.AddStartCount();
    d.SetInstallTime(5'000'000'000);  // past 2038
    d.SetDeviceID("dev");
    d.AddAdInterCount();
    d.AddAdRewardCount();
    d.AddAdRewardCompleteCount();

    const std::string raw = ReadFile(file);
    EXPECT_EQ(raw.find_first_of("\r\n"), std::string::npos);  // one line of Base64
    // Compares the whole text, so adding, renaming or reordering a field of the record means
    // changing this expectation too.
    EXPECT_EQ(Decipher(raw),
              R"({"tkId":"tk-1","idName":"名字","idNumber":"","authID":null,"gameTotalTime":15,)"
              R"("startCount":2,"installTime":5000000000,"deviceID":"dev","pgsid":null,)"
              R"("adInterCount":1,"adShowRewardCount":1,"adRewardCompleteCount":1})");

    // This has to be a copy: the reload refills the object that d refers to, and comparing d with
    // the reloaded record would compare it with itself.
    const UserData before = d;
    UserData::GetData(true);
    EXPECT_EQ(JsonUtil::ToJson(UserData::GetData()), JsonUtil::ToJson(before));
    EXPECT_FALSE(UserData::GetData().pgsid.has_value());
    EXPECT_EQ(UserData::GetData().idNumber, std::optional<std::string>(""));
}

TEST_F(UserDataTest, OperationsThatChangeNothingDoNotWrite) {
    UserData& d = UserData::GetData();
    d.SetDeviceID("first-device");
    d.SetPGSID("first-player");
    d.SetInstallTime(100);
    const std::string saved = JsonUtil::ToJson(d);
    struct Case {
        const char* what;
        std::function<void(UserData&)> op;
    };
    // Both ids and the install time keep their first value, a zero install time is ignored, and
    // play time grows only by positive amounts.
    const std::vector<Case> cases = {
        {"SetDeviceID on a set id", [](UserData& u) { u.SetDeviceID("other"); }},
        {"SetPGSID on a set id", [](UserData& u) { u.SetPGSID("other"); }},
        {"SetInstallTime(0)", [](UserData& u) { u.SetInstallTime(0); }},
        {"a second SetInstallTime", [](UserData& u) { u.SetInstallTime(200); }},
        {"AddTotalTime(-5)", [](UserData& u) { u.AddTotalTime(-5); }},
        {"AddTotalTime(0)", [](UserData& u) { u.AddTotalTime(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With the file gone, any write by the operation shows up as the file coming back. From
        // the second case on there is nothing to remove, which fs::remove does not treat as an
        // error.
        fs::remove(file);
        c.op(d);
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(JsonUtil::ToJson(d), saved);
    }
    // The file deleted during the run comes back with the cached values at the next change.
    d.AddStartCount();
    // The reload makes the next checks read the file's values, not the ones still in memory.
    UserData::GetData(true);
    EXPECT_EQ(UserData::GetData().deviceID, std::optional<std::string>("first-device"));
    EXPECT_EQ(UserData::GetData().startCount, 1);
}

TEST_F(UserDataTest, AKillBeforeTheRenameLeavesTheOldRecordAndTheNextSaveKeepsABackup) {
    UserData::GetData().SetTkId("old");
    const std::string oldFile = ReadFile(file);

    // A save that dies after writing its temporary file.
    UserData newer = UserData::GetData();
    // newer is a copy with its field set directly, so neither the cached record nor the file
    // changes.
    newer.tkId = "new";
    ASSERT_TRUE(UserRecordFile::WriteTemp(file.string(), Encipher(JsonUtil::ToJson(newer))));
    EXPECT_EQ(ReadFile(file), oldFile);
    // The reload must take the real file and pay no attention to the temporary one, which holds
    // "new".
    EXPECT_EQ(UserData::GetData(true).tkId, std::optional<std::string>("old"));

    // The left-over temporary file does not stand in the way of the next save.
    UserData::GetData().SetIDName("after");
    // The save starts from the reloaded record, so "old" is kept beside the new name and the
    // unfinished "new" is gone.
    EXPECT_NE(Stored().find(R"("tkId":"old","idName":"after")"), std::string::npos);
    EXPECT_EQ(ReadFile(UserRecordFile::BackupPath(file.string())), oldFile);
    EXPECT_FALSE(fs::exists(UserRecordFile::TempPath(file.string())));
}

TEST_F(UserDataTest, AnUnreadableFileIsKeptAsideNeverSilentlyReplaced) {
    // The cases fail at different stages: decoding, decryption, parsing, the shape of the JSON and
    // the type of a field. Two of them are unenciphered on purpose, since plain JSON is accepted
    // as input and must be judged by its content.
    const std::vector<std::pair<const char*, std::string>> unreadable = {
        {"not Base64", "this is not base64 !!"},
        {"another key", Encipher(R"({"tkId":"x"})", "0123456789abcdef")},
        {"broken JSON", "{\"tkId\": "},
        {"JSON that is no record", Encipher("[1,2,3]")},
        {"a field of the wrong kind", R"({"startCount":"many"})"},
        {"empty", ""},
    };
    for (const auto& [what, content] : unreadable) {
        SCOPED_TRACE(what);
        // Also removes any backup or kept-aside file from the case before. A readable backup would
        // be loaded in place of the blank record expected below.
        fs::remove_all(folder);
        Write(file, content);
        log.Clear();
        UserData& d = UserData::GetData(true);
        EXPECT_FALSE(d.tkId.has_value());
        EXPECT_EQ(d.startCount, 0);
        EXPECT_TRUE(log.Contains(engine::LogType::Warning, "cannot be read"));
        EXPECT_EQ(ReadFile(UserRecordFile::AsidePath(file.string())), content);
        // The bad file is moved, not copied, so the next save finds no file under the record's
        // name.
        EXPECT_FALSE(fs::exists(file));
        d.AddStartCount();
        EXPECT_EQ(ReadFile(UserRecordFile::AsidePath(file.string())), content);
        EXPECT_NE(Stored().find(R"("startCount":1)"), std::string::npos);
    }
}

TEST_F(UserDataTest, AnUnreadableFileGivesWayToTheBackupOfTheLastGoodSave) {
    UserData::GetData().SetTkId("good");
    // SetTkId wrote a file with startCount 0. This second save writes startCount 1 and keeps the
    // first file as the backup, so the recovery below must give 0.
    UserData::GetData().AddStartCount();
    const std::string backup = ReadFile(UserRecordFile::BackupPath(file.string()));
    Write(file, "garbage");

    UserData& d = UserData::GetData(true);
    EXPECT_EQ(d.tkId, std::optional<std::string>("good"));
    EXPECT_EQ(d.startCount, 0);  // as of the save before the last
    // The backup's bytes are also put back as the main file, so recovery does not depend on a
    // later save.
    EXPECT_EQ(ReadFile(file), backup);
    EXPECT_EQ(ReadFile(UserRecordFile::AsidePath(file.string())), "garbage");
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "read from its backup"));
}

TEST_F(UserDataTest, PlainJsonAMarkAndBlanksAreAccepted) {
    // The install time is above the 32-bit range, and the field named "unknown" must be skipped
    // rather than make the record unreadable.
    const std::string json = R"({"tkId":"t","installTime":5000000000,"unknown":1})";
    const std::vector<std::pair<const char*, std::string>> accepted = {
        {"plain JSON", json},
        {"a byte-order mark before plain JSON", "\xEF\xBB\xBF" + json},
        {"blanks before plain JSON", " \r\n\t" + json + "\n"},
        {"a byte-order mark before the cipher text", "\xEF\xBB\xBF" + Encipher(json)},
        {"a line end after the cipher text", Encipher(json) + "\r\n"},
    };
    for (const auto& [what, content] : accepted) {
        SCOPED_TRACE(what);
        Write(file, content);
        UserData& d = UserData::GetData(true);
        EXPECT_EQ(d.tkId, std::optional<std::string>("t"));
        EXPECT_EQ(d.installTime, 5'000'000'000);
        EXPECT_FALSE(fs::exists(UserRecordFile::AsidePath(file.string())));
    }
    // The next save writes it enciphered.
    UserData::GetData().AddStartCount();
    // A plain record would start with '{', a character that Base64 does not use.
    EXPECT_NE(ReadFile(file).front(), '{');
    EXPECT_NE(Stored().find(R"("tkId":"t")"), std::string::npos);
}

TEST_F(UserDataTest, AReloadUpdatesEveryHolderSoNoneSavesStaleValues) {
    UserData& held = UserData::GetData();
    held.SetTkId("before");
    // Another writer (a restored cloud copy) replaces the file.
    UserData restored;
    // Setting fields on a separate object writes nothing; the file changes only through Replace
    // below.
    restored.tkId = "restored";
    restored.startCount = 7;
    ASSERT_TRUE(UserRecordFile::Replace(file.string(), Encipher(JsonUtil::ToJson(restored))));

    UserData& fresh = UserData::GetData(true);
    // A reload fills the same object in place, so references taken earlier stay valid and see the
    // new values.
    EXPECT_EQ(&fresh, &held);
    EXPECT_EQ(held.tkId, std::optional<std::string>("restored"));
    // The count goes from the restored 7 to 8. A holder with stale values would save "before" and
    // 1.
    held.AddStartCount();
    EXPECT_NE(Stored().find(R"("tkId":"restored")"), std::string::npos);
    EXPECT_NE(Stored().find(R"("startCount":8)"), std::string::npos);
}

TEST_F(UserDataTest, TheCoreHooksReadAndSetTheCachedRecord) {
    UserData::InstallCoreHooks();
    auto& hooks = Korvane::Core::CoreHooks::Get();
    UserData& d = UserData::GetData();
    d.AddStartCount();
    d.AddTotalTime(25);
    EXPECT_EQ(hooks.startCount(), 1);
    EXPECT_EQ(hooks.gameTotalTime(), 25);
    EXPECT_EQ(hooks.installTime(), 0);
    hooks.setInstallTime(1'700'000'000);
    // The first install time stays, so this second call has no effect.
    hooks.setInstallTime(1'800'000'000);
    EXPECT_EQ(d.installTime, 1'700'000'000);
    EXPECT_EQ(hooks.installTime(), 1'700'000'000);
    // Set directly because the setter would refuse a second value. The hook must report
    // 5,000,000,000 as INT_MAX (2,147,483,647) and not as a wrapped number.
    d.installTime = 5'000'000'000;
    EXPECT_EQ(hooks.installTime(), INT_MAX);
}

// One bad text field used to make every later save fail unseen for the rest of the run.
TEST_F(UserDataTest, ATextThatIsNotUtf8IsStoredReplacedAndTheRecordKeepsSaving) {
    struct Case {
        const char* field;
        std::function<void(UserData&, const std::string&)> set;
        std::function<std::optional<std::string>(const UserData&)> get;
    };
    const std::vector<Case> cases = {
        {"tkId", &UserData::SetTkId, [](const UserData& d) { return d.tkId; }},
        {"idName", &UserData::SetIDName, [](const UserData& d) { return d.idName; }},
        {"idNumber", &UserData::SetIDNumber, [](const UserData& d) { return d.idNumber; }},
        {"deviceID", &UserData::SetDeviceID, [](const UserData& d) { return d.deviceID; }},
        {"pgsid", &UserData::SetPGSID, [](const UserData& d) { return d.pgsid; }},
    };
    // A cut-off sequence, a stray continuation byte, an overlong form and a lone surrogate.
    const std::string bad =
        "a\xC3(b\x80"
        "c\xC0\xAF\xED\xA0\x80\xF0\x9F\x98\x80";
    // Each byte that fits no valid sequence becomes one U+FFFD: C3 gives one and keeps the "(", 80
    // gives one, C0 AF gives two and ED A0 80 gives three. F0 9F 98 80 is valid and stays as
    // U+1F600. The literal above is split before "c" because \x80c would be read as one longer hex
    // escape.
    const std::string stored = "a\uFFFD(b\uFFFDc\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\U0001F600";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Each case needs a blank record, since SetDeviceID and SetPGSID ignore a value once one
        // is set.
        fs::remove_all(folder);
        log.Clear();
        UserData& d = UserData::GetData(true);
        c.set(d, bad);
        EXPECT_TRUE(
            log.Contains(engine::LogType::Warning, std::string(c.field) + " is not UTF-8 text"));
        // Play time, ad counters and the start count still reach the file.
        d.AddTotalTime(5);
        d.AddAdInterCount();
        d.AddStartCount();
        UserData& reread = UserData::GetData(true);
        EXPECT_EQ(reread.gameTotalTime, 5);
        EXPECT_EQ(reread.adInterCount, 1);
        EXPECT_EQ(reread.startCount, 1);
        EXPECT_EQ(c.get(reread), std::optional<std::string>(stored));
    }
}

TEST_F(UserDataTest, TheRecordItsBackupAndItsFolderAreReadableByThePlayerOnly) {
    auto mode = [](const fs::path& p) {
        return static_cast<int>(fs::status(p).permissions() & fs::perms::all);
    };
    // Under this mask new files would normally come out as 0644 and folders as 0755, so the strict
    // modes below must be set by the saving code itself. The mask belongs to the whole process and
    // is put back at the end.
    const mode_t previous = ::umask(022);
    // A new record, and one that an earlier build left open to everyone.
    for (bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "an earlier build's record" : "a new record");
        fs::remove_all(folder);
        if (earlier) {
            UserData old;
            old.tkId = "old";
            Write(file, Encipher(JsonUtil::ToJson(old)));
            fs::permissions(file, fs::perms(0644));
            fs::permissions(file.parent_path(), fs::perms(0755));
        }
        UserData& d = UserData::GetData(true);
        d.SetIDName("name");
        d.SetIDNumber("110101199003074219");  // the second save keeps a backup
        // In the second pass the folder already exists with 0755, so the save must tighten it and
        // not merely create it strict.
        EXPECT_EQ(mode(file.parent_path()), 0700);
        EXPECT_EQ(mode(file), 0600);
        EXPECT_EQ(mode(UserRecordFile::BackupPath(file.string())), 0600);
        EXPECT_NE(Stored().find(R"("idNumber":"110101199003074219")"), std::string::npos);
    }
    ::umask(previous);
}

}  // namespace
