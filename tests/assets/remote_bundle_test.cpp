#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "assets/Asset.h"
#include "assets/AssetConfig.h"
#include "core/tools.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/resources.h"
#include "platform/web/web_settings.h"
#include "tests/fakes/http_server.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace Korvane::Asset {
namespace {

namespace fs = std::filesystem;

class Host : public engine::Component {};
engine::Routine RunInit() {
    co_await Asset::Init();
}

using test_support::ReadFile;

// Downloads of "textures" from a loopback HTTPS bundle server.
class RemoteBundleTest : public test_support::EngineTest {
  protected:
    RemoteBundleTest() : server(true) {
        fs::create_directories(dir / "StreamingAssets" / "Android");
        engine::Application::set_persistentDataPath((dir / "data").string());
        engine::Application::set_streamingAssetsPath((dir / "StreamingAssets").string());
        auto& web = web::Settings();
        saved = web;
        web.caFile = fakes::TestCertificates::Get().caFile;
        web.hostRemap.push_back({server.HostPort(), "127.0.0.1:" + std::to_string(server.port())});
        const char* root = std::getenv("GAME_TEST_CONTENT");
        good = ReadFile(fs::path(root ? root : "") / "StreamingAssets" / "Android" / "textures");
        // The shipped resources, with the name map the packer wrote for the built bundles.
        mounted =
            engine::Resources::Mount((fs::path(root ? root : "") / "resources.bundle").string());
        AssetConfig::requestType() = AssetConfig::AssetRequestEnum::Remote;
        AssetConfig::cdnUrl_AppRemote() = server.Url("/");
        auto* host = engine::SceneObject::Create("host")->AddComponent<Host>();
        auto handle = engine::StartRoutine(host, RunInit());
        for (int i = 0; i < 10 && handle.running(); ++i)
            engine.Step(0.016f);
    }
    ~RemoteBundleTest() override {
        engine::AssetBundle::UnloadAllAssetBundles(false);
        engine::Resources::Unmount();
        web::Settings() = saved;
    }
    // Loads "textures" and steps frames until it completes (at most 5 s of real time).
    bool Load() {
        bool done = false;
        Asset::LoadABAsync(
            "textures", [&] { done = true; }, nullptr);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done && std::chrono::steady_clock::now() < end)
            engine.Step(0.016f);
        EXPECT_TRUE(done);
        return Asset::HasAb("textures");
    }
    fs::path Cached() const { return dir / "data" / "abRes" / "textures"; }
    // The bundle's file on the server, named by its map item "textures_<md5>".
    std::string Served() const {
        return "/StreamingAssets/Android/textures_" + K_SDK::Tools::md5(good);
    }

    fakes::HttpServer server;
    web::WebSettings saved;
    test_support::TempDir dir{"assets-remote-test"};
    std::string good;
    bool mounted = false;
};

// The start-up reads the map the packer shipped: each bundle is downloaded as its map item,
// "<bundle>_<md5>", and kept in the cache under its own name.
TEST_F(RemoteBundleTest, DownloadAsksForTheShippedMapsFileName) {
    ASSERT_TRUE(mounted);
    auto entry = AssetConfig::GetAbConfig("textures");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Md5, K_SDK::Tools::md5(good));
    EXPECT_EQ(entry->RealName, "textures_" + entry->Md5);
    server.Route(Served(), fakes::HttpAnswer::With(200, good));
    ASSERT_TRUE(Load());
    EXPECT_EQ(server.Count(Served()), 1);
    EXPECT_EQ(server.TotalCount(), 1);
    EXPECT_EQ(ReadFile(Cached()), good);
}

TEST_F(RemoteBundleTest, TamperedThenTruncatedThenGood) {
    ASSERT_GT(good.size(), 100u);
    std::string tampered = good;
    tampered[tampered.size() / 2] ^= 0x5a;
    server.Route(Served(), {fakes::HttpAnswer::With(200, tampered),
                            fakes::HttpAnswer::With(200, good.substr(0, good.size() / 2)),
                            fakes::HttpAnswer::With(200, good)});
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(Load());
        EXPECT_FALSE(fs::exists(Cached()));
        EXPECT_FALSE(engine::StoredSettings::HasKey("md5_textures"));
    }
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "does not match its hash"));
    ASSERT_TRUE(Load());
    EXPECT_EQ(ReadFile(Cached()), good);
    EXPECT_EQ(engine::StoredSettings::GetString("md5_textures"), K_SDK::Tools::md5(good));
    EXPECT_EQ(server.Count(Served()), 3);

    // The fresh cached copy serves the next load without a download.
    Asset::Unload("textures", false);
    ASSERT_TRUE(Load());
    EXPECT_EQ(server.Count(Served()), 3);

    // A cached copy that no longer loads is dropped and downloaded again.
    Asset::Unload("textures", false);
    std::ofstream(Cached(), std::ios::binary | std::ios::trunc) << "damaged";
    ASSERT_TRUE(Load());
    EXPECT_EQ(server.Count(Served()), 4);
    EXPECT_EQ(ReadFile(Cached()), good);
}

TEST_F(RemoteBundleTest, PlainHttpServerIsRefused) {
    AssetConfig::cdnUrl_AppRemote() = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
    server.Route(Served(), fakes::HttpAnswer::With(200, good));
    EXPECT_FALSE(Load());
    EXPECT_EQ(server.TotalCount(), 0);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "must be an https address"));
}

}  // namespace
}  // namespace Korvane::Asset
