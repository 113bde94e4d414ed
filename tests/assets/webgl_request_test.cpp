/*
 * Loads the "textures" bundle through the WebGL request for real: HTTPS transfers from a loopback
 * server, files in a temporary folder, and an engine that moves only when a test steps it. A test
 * gives the server its answers, boots a run with a kind, a server address and a map hash, starts
 * the load, may adjust the request, then steps frames until the callback fires. Server and folders
 * last for the whole test while engine and log are rebuilt at each boot, so the bundle cache on
 * disk carries over between runs. The checks rest on request counts, log texts and cached files.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/Asset.h"
#include "assets/AssetConfig.h"
#include "assets/AssetRequest_WebGL.h"
#include "core/tools.h"
#include "platform/engine/application.h"
#include "platform/engine/bundle_cache.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/web/web_settings.h"
#include "tests/fakes/http_server.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace Korvane::Asset {
namespace {

namespace fs = std::filesystem;
using Kind = AssetConfig::AssetRequestEnum;
using engine::LogType;

class Host : public engine::Component {};
engine::Routine RunInit() {
    co_await Asset::Init();
}

using test_support::ReadFile;

// The Android folder's bytes are what the tests serve and store under the WebGL paths. With the
// variable unset, the path is relative to the working directory.
std::string BuiltTextures() {
    const char* root = std::getenv("GAME_TEST_CONTENT");
    return ReadFile(fs::path(root ? root : "") / "StreamingAssets" / "Android" / "textures");
}

// Equals Served("") below: the path asked for when the map has no hash.
constexpr const char* kPath = "/StreamingAssets/WebGL/textures";
// The bundle's file on the server below `under`: named by its map item "textures_<md5>", or
// plain "textures" when the map has no hash for it.
std::string Served(const std::string& md5, const std::string& under = "/") {
    // `under` has to end in a slash. Served("ab", "/v1/") gives
    // "/v1/StreamingAssets/WebGL/textures_ab".
    return under + "StreamingAssets/WebGL/textures" + (md5.empty() ? "" : "_" + md5);
}

// A WebGL build: bundles in the streaming assets' WebGL folder, or on a loopback HTTPS
// bundle server. Each Boot is a run of its own over the same folders.
class WebGLRequestTest : public ::testing::Test {
  protected:
    // The WebGL folder has to exist before a test writes a bundle into it, because opening an
    // ofstream creates no folders.
    WebGLRequestTest() : server(true), good(BuiltTextures()) {
        fs::create_directories(dir / "StreamingAssets" / "WebGL");
    }
    // Runs before the members are destroyed, so bundles are unloaded while the engine still
    // exists.
    ~WebGLRequestTest() override { Stop(); }

    // A new run with the given kind and server ("" for none) and the bundle's hash in the map.
    void Boot(Kind kind, const std::string& cdn, const std::string& md5) {
        // The previous run is taken down in order first. Emplacing over a live engine would
        // destroy it with its bundles still loaded and the old log capture still in place.
        Stop();
        engine.emplace();
        // A fresh capture for each run, so a message from an earlier boot can't satisfy a later
        // check.
        log.emplace();
        engine::Application::set_platform(engine::RuntimePlatform::WebGL);
        engine::Application::set_persistentDataPath((dir / "data").string());
        engine::Application::set_streamingAssetsPath((dir / "StreamingAssets").string());
        auto& web = web::Settings();
        web.caFile = fakes::TestCertificates::Get().caFile;
        web.hostRemap.push_back({server.HostPort(), "127.0.0.1:" + std::to_string(server.port())});
        AssetConfig::requestType() = kind;
        AssetConfig::cdnUrl_AppRemote() = cdn;
        auto* host = engine::SceneObject::Create("host")->AddComponent<Host>();
        auto handle = engine::StartRoutine(host, RunInit());
        // Init gets at most ten frames, 0.16 s of game time, and the loop ends as soon as the
        // routine does.
        for (int i = 0; i < 10 && handle.running(); ++i)
            engine->Step(0.016f);
        // ASSERT needs a function that returns void. A failure here ends Boot, not the test that
        // called it.
        ASSERT_FALSE(handle.running());
        // Comes after Init has ended, so the map the load sees is this one. A hash "ab" gives the
        // single item "textures_ab"; no hash gives an empty map text.
        AssetConfig::ParseFrom(md5.empty() ? "" : "textures_" + md5);
    }
    // Does nothing without an engine, so the first Boot and a second Stop are harmless. The log
    // goes before the engine, the reverse of how Boot made them.
    void Stop() {
        if (!engine) return;
        engine::AssetBundle::UnloadAllAssetBundles(false);
        log.reset();
        engine.reset();
    }

    // Starts loading "textures"; the request is there to adjust until the next frame.
    AssetRequest_WebGL* Start() {
        // Cleared before the call, so a load that completes at once isn't lost.
        done = false;
        Asset::LoadABAsync(
            "textures", [this] { done = true; }, nullptr);
        // LoadABAsync hands back no request, so it is looked up among the engine's objects. The
        // result can be null, which the callers that use it check first.
        return engine::FindObjectOfType<AssetRequest_WebGL>();
    }
    // Steps frames until the load completes: at most 1000 frames and 10 s of real time.
    // Between frames it waits for the transfers' sockets, not for the clock.
    bool Finish() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int i = 0; i < 1000 && !done && std::chrono::steady_clock::now() < end; ++i) {
            web::WaitForTraffic(10);
            engine->Step(0.016f);
        }
        // Separates two outcomes: a load that never completes fails here, while one that completes
        // without a bundle only makes the return value false.
        EXPECT_TRUE(done);
        return Asset::HasAb("textures");
    }
    // For tests with nothing to adjust: the request keeps its defaults, so reloads stay off.
    bool Load() {
        Start();
        return Finish();
    }
    std::string Md5(const std::string& bytes) const { return K_SDK::Tools::md5(bytes); }
    std::string Cdn() const { return server.Url("/"); }

    fakes::HttpServer server;
    std::string good;
    test_support::TempDir dir{"assets-webgl-test"};
    // Empty until the first Boot. Declared ahead of log, so that log is also destroyed first if
    // both are still set.
    std::optional<engine::Engine> engine;
    std::optional<engine::LogCapture> log;
    bool done = false;
};

// Checks the address alone, with no load started. WebRequestUrl reads the kind and the server at
// each call, so one boot is enough and each row only switches those two.
TEST_F(WebGLRequestTest, AddressRules) {
    const std::string sa = (dir / "StreamingAssets").string();
    struct Case {
        Kind kind;
        std::string cdn;
        std::string realName;
        std::string address;  // empty: refused
        // Part of the expected error text; empty when the address is accepted.
        std::string error;
    };
    const std::vector<Case> cases = {
        {Kind::Webgl, "", "textures", "file://" + sa + "/WebGL/textures", ""},
        {Kind::Webgl_douyin, "", "textures", "file://" + sa + "/WebGL/textures", ""},
        {Kind::Webgl, "https://cdn.example/b", "textures",
         "https://cdn.example/b/StreamingAssets/WebGL/textures", ""},
        {Kind::Webgl_douyin, "https://cdn.example/b/", "sounds_0a",
         "https://cdn.example/b/StreamingAssets/WebGL/sounds_0a", ""},
        // The mini-game kind always reads its streaming assets, server or not.
        {Kind::Webgl_weixin, "https://cdn.example/", "textures", sa + "/WebGL/textures", ""},
        {Kind::Webgl_weixin, "", "textures", sa + "/WebGL/textures", ""},
        {Kind::Webgl, "http://cdn.example/", "textures", "", "must be an https address"},
        {Kind::Webgl, "ftp://cdn.example/", "textures", "", "must be an https address"},
        {Kind::Webgl, "https://cdn.example/", "../textures", "", "is not a bundle file name"},
        {Kind::Webgl_weixin, "", "a/b", "", "is not a bundle file name"},
    };
    Boot(Kind::Webgl, "", "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cdn + " " + c.realName);
        // Otherwise the error of an earlier row would still be found in this one.
        log->Clear();
        AssetConfig::requestType() = c.kind;
        AssetConfig::cdnUrl_AppRemote() = c.cdn;
        EXPECT_EQ(AssetRequest_WebGL::WebRequestUrl(c.realName), c.address);
        if (c.error.empty())
            EXPECT_FALSE(log->Contains(LogType::Error, "AssetRequest_WebGL"));
        else
            EXPECT_TRUE(log->Contains(LogType::Error, c.error));
    }
}

// Every WebGL kind makes this request; without a server it reads the streaming assets, and a
// missing file completes without a bundle.
TEST_F(WebGLRequestTest, EachKindReadsTheStreamingAssetsWithoutAServer) {
    for (Kind kind : {Kind::Webgl, Kind::Webgl_douyin, Kind::Webgl_weixin}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // The round before left the bundle here, and this round has to begin with the file
        // missing.
        fs::remove(dir / "StreamingAssets" / "WebGL" / "textures");
        Boot(kind, "", "");
        AssetRequest_WebGL* request = Start();
        ASSERT_NE(request, nullptr);
        // With no server there is no web request right after Start, unlike the download case,
        // where it is already made.
        EXPECT_EQ(request->webRequest, nullptr);
        EXPECT_FALSE(Finish());
        EXPECT_TRUE(log->Contains(LogType::Error, "==AssetBundle [textures] 未能加载成功!"));

        // The temporary stream closes at the end of the statement, so the whole file is on disk
        // before Load reads it. The same run then loads it, which shows that the failed load
        // doesn't block a later one.
        std::ofstream(dir / "StreamingAssets" / "WebGL" / "textures", std::ios::binary) << good;
        ASSERT_TRUE(Load());
        EXPECT_TRUE(Asset::LoadAsset<engine::Sprite>("textures", "icon"));
    }
    // Local reads send nothing and leave the bundle cache's folder uncreated.
    EXPECT_EQ(server.TotalCount(), 0);
    EXPECT_FALSE(fs::exists(engine::BundleCache::Folder()));
}

// Looks at the request before any frame is stepped. No answer is routed and the load is never
// finished; the fixture's Stop ends the run with it pending.
TEST_F(WebGLRequestTest, RequestIsMadeAtCreateWithItsTimeOut) {
    Boot(Kind::Webgl, Cdn(), Md5(good));
    AssetRequest_WebGL* request = Start();
    ASSERT_NE(request, nullptr);
    ASSERT_NE(request->webRequest, nullptr);
    EXPECT_EQ(request->webRequest->url(), server.Url(Served(Md5(good))));
    EXPECT_EQ(request->webRequest->timeout, 30);
    // Three reloads on top of the first send, so at most four requests. They are off by default,
    // and a test has to set isCanReLoad to get them.
    EXPECT_EQ(request->reLoadCount, 3);
    EXPECT_FALSE(request->isCanReLoad);
    EXPECT_EQ(request->md5, Md5(good));
}

// A download is kept in the bundle cache under the hash of the map's hash (or of the file
// name without one); the next run loads the cached copy with no request.
TEST_F(WebGLRequestTest, GoodDownloadIsCachedAndServesTheNextRun) {
    // Both paths are needed: the first round asks for the name with the hash, the second for the
    // plain one.
    server.Route(kPath, fakes::HttpAnswer::With(200, good));
    server.Route(Served(Md5(good)), fakes::HttpAnswer::With(200, good));
    for (const std::string& md5 : {Md5(good), std::string()}) {
        SCOPED_TRACE(md5);
        // The two rounds use different keys, one from the hash and one from "textures", so the
        // copy cached in the first can't serve the second.
        const engine::Hash128 key = engine::Hash128::Compute(md5.empty() ? "textures" : md5);
        // The server outlives the boots and its counts run on, so the checks compare against this
        // starting value.
        const int before = server.Count(Served(md5));
        Boot(Kind::Webgl, Cdn(), md5);
        int shows = 0, hides = 0;
        Asset::OnShowResLoad() = [&](bool) { ++shows; };
        Asset::OnHideResLoad() = [&](bool) { ++hides; };
        ASSERT_TRUE(Load());
        EXPECT_EQ(server.Count(Served(md5)), before + 1);
        EXPECT_EQ(shows, 1);
        EXPECT_EQ(hides, 1);
        EXPECT_TRUE(Asset::LoadAsset<engine::Sprite>("textures", "icon"));
        ASSERT_TRUE(engine::BundleCache::IsVersionCached("textures", key));
        // The cached file holds the downloaded bytes unchanged.
        EXPECT_EQ(ReadFile(engine::BundleCache::PathFor("textures", key)), good);

        // Nothing is loaded after a new boot, so a load that leaves the count where it was must
        // have come from the cache.
        Boot(Kind::Webgl, Cdn(), md5);
        ASSERT_TRUE(Load());
        EXPECT_EQ(server.Count(Served(md5)), before + 1);
        EXPECT_TRUE(Asset::LoadAsset<engine::Sprite>("textures", "icon"));
    }
}

// A new hash in the map is a new version: downloaded again. A cached copy that no longer
// loads is dropped and downloaded again.
TEST_F(WebGLRequestTest, NewVersionOrDamagedCopyIsDownloadedAgain) {
    server.Route(kPath, fakes::HttpAnswer::With(200, good));
    server.Route(Served(Md5(good)), fakes::HttpAnswer::With(200, good));
    // Run without a hash, the copy is cached under the key of "textures". The next boot has a hash
    // and so another key, misses that copy and downloads: one request on each path.
    Boot(Kind::Webgl, Cdn(), "");
    ASSERT_TRUE(Load());
    Boot(Kind::Webgl, Cdn(), Md5(good));
    ASSERT_TRUE(Load());
    EXPECT_EQ(server.Count(kPath), 1);
    EXPECT_EQ(server.Count(Served(Md5(good))), 1);

    // The key under which the second run cached its copy.
    const auto key = AssetRequest_WebGL::CacheHash(Md5(good), "textures");
    std::ofstream(engine::BundleCache::PathFor("textures", key), std::ios::binary | std::ios::trunc)
        << "damaged";
    Boot(Kind::Webgl, Cdn(), Md5(good));
    ASSERT_TRUE(Load());
    // One request from the earlier run plus one to replace the damaged copy.
    EXPECT_EQ(server.Count(Served(Md5(good))), 2);
    EXPECT_TRUE(log->Contains(LogType::Warning, "doesn't load; downloading it again"));
    EXPECT_EQ(ReadFile(engine::BundleCache::PathFor("textures", key)), good);
}

// Failed downloads are retried only when reloads are enabled, up to the reload count, with
// the veil hook at every send; then the request completes without a bundle.
TEST_F(WebGLRequestTest, FailedDownloadsAndReloads) {
    struct Case {
        const char* name;
        std::vector<fakes::HttpAnswer> answers;
        bool canReLoad;
        // Sends in total, the first one included: 1 + 3 reloads = 4.
        int requests;
        bool loaded;
    };
    // A route's only answer is repeated for later requests, so one 503 is enough for four
    // failures. A 404 is retried just like a 503. In the last row 503 and 500 use up two reloads,
    // and the third request succeeds with one reload left.
    const std::vector<Case> cases = {
        {"no reloads", {fakes::HttpAnswer::With(503)}, false, 1, false},
        {"every reload fails", {fakes::HttpAnswer::With(503)}, true, 4, false},
        {"not found", {fakes::HttpAnswer::With(404)}, true, 4, false},
        {"third try good",
         {fakes::HttpAnswer::With(503), fakes::HttpAnswer::With(500),
          fakes::HttpAnswer::With(200, good)},
         true,
         3,
         true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own path, "/v1/" to "/v4/", so its count starts at zero.
        const std::string path = "/v" + std::to_string(++n) + "/";
        server.Route(Served(Md5(good), path), c.answers);
        Boot(Kind::Webgl, server.Url(path), Md5(good));
        int shows = 0, hides = 0;
        Asset::OnShowResLoad() = [&](bool) { ++shows; };
        Asset::OnHideResLoad() = [&](bool) { ++hides; };
        AssetRequest_WebGL* request = Start();
        ASSERT_NE(request, nullptr);
        // Set before the first frame, while the request hasn't yet dealt with an answer.
        request->isCanReLoad = c.canReLoad;
        EXPECT_EQ(Finish(), c.loaded);
        EXPECT_EQ(server.Count(Served(Md5(good), path)), c.requests);
        // The show hook runs per send, the hide hook once at the end: "third try good" gives 3 and
        // 1.
        EXPECT_EQ(shows, c.requests);
        EXPECT_EQ(hides, 1);
        EXPECT_EQ(engine::BundleCache::IsVersionCached(
                      "textures", AssetRequest_WebGL::CacheHash(Md5(good), "textures")),
                  c.loaded);
        if (!c.loaded) {
            EXPECT_TRUE(log->Contains(LogType::Warning, "the download of textures failed"));
            EXPECT_TRUE(log->Contains(LogType::Error, "==AssetBundle [textures] 未能加载成功!"));
        }
        // The cases share one hash and so one cache key. A copy left behind would let a following
        // case load without any request.
        engine::BundleCache::Remove("textures",
                                    AssetRequest_WebGL::CacheHash(Md5(good), "textures"));
    }
}

// A download that is not the bundle completes without one, is not retried and not cached.
TEST_F(WebGLRequestTest, BadBytesCompleteWithoutABundle) {
    std::string tampered = good;
    // Changes one byte and keeps the length, so the damage shows only in the hash.
    tampered[tampered.size() / 2] ^= 0x5a;
    const std::string garbage = "<html>not a bundle</html>";
    struct Case {
        std::string body;
        std::string md5;  // in the map
        std::string error;
    };
    // Garbage with its own hash in the map passes the hash check and is still refused as no
    // bundle. With no hash in the map there is nothing to compare, so the altered and halved
    // bundles come with the good one's hash.
    const std::vector<Case> cases = {
        {garbage, "", "is not an asset bundle"},
        {garbage, Md5(garbage), "is not an asset bundle"},
        {tampered, Md5(good), "does not match its hash"},
        {good.substr(0, good.size() / 2), Md5(good), "does not match its hash"},
        {"", "", "is not an asset bundle"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error + " " + std::to_string(n));
        const std::string path = "/b" + std::to_string(++n) + "/";
        server.Route(Served(c.md5, path), fakes::HttpAnswer::With(200, c.body));
        Boot(Kind::Webgl, server.Url(path), c.md5);
        AssetRequest_WebGL* request = Start();
        ASSERT_NE(request, nullptr);
        // Reloads are on, so the single request shows that bad contents, unlike a failed transfer,
        // don't start one.
        request->isCanReLoad = true;
        EXPECT_FALSE(Finish());
        EXPECT_TRUE(log->Contains(LogType::Error, c.error));
        EXPECT_EQ(server.Count(Served(c.md5, path)), 1);
        EXPECT_FALSE(engine::BundleCache::IsVersionCached(
            "textures", AssetRequest_WebGL::CacheHash(c.md5, "textures")));
    }
}

TEST_F(WebGLRequestTest, PlainHttpServerIsNeverAsked) {
    Boot(Kind::Webgl, "http://127.0.0.1:" + std::to_string(server.port()) + "/", "");
    // A good answer is ready, so the missing bundle comes from the refused address and not from
    // the server.
    server.Route(kPath, fakes::HttpAnswer::With(200, good));
    EXPECT_FALSE(Load());
    EXPECT_EQ(server.TotalCount(), 0);
    EXPECT_TRUE(log->Contains(LogType::Error, "must be an https address"));
}

TEST(Hash128Test, KnownValuesAndText) {
    // FNV-1a 128 reference values.
    EXPECT_EQ(engine::Hash128::Compute("").ToString(), "6c62272e07bb014262b821756295c58d");
    EXPECT_EQ(engine::Hash128::Compute("a").ToString(), "d228cb696f1a8caf78912b704e4a8964");
    // Text that looks like a hash is hashed as text, not read as a hash value: the result differs
    // from the input.
    EXPECT_EQ(engine::Hash128::Compute("0123456789abcdef0123456789abcdef").ToString(),
              "4a6d174256bf71b5a4be8f4fca52096d");
    // A default hash is not valid and has no cache path. The name ".." has none either, even with
    // a valid hash.
    EXPECT_FALSE(engine::Hash128().isValid());
    EXPECT_TRUE(engine::BundleCache::PathFor("textures", engine::Hash128()).empty());
    EXPECT_TRUE(engine::BundleCache::PathFor("..", engine::Hash128::Compute("a")).empty());
}

}  // namespace
}  // namespace Korvane::Asset
