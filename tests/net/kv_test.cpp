/*
 * Checks the key-value store KvData across its three places: a file per key, the engine's stored
 * settings and a SQLite table. KvDataConfig::saveType selects the places and their order, so a
 * test sets the type, goes through KvData, and then looks into the places directly. The type and
 * the folder are global state that the fixture resets around each test. SQLite needs OpenStore
 * before it takes part, and its rows reach the database file some frames after the call, hence
 * Flush before RowsOf.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "core/EventCenter.h"
#include "platform/engine/prefs.h"
#include "tests/net/kv_store_fixture.h"
#include "tests/support/files.h"

namespace kvtest {
namespace {

using K_SDK::KvData;
using K_SDK::KvDataConfig;
using K_SDK::KvDataSaveType;
using K_SDK::SqlMgr;

// Sample record for the JSON round trip. Its default values, 0 and an empty label, are also what a
// broken or absent text must give back.
struct Door {
    int width = 0;
    std::string label;
};
KORVANE_JSON_RECORD(Door, width, label)

using test_support::ReadFile;

// Takes a plain number so that the table of types can also try values such as 100 that select no
// place.
void SetType(int type) {
    KvDataConfig::saveType = static_cast<KvDataSaveType>(type);
}

class KvDataTest : public KvStoreTest {
  protected:
    // Built from the current fileSavePath, so the result moves when a test changes the folder.
    fs::path FileOf(const std::string& key) const {
        return fs::path(KvDataConfig::fileSavePath) / key;
    }
    engine::Prefs& prefs() { return engine.prefs(); }
    // Which places hold the key: "F" file, "S" stored settings, "Q" SQLite.
    std::string PlacesOf(const std::string& key) {
        // Asks each place itself instead of going through KvData, so the answer does not depend on
        // the save type in force. The letters come in the fixed order F, S, Q: type 14 gives
        // "FSQ".
        std::string out;
        if (fs::exists(FileOf(key))) out += "F";
        if (prefs().HasKey(key)) out += "S";
        if (SqlMgr::Instance()->HasKey(key)) out += "Q";
        return out;
    }
};

// Every save type of the table writes to exactly its places and reads its value back; the
// types outside the table write nowhere and read the default.
TEST_F(KvDataTest, EachSaveTypeWritesItsPlacesAndReadsBack) {
    ASSERT_TRUE(OpenStore());
    const struct {
        int type;
        const char* places;
    } cases[] = {{1, "F"}, {8, "F"},  {9, "F"},   {2, "S"},  {3, "FS"},   {10, "FS"},
                 {4, "Q"}, {5, "FQ"}, {12, "FQ"}, {6, "SQ"}, {14, "FSQ"}, {7, ""},
                 {11, ""}, {13, ""},  {15, ""},   {100, ""}, {0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        SetType(c.type);
        const std::string key = "key" + std::to_string(c.type);
        KvData::SetString(key, "value " + std::to_string(c.type));
        EXPECT_EQ(PlacesOf(key), c.places);
        // The first character of an empty places text is the terminating zero, so types that write
        // nowhere expect the default.
        EXPECT_EQ(KvData::GetString(key, "dflt"),
                  *c.places ? "value " + std::to_string(c.type) : "dflt");
        if (std::string(c.places).find('F') != std::string::npos) {
            EXPECT_EQ(ReadFile(FileOf(key)), "value " + std::to_string(c.type));
        }
    }
    // The SQLite place reached the database file too.
    Flush();
    // One row, not two: setting a key once must not leave duplicates in the table.
    EXPECT_EQ(RowsOf("key4").size(), 1u);
    EXPECT_EQ(RowsOf("key14").at(0)["valueString"], "value 14");
}

TEST_F(KvDataTest, ReadsFallThroughWhileAPlaceGivesTheDefault) {
    // Type 3 asks the file first and goes on to the stored settings when the file gives the
    // default.
    SetType(3);
    prefs().SetString("only-settings", "from settings");
    EXPECT_EQ(KvData::GetString("only-settings", "d"), "from settings");
    // A file holding exactly the default text counts as the default.
    std::ofstream(FileOf("both")) << "d";
    prefs().SetString("both", "from settings");
    EXPECT_EQ(KvData::GetString("both", "d"), "from settings");
    // Type 10 writes settings first but reads the file first.
    SetType(10);
    std::ofstream(FileOf("ten")) << "file";
    prefs().SetString("ten", "settings");
    EXPECT_EQ(KvData::GetString("ten"), "file");
}

TEST_F(KvDataTest, TypedHelpers) {
    prefs().SetString("x", "unused");
    KvData::SetString("word", "abc");
    EXPECT_EQ(KvData::GetInt("word", 5), 0);  // a text that is no number gives 0
    EXPECT_EQ(KvData::GetInt("missing", 5), 5);
    KvData::SetInt("n", -42);
    EXPECT_EQ(KvData::GetInt("n", 5), -42);
    KvData::SetString("frac", "12.7");
    // The fraction is cut off, not rounded, since rounding 12.7 would give 13.
    EXPECT_EQ(KvData::GetInt("frac"), 12);
    // Needs more than 32 bits, so a detour through int would show.
    KvData::SetLong("big", 9'000'000'000'123LL);
    EXPECT_EQ(KvData::GetLong("big"), 9'000'000'000'123LL);
    EXPECT_EQ(KvData::GetLong("missing", -7), -7);
    KvData::SetFloat("f", 0.1f);
    // Compared exactly on purpose: the stored text must hold enough digits to give back the same
    // float.
    EXPECT_EQ(KvData::GetFloat("f"), 0.1f);
    EXPECT_EQ(KvData::GetFloat("missing", 2.5f), 2.5f);
    KvData::SetBool("b", true);
    EXPECT_EQ(ReadFile(FileOf("b")), "1");
    EXPECT_TRUE(KvData::GetBool("b"));
    EXPECT_TRUE(KvData::GetBool("missing", true));
    KvData::SetBool("b", false);
    // A stored false must win over a default of true.
    EXPECT_FALSE(KvData::GetBool("b", true));

    KvData::SetString("door", Korvane::Core::JsonUtil::ToJson(Door{4, "oak"}));
    const Door door = KvData::GetString<Door>("door");
    EXPECT_EQ(door.width, 4);
    EXPECT_EQ(door.label, "oak");
    KvData::SetString("broken", "{not json");
    EXPECT_EQ(KvData::GetString<Door>("broken").width, 0);
    EXPECT_EQ(KvData::GetString<Door>("missing").label, "");
}

// Keys that would leave the folder or make odd file names are refused for the file place,
// with a log line; nothing is written anywhere under the data folder.
TEST_F(KvDataTest, HostileKeysAreRefusedAsFileNames) {
    // The key with a zero byte needs its length given; built from the literal alone, the string
    // would end at "nu" and be an ordinary key.
    const std::string keys[] = {"../escape", "a/b",        "a\\b", "..",    ".",
                                "",          "x..y",       "/abs", "nl\nx", std::string("nu\0l", 4),
                                "\x7f",      "..\\..\\win"};
    // The folder exists beforehand, so a write that fails to appear was refused and did not just
    // lack its folder.
    fs::create_directories(KvDataConfig::fileSavePath);
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        log.Clear();
        KvData::SetString(key, "payload");
        EXPECT_TRUE(log.Contains(engine::LogType::Warning, "refused")) << key;
        EXPECT_EQ(KvData::GetString(key, "d"), "d");
        EXPECT_FALSE(KvData::HasKey(key));
    }
    std::set<std::string> written;
    // Searches from the data root and not from the key folder, because "../escape" would land one
    // level above it.
    for (auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) written.insert(entry.path().string());
    // The first element is read only when the check fails, which is when the set has one.
    EXPECT_TRUE(written.empty()) << *written.begin();
    // An ordinary key with dots and spaces still works.
    KvData::SetString("level 1.save", "ok");
    EXPECT_EQ(KvData::GetString("level 1.save"), "ok");
}

TEST_F(KvDataTest, FilePlaceWithoutFolderOrWithAFailedWrite) {
    KvDataConfig::fileSavePath.clear();
    KvData::SetString("k", "v");
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "未配置存档路径"));
    log.Clear();
    EXPECT_EQ(KvData::GetString("k", "d"), "d");
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "未配置存档路径"));

    // A plain file where the folder should be: the write fails with a text.
    std::ofstream(root / "blocker") << "x";
    KvDataConfig::fileSavePath = (root / "blocker" / "kv").string();
    int signErrors = 0;
    // The address of this local serves as the owner of the event handler. It is removed before the
    // test ends, since the handler refers to signErrors on the stack.
    int owner = 0;
    Korvane::Core::EventCenter::AddEvent(
        &owner, Korvane::Core::EventCenterName::OnUserDataSignError,
        Korvane::Core::EventCenter::Action0([&] { ++signErrors; }));
    log.Clear();
    KvData::SetString("k", "v");
    KvData::SetString("k2", "v");
    Korvane::Core::EventCenter::RemoveEvent(&owner);
    // Two failed writes give two events; failures are not merged.
    EXPECT_EQ(signErrors, 2);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, ""));
}

TEST_F(KvDataTest, HasKeySeesEveryPlaceAndDeleteKeyClearsThemAll) {
    ASSERT_TRUE(OpenStore());
    SetType(14);
    KvData::SetString("all", "v");
    EXPECT_EQ(PlacesOf("all"), "FSQ");
    SetType(8);
    KvData::SetString("fileonly", "v");
    EXPECT_TRUE(KvData::HasKey("fileonly"));
    EXPECT_FALSE(KvData::HasKey("nowhere"));

    log.Clear();
    // The save type is 8 by now, which writes to the file alone, yet the key must go from all
    // three places it was stored in under type 14.
    EXPECT_TRUE(KvData::DeleteKey("all"));
    EXPECT_TRUE(log.Contains("deleted from file, stored settings, SQLite"));
    EXPECT_EQ(PlacesOf("all"), "");
    EXPECT_FALSE(KvData::HasKey("all"));
    // HasKey already denies the key at once, but the row in the database file goes when the queued
    // call has run.
    Flush();
    EXPECT_TRUE(RowsOf("all").empty());
    EXPECT_TRUE(KvData::DeleteKey("fileonly"));
    EXPECT_FALSE(KvData::HasKey("fileonly"));
    EXPECT_FALSE(KvData::DeleteKey("nowhere"));
    EXPECT_TRUE(log.Contains("not found"));

    // While nothing may be written, nothing is deleted either.
    KvData::SetString("kept", "v");
    // With NotSave, DeleteKey returns false and leaves the file alone, which the read after
    // switching back proves.
    KvDataConfig::saveType = KvDataSaveType::NotSave;
    EXPECT_FALSE(KvData::DeleteKey("kept"));
    SetType(8);
    EXPECT_EQ(KvData::GetString("kept"), "v");
}

// Close drops the connection and not the data: "k" is found again after reopening, while "k2", set
// in between, went nowhere.
TEST_F(KvDataTest, CloseDropsTheSqlStore) {
    ASSERT_TRUE(OpenStore());
    SetType(4);
    KvData::SetString("k", "v");
    KvData::Close();
    EXPECT_FALSE(SqlMgr::Instance()->IsInit());
    EXPECT_EQ(KvData::GetString("k", "d"), "d");
    KvData::SetString("k2", "v");  // dropped, not queued
    ASSERT_TRUE(OpenStore());
    EXPECT_EQ(KvData::GetString("k"), "v");
    EXPECT_FALSE(KvData::HasKey("k2"));
}

}  // namespace
}  // namespace kvtest
