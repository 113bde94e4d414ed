/*
 * Checks that a key-value store keeps its cached values and its SQLite table in step, through two
 * backends: SqlMgr, which queues work for a Java helper, and SqlData, which answers at once. A
 * typical case opens the store, writes through the manager, calls Flush so that queued statements
 * run, then compares the rows in the database with what the getters return. The helper is
 * simulated, and its script (silent, threaded or canned answers) has to be set before the calls it
 * should affect. SqlIndexTest runs the same cases against both backends. The closing tests cover
 * how many calls the simulated helpers remember.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

#include "net/SQLiteAndroid.h"
#include "net/SqlData.h"
#include "platform/engine/routine.h"
#include "platform/fs/atomic_file.h"
#include "platform/java/bridge.h"
#include "platform/java/sim_classes.h"
#include "platform/java/sqlite_bridge.h"
#include "tests/net/kv_store_fixture.h"
#include "tests/support/case_names.h"

namespace kvtest {
namespace {

using Call = java::SimSQLiteHelper::Call;
using K_SDK::KvData;
using K_SDK::SqlData;
using K_SDK::SQLiteAndroid;
using K_SDK::SqlMgr;

// With this script the helper accepts a query but does not run its callback, which is how the
// tests hold an Init in its waiting state.
java::SimSQLiteHelper::Script Silent() {
    java::SimSQLiteHelper::Script script;
    script.silent = true;
    return script;
}

// Answers come from a thread other than the caller's, so a test using this script must step the
// engine until they arrive.
java::SimSQLiteHelper::Script Threaded() {
    java::SimSQLiteHelper::Script script;
    script.answerFromThread = true;
    return script;
}

// Adds access to the manager on top of the store fixture, which supplies the helper, the log, the
// engine and the temporary root directory.
class SqlTest : public KvStoreTest {
  protected:
    // Asks for the instance on each use, so a test that closes and reopens the store does not hold
    // on to an earlier pointer.
    std::shared_ptr<SqlMgr> mgr() { return SqlMgr::Instance(); }
    int CountOf(const std::string& method) const {
        int n = 0;
        for (const Call& c : helper->Calls())
            n += c.method == method;
        return n;
    }
};

// ---- The simulated Java helper keeps the helper's contract ----

TEST_F(SqlTest, SimulatedHelperServesTheContract) {
    // The tests below trust the simulated helper, so its behaviour is pinned first: quoting, bound
    // arguments, single-statement execution, result format and the call record.
    const std::string path = (root / "sim.db").string();
    java::SimSQLiteHelper& h = *helper;
    h.openDB(path);
    ASSERT_TRUE(h.isOpen());
    h.execSQL(
        "CREATE TABLE data (key TEXT, valueType INTEGER, valueInt INTEGER, "
        "valueString TEXT, valueFloat REAL, valueLong TEXT)");
    // The quote in k'1 would end a SQL literal early if the text were pasted in unescaped. The
    // insert and the update must both reach the same row, which therefore ends with "second".
    h.insertWithSQLString("data", "first", "k'1");
    h.updateWithSQLString("data", "second", "k'1");
    h.execSQL("INSERT INTO data (key, valueType, valueInt) VALUES (?, ?, ?)", {"n", "2", "7"});
    // Only the first statement of a text runs, as on the platform.
    h.execSQL("DELETE FROM data WHERE key = 'n'; DROP TABLE data");

    std::string rows;
    // Of the two rows written, 'n' is gone through the DELETE, while the table survives because
    // the DROP after the semicolon is not run. Values come back as JSON strings, even the integer
    // valueType, and a NULL column as a bare null.
    h.query("SELECT key, valueType, valueString, valueInt FROM data",
            [&](const std::string& r) { rows = r; });
    EXPECT_EQ(rows, R"([{"key":"k'1","valueType":"1","valueString":"second","valueInt":null}])");
    std::vector<bool> found;
    h.exists("SELECT 1 FROM data WHERE key = ?", {"k'1"}, [&](bool f) { found.push_back(f); });
    h.exists("SELECT 1 FROM data WHERE key = 'none'", [&](bool f) { found.push_back(f); });
    EXPECT_EQ(found, (std::vector<bool>{true, false}));

    // Scripted answers, and silence.
    h.SetScript({.queryAnswer = "[]", .existsAnswer = false});
    // The table still holds a row here, so "[]" and false can only come from the script.
    h.query("SELECT * FROM data", [&](const std::string& r) { rows = r; });
    h.exists("SELECT 1 FROM data", [&](bool f) { found.push_back(f); });
    EXPECT_EQ(rows, "[]");
    EXPECT_EQ(found.back(), false);
    // The new script replaces the canned answers. Both calls below must return without running
    // their callbacks, leaving the counter at 0.
    h.SetScript(Silent());
    int answers = 0;
    h.query("SELECT * FROM data", [&](const std::string&) { ++answers; });
    h.exists("SELECT 1", [&](bool) { ++answers; });
    EXPECT_EQ(answers, 0);

    h.closeDB();
    EXPECT_FALSE(h.isOpen());
    // Indexes follow the order of the calls above: 0 openDB, 1 CREATE, 2 insert, 3 update, 4 the
    // INSERT with arguments. Bound arguments are recorded after the statement text, and isOpen()
    // leaves no entry.
    const std::vector<Call> calls = h.Calls();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], (Call{"openDB", {path}}));
    EXPECT_EQ(calls[2], (Call{"insertWithSQLString", {"data", "first", "k'1"}}));
    EXPECT_EQ(calls[4], (Call{"execSQL",
                              {"INSERT INTO data (key, valueType, valueInt) VALUES "
                               "(?, ?, ?)",
                               "n", "2", "7"}}));
    EXPECT_EQ(calls.back(), (Call{"closeDB", {}}));
}

// ---- SqlMgr over the Java-driven backend ----

TEST_F(SqlTest, BeforeInitReadsDefaultsAndDropsWrites) {
    // The store is not open yet, so this write is discarded, not held back. The read gives the
    // caller's default 9, not 3, and the key is still absent once the store opens.
    mgr()->SetInt("k", 3);
    EXPECT_EQ(mgr()->GetInt("k", 9), 9);
    EXPECT_FALSE(mgr()->HasKey("k"));
    ASSERT_TRUE(OpenStore());
    EXPECT_FALSE(mgr()->HasKey("k"));
    mgr()->SetString("", "v");  // an empty key is ignored
    EXPECT_FALSE(mgr()->HasKey(""));
}

TEST_F(SqlTest, AWriteIsReadFromTheCacheBeforeTheDatabaseHasIt) {
    ASSERT_TRUE(OpenStore());
    // The setter updates the cache at once and only queues the statement, so the getter sees "v"
    // while the table has no row until Flush.
    mgr()->SetString("k", "v");
    EXPECT_EQ(mgr()->GetString("k"), "v");
    EXPECT_TRUE(RowsOf("k").empty());  // still queued
    Flush();
    ASSERT_EQ(RowsOf("k").size(), 1u);
}

// Two writes of a new key before anything reached the database, with the helper answering on
// its own threads: the database ends with one row holding the second value.
TEST_F(SqlTest, TwoWritesOfANewKeyKeepTheLastValue) {
    helper->SetScript(Threaded());
    ASSERT_TRUE(OpenStore());
    // The second write comes while the first is still queued, so the database cannot yet tell that
    // the key exists. Treating both as inserts would leave two rows.
    mgr()->SetInt("fresh", 1);
    mgr()->SetInt("fresh", 2);
    // Set, delete and set again must run in this order: a delete that ran last would leave no row,
    // and one row with "b" is expected.
    mgr()->SetString("again", "a");
    mgr()->DeleteValue("again");
    mgr()->SetString("again", "b");
    Flush();
    auto rows = RowsOf("fresh");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["valueInt"], "2");
    rows = RowsOf("again");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["valueString"], "b");
}

TEST_F(SqlTest, ChangingAKeysKindRewritesTheWholeRow) {
    ASSERT_TRUE(OpenStore());
    mgr()->SetString("k", "text");
    Flush();
    mgr()->SetInt("k", 5);
    Flush();
    auto rows = RowsOf("k");
    ASSERT_EQ(rows.size(), 1u);
    // Comparing the whole row shows that the old "text" is cleared and not merely hidden by the
    // new valueType. A leftover value in another column would fail here.
    EXPECT_EQ(rows[0], (Row{{"key", "k"},
                            {"valueType", "2"},
                            {"valueInt", "5"},
                            {"valueString", "<null>"},
                            {"valueFloat", "<null>"},
                            {"valueLong", "<null>"}}));
    // Two more changes of kind are queued before one Flush. The float is only an intermediate
    // state, so valueFloat must be null again at the end.
    mgr()->SetFloat("k", 1.5f);
    mgr()->SetLong("k", std::numeric_limits<std::int64_t>::max());
    Flush();
    rows = RowsOf("k");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["valueType"], "3");
    // The largest 64-bit value has 19 digits, more than a double can hold exactly, so this also
    // proves that a long is not passed through floating point.
    EXPECT_EQ(rows[0]["valueLong"], "9223372036854775807");
    EXPECT_EQ(rows[0]["valueInt"], "<null>");
    EXPECT_EQ(rows[0]["valueFloat"], "<null>");
}

TEST_F(SqlTest, TypedReadsOfTheCache) {
    ASSERT_TRUE(OpenStore());
    mgr()->SetString("word", "abc");
    mgr()->SetString("num", "12");
    // 2^40 is 1099511627776, far above the 32-bit maximum of 2147483647. GetInt must then return
    // the caller's default, not a truncated number.
    mgr()->SetLong("huge", 1LL << 40);
    mgr()->SetFloat("f", 2.6f);
    mgr()->SetInt("i", 7);
    EXPECT_EQ(mgr()->GetInt("word", 4), 4);  // no number: the default
    EXPECT_EQ(mgr()->GetFloat("word", 0.5f), 0.5f);
    EXPECT_EQ(mgr()->GetInt("num"), 12);
    EXPECT_EQ(mgr()->GetInt("huge", -1), -1);  // out of range: the default
    EXPECT_EQ(mgr()->GetLong("huge"), 1LL << 40);
    // A float read as an int is rounded to the nearest value: 2.6 gives 3, where truncation would
    // give 2. As text it stays "2.6", without the extra digits of its binary form.
    EXPECT_EQ(mgr()->GetInt("f"), 3);
    EXPECT_EQ(mgr()->GetString("f"), "2.6");
    EXPECT_EQ(mgr()->GetFloat("i"), 7.0f);
    EXPECT_EQ(mgr()->GetString("i"), "7");
}

// What was written reads back the same after the store is closed and opened again, including
// kinds changed on the way, keys with quotes and text made to look like SQL; rows of unknown
// kinds are skipped.
TEST_F(SqlTest, CacheMatchesAReopenedDatabase) {
    ASSERT_TRUE(OpenStore());
    // Each text serves as a key and as part of a value, so both positions in a statement must be
    // bound or escaped. A text that took effect as SQL would change the row count or lose the
    // table.
    const std::vector<std::string> hostile = {"it's",        "x'); DROP TABLE data; --",
                                              "' OR '1'='1", "\"; DELETE FROM data; \"",
                                              "a?b",         "nul\0in"};
    for (const std::string& text : hostile)
        mgr()->SetString(text, text + "|" + text);
    mgr()->SetInt("int", -5);
    mgr()->SetLong("long", -(1LL << 50));
    mgr()->SetFloat("float", 0.1f);
    mgr()->SetString("changed", "first");
    mgr()->SetFloat("changed", 3.25f);
    mgr()->SetInt("gone", 1);
    mgr()->DeleteValue("gone");
    Flush();
    // Goes straight into the file behind the store's back, with a valueType the setters do not
    // produce. The cache does not know this row, and loading must pass over it.
    Exec(DbPath(), "INSERT INTO data (key, valueType, valueString) VALUES ('odd', 9, 'x')");
    // The five extra rows are int, long, float, changed and odd. "gone" was deleted, and "changed"
    // counts once despite its two writes.
    EXPECT_EQ(ReadRows(DbPath()).size(), hostile.size() + 5);

    // Closing and reopening forces the cache to be rebuilt from the table. Without it the getters
    // below would only repeat what the setters had stored in memory.
    KvData::Close();
    ASSERT_TRUE(OpenStore());
    for (const std::string& text : hostile) {
        EXPECT_TRUE(mgr()->HasKey(text)) << text;
        EXPECT_EQ(mgr()->GetString(text), text + "|" + text);
        ASSERT_EQ(RowsOf(text).size(), 1u) << text;
    }
    EXPECT_EQ(mgr()->GetInt("int"), -5);
    EXPECT_EQ(mgr()->GetLong("long"), -(1LL << 50));
    // An exact comparison is intended: 0.1f has no exact binary form, yet it must survive the trip
    // through the REAL column bit for bit.
    EXPECT_EQ(mgr()->GetFloat("float"), 0.1f);
    EXPECT_EQ(mgr()->GetFloat("changed"), 3.25f);
    EXPECT_EQ(RowsOf("changed").at(0)["valueFloat"], "3.25");
    EXPECT_FALSE(mgr()->HasKey("gone"));
    EXPECT_FALSE(mgr()->HasKey("odd"));
}

// A second Init while the first is open: the database stays open, writes after it land, and
// there is still one drain.
TEST_F(SqlTest, SecondInitKeepsTheDatabaseOpenAndOneDrain) {
    ASSERT_TRUE(OpenStore());
    // Left unflushed on purpose: the second opening must carry this queued write into the file
    // instead of losing it with the first session.
    mgr()->SetString("before", "1");
    ASSERT_TRUE(OpenStore());
    mgr()->SetString("after", "2");
    Flush();
    EXPECT_TRUE(helper->isOpen());
    EXPECT_EQ(RowsOf("before").size(), 1u);
    EXPECT_EQ(RowsOf("after").size(), 1u);
    EXPECT_EQ(mgr()->GetString("before"), "1");
    // Opening twice must not leave two drain tasks behind, since both would then be working on the
    // same queue.
    EXPECT_EQ(engine::FindObjectsOfType<SQLiteAndroid::DrainTask>().size(), 1u);
    const auto calls = helper->Calls();
    std::vector<std::string> openClose;
    for (const Call& c : calls)
        if (c.method == "openDB" || c.method == "closeDB") openClose.push_back(c.method);
    // The first connection is closed before the second is opened. A close arriving after the
    // second openDB would leave the store writing to a closed database.
    EXPECT_EQ(openClose, (std::vector<std::string>{"openDB", "closeDB", "openDB"}));
}

// A second Init while the first still waits for its rows supersedes it.
TEST_F(SqlTest, SecondInitSupersedesAPendingOne) {
    helper->SetScript(Silent());
    // The silent helper gives no rows, so this Init is still waiting when the second one starts.
    const engine::RoutineHandle first = KvData::Open();
    Flush(3);
    EXPECT_TRUE(first.running());
    // Answers are switched back on before the second attempt, which can then finish while the
    // first handle must stop running.
    helper->SetScript({});
    ASSERT_TRUE(OpenStore());
    Flush();
    EXPECT_FALSE(first.running());
    EXPECT_TRUE(mgr()->IsInit());
}

// No helper (or one that never answers) ends Init after the time-out, in game time.
TEST_F(SqlTest, MissingHelperEndsInitAfterTheTimeOut) {
    // The first pass has no helper at all, the second has one that stays silent. Both must end the
    // same way, with an error logged and no data object.
    for (bool silent : {false, true}) {
        SCOPED_TRACE(silent);
        if (silent) {
            helper = std::make_shared<java::SimSQLiteHelper>();
            helper->SetScript(Silent());
        } else {
            helper.reset();
        }
        // The error from the first pass would otherwise still be in the log and fail the check
        // that nothing is reported before the time-out.
        log.Clear();
        mgr()->settings.initTimeoutSeconds = 2.0f;
        const engine::RoutineHandle init = KvData::Open();
        // 95 steps of 0.02 s make 1.9 s, just short of the 2 s limit. The next loop adds at most
        // 0.2 s, so Init must end by about 2.1 s. Time advances only by these steps, so the test
        // does not really wait.
        for (int i = 0; i < 95; ++i)
            engine.Step(0.02f);  // 1.9 s
        EXPECT_TRUE(init.running());
        EXPECT_FALSE(log.Contains(engine::LogType::Error, "SqlMgr.Init"));
        for (int i = 0; i < 10 && init.running(); ++i)
            engine.Step(0.02f);
        EXPECT_FALSE(init.running());
        EXPECT_TRUE(log.Contains(engine::LogType::Error, "SqlMgr.Init"));
        EXPECT_FALSE(mgr()->IsInit());
        EXPECT_EQ(mgr()->playerData, nullptr);
    }
}

// Answers given on the helper's own threads reach the callers on the main thread.
TEST_F(SqlTest, AnswersFromAnotherThreadArriveOnTheMainThread) {
    helper->SetScript(Threaded());
    ASSERT_TRUE(OpenStore());
    mgr()->SetString("k", "v");
    const std::thread::id mainThread = std::this_thread::get_id();
    // Atomic because a callback delivered on the wrong thread would change it from there. Each
    // such callback adds 1, so 0 means that both ran on the main thread.
    std::atomic<int> offMain{0};
    std::string rows;
    int existsAnswers = 0;
    bool found = false;
    // The write of "k" has not been flushed when this is called. Finding "v" in the answer
    // therefore also shows that the query does not overtake the earlier write.
    SQLiteAndroid::Query("SELECT valueString FROM data WHERE key = ?",
                         [&](const std::string& r) {
                             offMain += std::this_thread::get_id() != mainThread;
                             rows = r;
                         },
                         {"k"});
    SQLiteAndroid::ExistsData("SELECT 1 FROM data WHERE key = ?",
                              [&](bool f) {
                                  offMain += std::this_thread::get_id() != mainThread;
                                  found = f;
                                  ++existsAnswers;
                              },
                              {"k"});
    // Neither answer has to be there when the calls return. Stepping goes on until both have
    // arrived, which also keeps the captured locals alive for the callbacks.
    EXPECT_TRUE(StepUntil([&] { return existsAnswers == 1 && !rows.empty(); }));
    EXPECT_EQ(offMain, 0);
    EXPECT_EQ(rows, R"([{"valueString":"v"}])");
    EXPECT_TRUE(found);
}

TEST_F(SqlTest, OldDatabaseFileIsCopiedOnlyWhenTheNewOneIsMissing) {
    const fs::path old = root / "korvane" / "korvane.db";
    // SQLite creates a missing file but not a missing directory, so the folder has to exist before
    // Exec opens the old database.
    fs::create_directories(old.parent_path());
    Exec(old,
         "CREATE TABLE data (key TEXT, valueType INTEGER, valueInt INTEGER, valueString TEXT, "
         "valueFloat REAL, valueLong TEXT);"
         "INSERT INTO data (key, valueType, valueFloat) VALUES ('kept', 4, 1.25)");
    // Only the old file exists at this point, so the value 1.25 can only have come from the copy.
    ASSERT_TRUE(OpenStore());
    EXPECT_EQ(mgr()->GetFloat("kept"), 1.25f);
    EXPECT_TRUE(fs::exists(DbPath()));
    EXPECT_FALSE(fs::exists(DbPath().string() + ".tmp"));
    // A finished copy must leave no half-written or temporary file beside the database, whatever
    // name it was given.
    for (const auto& entry : fs::directory_iterator(DbPath().parent_path()))
        EXPECT_FALSE(platform_fs::IsTemporaryName(entry.path().filename().string()))
            << entry.path();

    // Both present: the old file is ignored.
    Exec(old, "UPDATE data SET valueFloat = 9 WHERE key = 'kept'");
    // The old file now says 9 while the new one still says 1.25. Reading 1.25 after reopening
    // shows that the copy is not repeated over existing data.
    KvData::Close();
    ASSERT_TRUE(OpenStore());
    EXPECT_EQ(mgr()->GetFloat("kept"), 1.25f);
}

// ---- The direct backend ----

TEST_F(SqlTest, DirectBackendRoundTripsAndBindsEverything) {
    {
        // The inner scope destroys this object before a second one opens the same file, so the
        // later reads depend on what was stored and not on this cache.
        SqlData db;
        ASSERT_TRUE(db.isOpen());
        bool loaded = false;
        // No engine step follows, so the callback must run inside LoadData itself, unlike with the
        // queued backend.
        db.LoadData([&] { loaded = true; });
        EXPECT_TRUE(loaded);
        EXPECT_TRUE(db.ExistTable("data"));
        db.SetValue_String("x'); DROP TABLE data; --", "' OR '1'='1");
        db.SetValue_String("k", "text");
        db.SetValue_Int("k", 8);  // kind change
        db.SetValue_Float("f", 0.3f);
        db.SetValue_Float("f", 0.7f);
        db.SetValue_Long("l", 1LL << 45);
        db.SetValue_Int("gone", 1);
        db.DeleteValue("gone");
        EXPECT_TRUE(db.SQL_Select("k"));
        EXPECT_FALSE(db.SQL_Select("gone"));
        // A failed statement is reported by the return value and a warning, not by an exception,
        // and the rows already written stay readable.
        EXPECT_FALSE(db.ExecuteNonQuery("NOT SQL"));
        EXPECT_TRUE(log.Contains(engine::LogType::Warning, "SqlData ExecuteNonQuery"));
    }
    EXPECT_EQ(RowsOf("k").at(0)["valueString"], "<null>");
    SqlData again;
    // An empty callback is accepted here. The load still fills the cache that the getters read.
    again.LoadData({});
    EXPECT_EQ(again.GetValue_String("x'); DROP TABLE data; --"), "' OR '1'='1");
    EXPECT_EQ(again.GetValue_Int("k"), 8);
    EXPECT_EQ(again.GetValue_Float("f"), 0.7f);
    EXPECT_EQ(again.GetValue_Long("l"), 1LL << 45);
    EXPECT_FALSE(again.ContainsKey("gone"));
    // The four rows are the key made of SQL text, k, f and l. Repeated writes to k and f did not
    // add rows, and "gone" was removed.
    EXPECT_EQ(ReadRows(DbPath()).size(), 4u);
}

TEST_F(SqlTest, TableDefinitionMismatchCreatesNothing) {
    SqlData db;
    // Makes the list of column types one shorter than the list of names. This has to happen before
    // LoadData, which compares the two before it creates the table.
    db.COL_TYPES.pop_back();
    db.LoadData({});
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "col Count != col Type Count."));
    EXPECT_FALSE(db.ExistTable("data"));
}

// ---- The key index and what a crash keeps ----

// The indexes of table "data" as "name(column, ...)".
std::vector<std::string> KeyIndexes(const fs::path& path) {
    // Opens a read-only connection of its own, so it sees what is in the file and cannot create
    // the index it looks for. A failed open gives an empty list.
    std::vector<std::string> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT il.name, ii.name FROM pragma_index_list('data') AS il, "
                           "pragma_index_info(il.name) AS ii ORDER BY il.name, ii.seqno",
                           -1, &stmt, nullptr);
        // There is one entry per indexed column, ordered by position within its index. If
        // preparing failed, stmt is null: the loop is skipped and finalizing null does nothing.
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
            out.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) +
                          "(" + reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)) + ")");
        sqlite3_finalize(stmt);
    }
    // Runs even when the open failed, because SQLite can hand back a handle that still has to be
    // released.
    sqlite3_close_v2(db);
    return out;
}

enum class Backend { Android, Direct };

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Backend.
// Without it a parameter would be printed as raw bytes.
void PrintTo(Backend b, std::ostream* os) {
    *os << (b == Backend::Android ? "Android" : "Direct");
}

// Runs each case once per backend. Both are read through the SQLiteBase interface, so the test
// bodies need no branches.
class SqlIndexTest : public SqlTest, public ::testing::WithParamInterface<Backend> {
  protected:
    // Opens the file through the backend under test; its getters then read the cache.
    const K_SDK::SQLiteBase* Open() {
        // The returned pointer does not own the store: it belongs to the manager here and to the
        // member below otherwise. The Flush lets work queued by the opening reach the file before
        // a test inspects it. A failed open returns null, which the callers assert on.
        if (GetParam() == Backend::Android) {
            if (!OpenStore()) return nullptr;
            Flush();
            return mgr()->playerData.get();
        }
        direct = std::make_unique<SqlData>();
        direct->LoadData({});
        return direct.get();
    }
    // Keeps the direct backend alive while a test uses the pointer from Open(). It stays empty
    // when the Android backend is under test.
    std::unique_ptr<SqlData> direct;
    // A file written before the store indexed its keys: one value of each kind, made the way
    // those builds made them.
    static void WriteUnindexedFile(const fs::path& path) {
        fs::create_directories(path.parent_path());
        // Kinds are numbered 1 string, 2 int, 3 long and 4 float, and each row fills only the
        // column of its kind. The doubled quote is SQL for it's, and the long is 2^40 kept as
        // text.
        Exec(path,
             "CREATE TABLE IF NOT EXISTS data (key TEXT, valueType INTEGER, valueInt "
             "INTEGER, valueString TEXT, valueFloat REAL, valueLong TEXT);"
             "INSERT INTO data (key, valueType, valueString) VALUES ('s', 1, 'it''s');"
             "INSERT INTO data (key, valueType, valueInt) VALUES ('i', 2, -7);"
             "INSERT INTO data (key, valueType, valueLong) VALUES ('l', 3, '1099511627776');"
             "INSERT INTO data (key, valueType, valueFloat) VALUES ('f', 4, 2.5)");
    }
};

TEST_P(SqlIndexTest, AFileFromBeforeTheIndexReadsTheSameAndGainsIt) {
    WriteUnindexedFile(DbPath());
    // The rows are saved before the store touches the file, and the next line makes sure that no
    // index exists yet. Otherwise the later index check would prove nothing.
    const auto before = ReadRows(DbPath());
    ASSERT_TRUE(KeyIndexes(DbPath()).empty());
    const K_SDK::SQLiteBase* store = Open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetValue_String("s"), "it's");
    EXPECT_EQ(store->GetValue_Int("i"), -7);
    EXPECT_EQ(store->GetValue_Long("l"), 1LL << 40);
    EXPECT_EQ(store->GetValue_Float("f"), 2.5f);
    EXPECT_EQ(KeyIndexes(DbPath()), (std::vector<std::string>{"data_key_index(key)"}));
    // The rows themselves are untouched, and a reader that knows nothing of the index (a
    // plain select, as older builds make) still reads them.
    EXPECT_EQ(ReadRows(DbPath()), before);
}

TEST_P(SqlIndexTest, ANewFileIsIndexedOnce) {
    ASSERT_TRUE(Open());
    // Both ways of closing run for either backend. Resetting an empty pointer does nothing, so no
    // branch is needed.
    direct.reset();
    KvData::Close();
    Flush();
    // The second opening meets a file that already has the index. It must neither fail on that nor
    // add another one.
    ASSERT_TRUE(Open());
    EXPECT_EQ(KeyIndexes(DbPath()), (std::vector<std::string>{"data_key_index(key)"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, SqlIndexTest,
                         ::testing::Values(Backend::Android, Backend::Direct),
                         test_support::PrintedName{});

// Writes are in the file once the frame's queue has run: a copy of the file taken then, while
// the store is still open and nothing was closed (what a killed process leaves behind),
// holds them, and the store opens it with every value.
TEST_F(SqlTest, WritesOfAFinishedFrameSurviveACrash) {
    ASSERT_TRUE(OpenStore());
    for (int i = 0; i < 10; ++i)
        mgr()->SetInt("n" + std::to_string(i), i);
    // Changes the kind of one key and removes another in the same frame as the inserts, leaving 9
    // of the 10 rows.
    mgr()->SetString("n7", "seven");
    mgr()->DeleteValue("n8");
    Flush(1);
    const fs::path crashed = root / "crashed";
    fs::create_directories(crashed / "korvane" / "db");
    // SQLite recovers from the journal or write-ahead log only if it lies beside the database
    // under the matching name, so those files are copied along with it when they exist.
    for (const char* suffix : {"", "-journal", "-wal"}) {
        const fs::path from = DbPath().string() + suffix;
        if (fs::exists(from))
            fs::copy_file(from, crashed / "korvane" / "db" / ("data.db" + std::string(suffix)));
    }
    EXPECT_TRUE(helper->isOpen());

    // A fresh helper and a new data path stand in for a restarted process. Both must be set before
    // OpenStore, while the old helper still has the original file open.
    helper = std::make_shared<java::SimSQLiteHelper>();
    engine::Application::set_persistentDataPath(crashed.string());
    ASSERT_TRUE(OpenStore());
    // The default is -1 because n0 really holds 0. A default of 0 would hide a missing key.
    EXPECT_EQ(mgr()->GetInt("n0", -1), 0);
    EXPECT_EQ(mgr()->GetInt("n9", -1), 9);
    EXPECT_EQ(mgr()->GetString("n7"), "seven");
    EXPECT_FALSE(mgr()->HasKey("n8"));
    EXPECT_EQ(ReadRows(crashed / "korvane" / "db" / "data.db").size(), 9u);
}

// ---- The simulated helper's record ----

TEST_F(SqlTest, TheSimulatedHelpersRecordIsBounded) {
    java::SimSQLiteHelper& h = *helper;
    EXPECT_EQ(h.RecordLimit(), java::SimSQLiteHelper::kDefaultRecordLimit);
    h.openDB((root / "record.db").string());
    h.execSQL("CREATE TABLE t (v TEXT)");
    const std::size_t extra = 25;
    // One transaction spares a separate commit for each of the many inserts, and its begin and
    // commit count as calls too.
    h.beginTransaction();
    for (std::size_t i = 0; i < java::SimSQLiteHelper::kDefaultRecordLimit + extra; ++i)
        h.execSQL("INSERT INTO t (v) VALUES (?)", {std::to_string(i)});
    h.commitTransaction();
    auto calls = h.Calls();
    ASSERT_EQ(calls.size(), java::SimSQLiteHelper::kDefaultRecordLimit);
    // The 4 are openDB, CREATE, beginTransaction and commitTransaction. CallCount covers calls
    // already dropped from the record, while Calls() holds only the latest ones.
    EXPECT_EQ(h.CallCount(), java::SimSQLiteHelper::kDefaultRecordLimit + extra + 4);
    EXPECT_EQ(calls.back().method, "commitTransaction");
    // Values start at 0, so the last insert bound limit + 25 - 1. Argument 0 is the statement text
    // and argument 1 is that value.
    EXPECT_EQ(calls[calls.size() - 2].args.at(1),
              std::to_string(java::SimSQLiteHelper::kDefaultRecordLimit + extra - 1));
    // Every statement ran, recorded or not.
    std::string rows;
    h.query("SELECT count(*) AS n FROM t", [&](const std::string& r) { rows = r; });
    EXPECT_EQ(
        rows,
        "[{\"n\":\"" + std::to_string(java::SimSQLiteHelper::kDefaultRecordLimit + extra) + "\"}]");

    // Lowering the limit trims the existing record at once and keeps the newest entries, here
    // commitTransaction and the query above.
    h.SetRecordLimit(2);
    EXPECT_EQ(h.Calls().size(), 2u);
    EXPECT_EQ(h.Calls().back().method, "query");
    // A limit of 0 empties the record, and the closeDB that follows is not kept either. ClearCalls
    // then resets the total as well, which the limit alone does not do.
    h.SetRecordLimit(0);
    h.closeDB();
    EXPECT_EQ(h.Calls().size(), 0u);
    h.ClearCalls();
    EXPECT_EQ(h.CallCount(), 0u);
}

// The game reaches the helper through the Java bridge, whose simulated class keeps its own
// record of the calls; a long run keeps only the latest of them there too.
TEST_F(SqlTest, TheBridgedHelpersRecordIsBoundedToo) {
    // Starts from an empty runtime so that classes served by other tests do not interfere. The
    // helper class is served before Create() asks for it.
    java::Runtime::Get().Reset();
    java::ServeSQLiteHelperThroughBridge();
    auto bridged = java::SQLiteHelperJava::Create();
    ASSERT_TRUE(bridged);
    auto cls =
        java::Runtime::Get().FindAs<java::SimSQLiteClass>(java::SQLiteHelperJava::kClassName);
    ASSERT_TRUE(cls);
    bridged->openDB((root / "bridged.db").string());
    bridged->execSQL("CREATE TABLE t (v TEXT)");
    bridged->beginTransaction();
    // Exceeds the limit of the class record by 10 inserts, and the four calls around them add to
    // that, so the oldest entries must have been dropped.
    const std::size_t count = java::SimClass::kRecordLimit + 10;
    for (std::size_t i = 0; i < count; ++i)
        bridged->execSQL("INSERT INTO t (v) VALUES (?)", {std::to_string(i)});
    bridged->commitTransaction();
    const auto calls = cls->Calls();
    EXPECT_EQ(calls.size(), java::SimClass::kRecordLimit);
    EXPECT_EQ(calls.back().method, "commitTransaction");
    // The helper behind the bridge keeps a second record with its own limit, and this run is long
    // enough to fill that one too.
    EXPECT_EQ(cls->lastHelper()->Calls().size(), java::SimSQLiteHelper::kDefaultRecordLimit);
    bridged->closeDB();
    // The bridged object is released before the runtime is reset, and the reset keeps the served
    // class from reaching later tests.
    bridged.reset();
    java::Runtime::Get().Reset();
}

}  // namespace
}  // namespace kvtest
