// A fresh engine with its own persistent data folder, the simulated SQLite helper behind the
// Java seam, and helpers to step frames and read the database file directly.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/KvData.h"
#include "net/SqlMgr.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/java/sim_sqlite_helper.h"
#include "tests/support/engine_fixture.h"

namespace kvtest {

namespace fs = std::filesystem;

// One row of table "data" as text; NULL columns read "<null>".
using Row = std::map<std::string, std::string>;

class KvStoreTest : public test_support::EngineTest {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::path(::testing::TempDir()) / "kv_store" /
               (std::string(info->test_suite_name()) + "." + info->name());
        fs::remove_all(root);
        fs::create_directories(root);
        engine::Application::set_persistentDataPath(root.string());
        K_SDK::KvDataConfig::saveType = K_SDK::KvDataSaveType::Default;
        K_SDK::KvDataConfig::fileSavePath = (root / "kv").string();
        K_SDK::SqlMgr::Instance()->Dispose();
        // Answers from the helper's threads come after an unknown number of fast frames;
        // the time-out is tested on its own.
        K_SDK::SqlMgr::Instance()->settings.initTimeoutSeconds = 1e6f;
        java::SQLiteHelperJava::SetFactory(
            [this]() -> std::shared_ptr<java::SQLiteHelperJava> { return helper; });
    }
    void TearDown() override {
        if (helper) helper->JoinAnswerThreads();
        java::SQLiteHelperJava::SetFactory(nullptr);
        K_SDK::SqlMgr::Instance()->Dispose();
        K_SDK::KvDataConfig::saveType = K_SDK::KvDataSaveType::Default;
        K_SDK::KvDataConfig::fileSavePath.clear();
    }

    // Steps frames until done() holds, at most maxFrames and about 5 s of wall time.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 100000, float dt = 0.02f) {
        const auto budget = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (int i = 0; i < maxFrames && std::chrono::steady_clock::now() < budget; ++i) {
            if (done()) return true;
            engine.Step(dt);
        }
        return done();
    }
    // Opens the SQLite store and waits for its table.
    bool OpenStore() {
        K_SDK::KvData::Open();
        return StepUntil([] { return K_SDK::SqlMgr::Instance()->IsInit(); });
    }
    // Lets the queued Java calls run.
    void Flush(int frames = 2) {
        for (int i = 0; i < frames; ++i)
            engine.Step(0.02f);
    }

    fs::path DbPath() const { return root / "korvane" / "db" / "data.db"; }

    static std::vector<Row> ReadRows(const fs::path& path, const std::string& where = {}) {
        std::vector<Row> rows;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK) {
            sqlite3_close_v2(db);
            ADD_FAILURE() << "cannot open " << path;
            return rows;
        }
        const std::string sql = "SELECT * FROM data " + where + " ORDER BY rowid";
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                Row row;
                for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                    const auto* t = sqlite3_column_text(stmt, c);
                    row[sqlite3_column_name(stmt, c)] =
                        t ? std::string(reinterpret_cast<const char*>(t),
                                        static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)))
                          : "<null>";
                }
                rows.push_back(std::move(row));
            }
        } else {
            ADD_FAILURE() << sqlite3_errmsg(db);
        }
        sqlite3_finalize(stmt);
        sqlite3_close_v2(db);
        return rows;
    }
    std::vector<Row> RowsOf(const std::string& key) const {
        std::vector<Row> out;
        for (auto& row : ReadRows(DbPath()))
            if (row["key"] == key) out.push_back(row);
        return out;
    }

    static void Exec(const fs::path& path, const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.string().c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close_v2(db);
    }

    fs::path root;
    std::shared_ptr<java::SimSQLiteHelper> helper = std::make_shared<java::SimSQLiteHelper>();
};

}  // namespace kvtest
