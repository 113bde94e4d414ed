// The key-value store's SQLite place against raw SQLite through its C API on the same folder,
// side by side in one run, at 100 and at 10,000 keys. Raw SQLite runs the same table, index
// and row-writing statements, prepared once. A write is timed until it is in the database
// file (the store's queue drained, as at the end of a frame); a read is one key's value; an
// open is loading every row into the cache (raw SQLite: into a map of key to text).
// Prints medians of repeated runs in operations a second and the ratio (ours / raw).
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "net/KvData.h"
#include "net/SqlMgr.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/java/sim_sqlite_helper.h"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;
constexpr int kWrites = 200;
constexpr int kReads = 20000;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Operations a second of count calls of op.
double Rate(int count, const std::function<void(int)>& op) {
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i)
        op(i);
    return count / std::chrono::duration<double>(Clock::now() - start).count();
}

std::string KeyOf(int i) {
    return "key" + std::to_string(i);
}

std::string ValueOf(int i, int round) {
    return "{\"level\":" + std::to_string(i) + ",\"round\":" + std::to_string(round) + "}";
}

// Raw SQLite with the store's table, index and statements, each prepared once.
class Raw {
  public:
    // Without the index, the file is as builds before it left theirs.
    Raw(const fs::path& path, int keys, bool indexed = true) {
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        Exec(
            "CREATE TABLE IF NOT EXISTS data (key TEXT, valueType INTEGER, valueInt INTEGER, "
            "valueString TEXT, valueFloat REAL, valueLong TEXT)");
        if (indexed) Exec("CREATE INDEX IF NOT EXISTS data_key ON data (key)");
        update_ = Prepare(
            "UPDATE data SET valueType = ?, valueString = ?, valueInt = NULL, valueLong = NULL, "
            "valueFloat = NULL WHERE key = ?");
        insert_ = Prepare(
            "INSERT INTO data (key, valueType, valueString) SELECT ?, ?, ? WHERE NOT EXISTS "
            "(SELECT 1 FROM data WHERE key = ?)");
        select_ = Prepare("SELECT valueString FROM data WHERE key = ?");
        all_ = Prepare("SELECT * FROM data");
        Exec("BEGIN");
        for (int i = 0; i < keys; ++i)
            Write(KeyOf(i), ValueOf(i, 0));
        Exec("COMMIT");
    }
    ~Raw() {
        sqlite3_finalize(update_);
        sqlite3_finalize(insert_);
        sqlite3_finalize(select_);
        sqlite3_finalize(all_);
        sqlite3_close_v2(db_);
    }
    void Write(const std::string& key, const std::string& value) {
        Bind(update_, {"1", value, key});
        Step(update_);
        Bind(insert_, {key, "1", value, key});
        Step(insert_);
    }
    // Every row into a map of key to value, as a store loading its cache does.
    std::size_t ReadAll() {
        std::map<std::string, std::string> cache;
        while (sqlite3_step(all_) == SQLITE_ROW) {
            const auto* key = sqlite3_column_text(all_, 0);
            const auto* value = sqlite3_column_text(all_, 3);
            if (key && value)
                cache.try_emplace(reinterpret_cast<const char*>(key),
                                  reinterpret_cast<const char*>(value));
        }
        sqlite3_reset(all_);
        return cache.size();
    }
    std::string Read(const std::string& key) {
        Bind(select_, {key});
        std::string out;
        if (sqlite3_step(select_) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(select_, 0));
        sqlite3_reset(select_);
        return out;
    }

  private:
    void Exec(const char* sql) { sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
        return stmt;
    }
    static void Bind(sqlite3_stmt* stmt, const std::vector<std::string>& args) {
        for (std::size_t i = 0; i < args.size(); ++i)
            sqlite3_bind_text(stmt, static_cast<int>(i + 1), args[i].data(),
                              static_cast<int>(args[i].size()), SQLITE_TRANSIENT);
    }
    static void Step(sqlite3_stmt* stmt) {
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3* db_ = nullptr;
    sqlite3_stmt* update_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* all_ = nullptr;
};

struct Figures {
    std::vector<double> write, read;
};

void Print(const char* what, int keys, const std::vector<double>& ours,
           const std::vector<double>& raw) {
    const double o = Median(ours), r = Median(raw);
    std::printf("%6d keys  %-6s ours %9.0f /s  raw SQLite %9.0f /s  ratio %.2f\n", keys, what, o, r,
                o / r);
}

void Compare(const fs::path& work, int keys) {
    fs::remove_all(work);
    fs::create_directories(work);
    engine::Engine engine;
    engine::Application::set_persistentDataPath(work.string());
    auto helper = std::make_shared<java::SimSQLiteHelper>();
    java::SQLiteHelperJava::SetFactory(
        [helper]() -> std::shared_ptr<java::SQLiteHelperJava> { return helper; });
    // Both files are filled alike, in one transaction, as a store that has been played with;
    // the store's without an index, which the store adds when it opens the file.
    const fs::path ourFile = work / "korvane" / "db" / "data.db";
    fs::create_directories(ourFile.parent_path());
    { Raw fill(ourFile, keys, false); }
    Raw raw(work / "raw.db", keys);

    auto mgr = K_SDK::SqlMgr::Instance();
    Figures ours, theirs;
    std::vector<double> openOurs, openRaw;
    for (int run = 0; run < kRuns; ++run) {
        K_SDK::KvData::Close();
        openOurs.push_back(Rate(1, [&](int) {
            K_SDK::KvData::Open();
            for (int i = 0; i < 1000 && !mgr->IsInit(); ++i)
                engine.Step(0.02f);
        }));
        openRaw.push_back(Rate(1, [&](int) { raw.ReadAll(); }));
    }
    if (!mgr->IsInit() || !mgr->HasKey(KeyOf(keys - 1))) {
        std::fprintf(stderr, "the store did not open\n");
        std::exit(1);
    }

    std::mt19937 rng(5);
    for (int run = 1; run <= kRuns; ++run) {
        std::vector<int> order(kWrites);
        for (int& k : order)
            k = static_cast<int>(rng() % static_cast<unsigned>(keys));
        auto writeOurs = [&] {
            ours.write.push_back(Rate(kWrites, [&](int i) {
                mgr->SetString(KeyOf(order[i]), ValueOf(order[i], run));
                K_SDK::KvData::Flush();
            }));
        };
        auto writeRaw = [&] {
            theirs.write.push_back(
                Rate(kWrites, [&](int i) { raw.Write(KeyOf(order[i]), ValueOf(order[i], run)); }));
        };
        // Turn about, so neither always finds the disk busy with the other's writes.
        if (run % 2) {
            writeOurs();
            writeRaw();
        } else {
            writeRaw();
            writeOurs();
        }
        std::size_t seen = 0;
        ours.read.push_back(
            Rate(kReads, [&](int i) { seen += mgr->GetString(KeyOf(i % keys)).size(); }));
        theirs.read.push_back(
            Rate(kReads, [&](int i) { seen += raw.Read(KeyOf(i % keys)).size(); }));
        if (seen == 0) std::fprintf(stderr, "nothing read\n");
    }
    Print("write", keys, ours.write, theirs.write);
    Print("read", keys, ours.read, theirs.read);
    Print("open", keys, openOurs, openRaw);
    K_SDK::KvData::Close();
    engine.Step(0.02f);
    java::SQLiteHelperJava::SetFactory(nullptr);
}

}  // namespace

int main() {
    char pattern[] = "/tmp/kv_bench.XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const fs::path work = pattern;
    std::printf("medians of %d runs; %d writes, each drained to the file; ratio = ours / raw\n",
                kRuns, kWrites);
    for (int keys : {100, 10000})
        Compare(work / std::to_string(keys), keys);
    fs::remove_all(work);
    return 0;
}
