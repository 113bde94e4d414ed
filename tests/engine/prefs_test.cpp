/*
 * Exercises a typed key-value settings store against real files in a temporary directory that
 * belongs to the test. Typically a case writes through one store, saves it or lets it go out of
 * scope, and reads through a second one, so the values checked come from the disk and not from
 * memory. Helpers play the trouble: a zero file size limit acts as a full disk, and files written
 * by hand act as interrupted saves and corrupt data. The later fixture adds a running engine and
 * counts renames to see in which frames pending changes are written.
 */
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <memory>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/startup.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

using test_support::ReadFile;

void WriteAll(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// Writes fail as on a full disk (also for root, whom permissions don't stop) while it lives.
class DiskFull {
  public:
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. Ignoring it
    // first turns such a write into an ordinary error that the store can report. Both settings
    // hold for the whole process, so keep this object's life short.
    DiskFull() {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = saved_;
        // Zero is the soft limit alone; the hard limit stays, so the destructor may raise the soft
        // one again without privileges.
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    // The limit goes back before the handler, otherwise a write between the two could still kill
    // the process.
    ~DiskFull() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

  private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

class PrefsTest : public ::testing::Test {
  protected:
    void SetUp() override { file = dir / "prefs.json"; }

    test_support::TempDir dir{"prefs-test"};
    fs::path file;
};

TEST_F(PrefsTest, ValuesSurviveAReopenWithTheirTypes) {
    {
        Prefs p;
        ASSERT_TRUE(p.Open(file));
        p.SetInt("level", 17);
        p.SetInt("min", std::numeric_limits<int>::min());
        p.SetFloat("volume", 0.1f);
        p.SetString("name", "pl\u00e4yer \"one\"\n");
        p.SetString("empty", "");
        ASSERT_TRUE(p.Save());
        EXPECT_FALSE(p.dirty());
    }
    Prefs q;
    ASSERT_TRUE(q.Open(file));
    EXPECT_EQ(q.GetInt("level"), 17);
    EXPECT_EQ(q.GetInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(q.GetFloat("volume"), 0.1f);  // exactly the float written
    EXPECT_EQ(q.GetString("name"), "pl\u00e4yer \"one\"\n");
    EXPECT_TRUE(q.HasKey("empty"));
    // Another type than stored reads as the default.
    EXPECT_EQ(q.GetString("level", "d"), "d");
    EXPECT_EQ(q.GetInt("volume", -1), -1);
    EXPECT_EQ(q.GetFloat("level", 2.5f), 2.5f);
    EXPECT_EQ(q.GetInt("missing", 9), 9);
}

TEST_F(PrefsTest, SettingAnotherTypeReplacesTheValue) {
    Prefs p;
    // No file is opened, so this store lives in memory. A key has one value whatever its type:
    // after SetString the int 1 is gone and GetInt falls back to -1.
    p.SetInt("k", 1);
    p.SetString("k", "s");
    EXPECT_EQ(p.GetInt("k", -1), -1);
    EXPECT_EQ(p.GetString("k"), "s");
}

TEST_F(PrefsTest, ChangesAreSavedWhenTheStoreGoesAway) {
    {
        Prefs p;
        // Nothing calls Save in this test: the store writes its pending changes when it is
        // destroyed. A deletion counts as such a change, hence the second round.
        p.Open(file);
        p.SetInt("coins", 5);
    }
    {
        Prefs p;
        p.Open(file);
        EXPECT_EQ(p.GetInt("coins"), 5);
        p.DeleteKey("coins");
        EXPECT_FALSE(p.HasKey("coins"));
        EXPECT_TRUE(p.dirty());
    }
    Prefs p;
    p.Open(file);
    EXPECT_FALSE(p.HasKey("coins"));
}

TEST_F(PrefsTest, DeleteAllEmptiesTheFileToo) {
    {
        Prefs p;
        p.Open(file);
        p.SetInt("a", 1);
        p.SetString("b", "x");
        p.Save();
        p.DeleteAll();
        EXPECT_FALSE(p.HasKey("a"));
        EXPECT_TRUE(p.Save());
    }
    Prefs p;
    p.Open(file);
    EXPECT_FALSE(p.HasKey("a"));
    EXPECT_FALSE(p.HasKey("b"));
}

TEST_F(PrefsTest, InMemoryStoreWritesNothing) {
    {
        Prefs p;
        p.SetInt("a", 1);
        EXPECT_TRUE(p.Save());
    }
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(PrefsTest, OpeningAnotherFileSavesTheFirst) {
    Prefs p;
    p.Open(file);
    p.SetInt("a", 1);
    // p stays alive while q reads the first file, so it is this Open that must have saved, not the
    // destructor. The keys of the first file don't carry over.
    p.Open(dir / "other.json");
    EXPECT_FALSE(p.HasKey("a"));
    Prefs q;
    q.Open(file);
    EXPECT_EQ(q.GetInt("a"), 1);
}

TEST_F(PrefsTest, NonFiniteFloatIsRefused) {
    LogCapture log;
    Prefs p;
    p.SetFloat("f", 1.0f);
    // A refused value leaves the key as it was: f keeps 1.0 and g isn't created.
    p.SetFloat("f", std::numeric_limits<float>::infinity());
    p.SetFloat("g", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(p.GetFloat("f"), 1.0f);
    EXPECT_FALSE(p.HasKey("g"));
    EXPECT_TRUE(log.Contains(LogType::Warning, "finite"));
}

TEST_F(PrefsTest, LeftoverPartialTempFileDoesNotHurtTheStore) {
    {
        Prefs p;
        p.Open(file);
        p.SetInt("level", 3);
    }
    const std::string before = ReadFile(file);
    // A kill in the middle of a later save leaves only the temporary file half written.
    fs::path temp = file;
    temp += ".tmp";
    // Half of the valid content can't be parsed, so reading it by mistake would show at once. Open
    // must ignore it and leave the real file as it is.
    WriteAll(temp, before.substr(0, before.size() / 2));

    Prefs p;
    EXPECT_TRUE(p.Open(file));
    EXPECT_EQ(p.GetInt("level"), 3);
    EXPECT_EQ(ReadFile(file), before);
    p.SetInt("level", 4);
    ASSERT_TRUE(p.Save());
    EXPECT_FALSE(fs::exists(temp));
    Prefs q;
    q.Open(file);
    EXPECT_EQ(q.GetInt("level"), 4);
}

TEST_F(PrefsTest, FailedSaveKeepsTheOldFileAndStaysDirty) {
    {
        Prefs p;
        p.Open(file);
        p.SetInt("level", 3);
    }
    const std::string before = ReadFile(file);
    auto full = std::make_unique<DiskFull>();  // the temporary file can't be written

    LogCapture log;
    Prefs p;
    p.Open(file);
    p.SetInt("level", 4);
    EXPECT_FALSE(p.Save());
    EXPECT_TRUE(p.dirty());
    EXPECT_TRUE(log.Contains(LogType::Error, "couldn't be saved"));
    EXPECT_EQ(ReadFile(file), before);

    full.reset();
    EXPECT_TRUE(p.Save());
    Prefs q;
    q.Open(file);
    EXPECT_EQ(q.GetInt("level"), 4);
}

TEST_F(PrefsTest, CorruptFileIsMovedAsideAndTheStoreStartsEmpty) {
    // The texts cover broken syntax, a top level that isn't an object, groups and values of the
    // wrong type, and numbers an int can't hold: 1.5, 99999999999 (above 2147483647) and
    // 18446744073709551615, which is past a signed 64-bit integer too. A key in two groups and an
    // unknown group are corrupt as well. One bad entry rejects the whole file.
    const std::string cases[] = {
        "",
        "{",
        R"({"ints": {"a": 1)",
        "\xff\xfe\x00garbage",
        "[1, 2]",
        "42",
        R"({"ints": [1]})",
        R"({"ints": {"a": "x"}})",
        R"({"ints": {"a": 1.5}})",
        R"({"ints": {"a": 99999999999}})",
        R"({"ints": {"a": 18446744073709551615}})",
        R"({"floats": {"a": "x"}})",
        R"({"strings": {"a": 1}})",
        R"({"ints": {"a": 1}, "strings": {"a": "b"}})",
        R"({"others": {}})",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        // An empty directory for each text makes the number of the copy start at 1 again.
        fs::remove_all(dir);
        fs::create_directories(dir);
        WriteAll(file, text);
        LogCapture log;
        Prefs p;
        EXPECT_FALSE(p.Open(file));
        EXPECT_TRUE(log.Contains(LogType::Error, "unreadable"));
        EXPECT_FALSE(p.HasKey("a"));
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(ReadFile(dir / "prefs.json.corrupt-1"), text);
        // The store still works and writes a fresh file.
        p.SetInt("b", 2);
        ASSERT_TRUE(p.Save());
        Prefs q;
        EXPECT_TRUE(q.Open(file));
        EXPECT_EQ(q.GetInt("b"), 2);
    }
}

TEST_F(PrefsTest, EarlierCorruptCopiesAreNotOverwritten) {
    WriteAll(file, "first");
    // The temporary store moves the bad file away and dies at the end of the statement, so the
    // path is free for the second text. Copies take the next number: first -1, then -2.
    Prefs().Open(file);
    WriteAll(file, "second");
    Prefs().Open(file);
    EXPECT_EQ(ReadFile(dir / "prefs.json.corrupt-1"), "first");
    EXPECT_EQ(ReadFile(dir / "prefs.json.corrupt-2"), "second");
}

TEST_F(PrefsTest, StoredSettingsUseTheEnginesStore) {
    Engine engine;
    engine.prefs().Open(file);
    StoredSettings::SetInt("a", 1);
    StoredSettings::SetFloat("b", 2.5f);
    StoredSettings::SetString("c", "x");
    EXPECT_EQ(engine.prefs().GetInt("a"), 1);
    EXPECT_EQ(StoredSettings::GetFloat("b"), 2.5f);
    EXPECT_EQ(StoredSettings::GetString("c"), "x");
    EXPECT_TRUE(StoredSettings::HasKey("a"));
    StoredSettings::DeleteKey("a");
    EXPECT_FALSE(StoredSettings::HasKey("a"));
    EXPECT_TRUE(StoredSettings::Save());
    Prefs q;
    q.Open(file);
    EXPECT_EQ(q.GetString("c"), "x");
    StoredSettings::DeleteAll();
    EXPECT_FALSE(StoredSettings::HasKey("c"));
}

// Counts the times a file is put in place (each save renames a new file over it).
class ReplaceCounter {
  public:
    ReplaceCounter(const fs::path& file) : name_(file.filename().string()) {
        // The directory is watched because a rename puts a new file under the name, and a watch on
        // the old file wouldn't follow it. Create the counter before the writes it should see.
        // Non-blocking reads let Take stop once the queue is empty.
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ::inotify_add_watch(fd_, file.parent_path().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~ReplaceCounter() { ::close(fd_); }
    // Replacements since the last call.
    int Take() {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) return count;
            // One read can return several events of varying length: a header followed by len bytes
            // of name, padding included.
            for (char* p = buffer; p < buffer + n;) {
                auto* e = reinterpret_cast<inotify_event*>(p);
                if ((e->mask & IN_MOVED_TO) && e->len > 0 && name_ == e->name) ++count;
                p += sizeof(inotify_event) + e->len;
            }
        }
    }

  private:
    std::string name_;
    int fd_ = -1;
};

// Sets a stored setting from its Update, as game code does during a frame.
class Setter : public Component {
  public:
    std::function<void()> onUpdate;
    void Update() override {
        if (onUpdate) onUpdate();
    }
};

class PrefsSavingTest : public PrefsTest {
  protected:
    void SetUp() override {
        PrefsTest::SetUp();
        engine.prefs().Open(file);
        setter = SceneObject::Create("setter")->AddComponent<Setter>();
    }
    // As a member of the derived fixture the engine is destroyed before the directory in the base,
    // so a last save still finds its folder.
    Engine engine;
    Setter* setter = nullptr;
    static constexpr float kFrame = 1.0f / 60;
};

TEST_F(PrefsSavingTest, ChangesInAFrameReachTheDiskInOneWriteAtItsEnd) {
    ReplaceCounter writes(file);
    int frame = 0;
    setter->onUpdate = [&] {
        for (int i = 0; i < 100; ++i)
            StoredSettings::SetInt("Coins", frame * 100 + i);
        StoredSettings::SetString("Name", "player " + std::to_string(frame));
    };
    frame = 1;
    engine.Step(kFrame);
    EXPECT_EQ(writes.Take(), 1);
    Prefs reread;
    reread.Open(file);
    // The last of the 100 values in frame 1 is 1 * 100 + 99 = 199. The engine is still alive, so
    // the write came from the frame and not from shutdown.
    EXPECT_EQ(reread.GetInt("Coins"), 199);
    EXPECT_EQ(reread.GetString("Name"), "player 1");

    // A frame that changes nothing writes nothing.
    setter->onUpdate = nullptr;
    for (int i = 0; i < 120; ++i)
        engine.Step(kFrame);
    EXPECT_EQ(writes.Take(), 0);
}

TEST_F(PrefsSavingTest, ChangesEveryFrameAreWrittenAboutOnceASecond) {
    ReplaceCounter writes(file);
    int frame = 0;
    setter->onUpdate = [&] { StoredSettings::SetInt("Frame", ++frame); };
    for (int i = 0; i < 180; ++i)  // three seconds
        engine.Step(kFrame);
    const int count = writes.Take();
    // The first change is written at once, then about one write a second follows: 3 in 180 frames,
    // or 4 if one more second's boundary falls inside them.
    EXPECT_GE(count, 3);
    EXPECT_LE(count, 4);
    // The last change is on the disk within a second of real time.
    setter->onUpdate = nullptr;
    // 60 frames make the second; one more covers rounding in the summed steps.
    for (int i = 0; i < 61; ++i)
        engine.Step(kFrame);
    Prefs reread;
    reread.Open(file);
    EXPECT_EQ(reread.GetInt("Frame"), 180);
}

TEST_F(PrefsSavingTest, APauseWritesAtOnce) {
    engine.Step(kFrame);
    StoredSettings::SetInt("level", 1);
    engine.Step(kFrame);  // written: the first change
    ReplaceCounter writes(file);
    StoredSettings::SetInt("level", 2);
    engine.Step(kFrame);  // within the second: held back
    EXPECT_EQ(writes.Take(), 0);
    // No frame runs after this call: the pause itself must write the held change.
    engine.SetApplicationPaused(true);
    EXPECT_EQ(writes.Take(), 1);
    Prefs reread;
    reread.Open(file);
    EXPECT_EQ(reread.GetInt("level"), 2);
}

TEST_F(PrefsTest, StaleTemporariesOfOurNamesGoAtStartUp) {
    WriteAll(dir / "prefs.json.tmp-0123456789ab", "{");
    fs::create_directories(dir / "korvane");
    WriteAll(dir / "korvane" / "korvane.data.tmp-pending", "x");
    fs::create_directories(dir / ".saves.unzip-00aa11bb22cc" / "a");
    WriteAll(dir / ".saves.unzip-00aa11bb22cc" / "a" / "b.txt", "b");
    // Names that only look close are someone else's.
    WriteAll(dir / "notes.tmp", "keep");
    WriteAll(dir / "notes.tmp-", "keep");
    WriteAll(dir / "notes.tmp-ABC", "keep");
    WriteAll(dir / ".tmp-0123456789ab", "keep");

    Engine engine;
    // Has to come before StartPlatform, which looks for leftovers under this path, in subfolders
    // too.
    Application::set_persistentDataPath(dir.string());
    StartPlatform();
    StopPlatform();
    EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp-0123456789ab"));
    EXPECT_FALSE(fs::exists(dir / "korvane" / "korvane.data.tmp-pending"));
    EXPECT_FALSE(fs::exists(dir / ".saves.unzip-00aa11bb22cc"));
    for (const char* kept : {"notes.tmp", "notes.tmp-", "notes.tmp-ABC", ".tmp-0123456789ab"})
        EXPECT_EQ(ReadFile(dir / kept), "keep") << kept;
}

}  // namespace
}  // namespace engine
