/*
 * Runs the self-promotion popup against a local server, from OpenSelfAD or the web API request
 * through the picture fetch and the disk cache to the delayed popup and its buttons. The fixture
 * makes a temporary folder the persistent data path, so a cached picture does not carry over into
 * another test. Its Run helper finishes open requests before it moves game time, which keeps the
 * popup's delay independent of network speed. The popup's services are one shared object, so they
 * are reset before and after each fixture test. The last two tests use no server and check plain
 * functions: the choice of a configuration entry, package matching and the URL hash.
 */
#include <gtest/gtest.h>

#include <any>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "ads/Pop_SelfAD.h"
#include "ads/Pop_SelfADCache.h"
#include "ads/Pop_SelfADRequest.h"
#include "core/EventCenter.h"
#include "core/hooks.h"
#include "facade/Authentication_Flow.h"
#include "platform/engine/application.h"
#include "platform/engine/decode.h"
#include "platform/engine/resources.h"
#include "platform/engine/startup.h"
#include "platform/engine/template.h"
#include "platform/engine/ui/ui_types.h"
#include "tests/support/http_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Pixels = std::vector<std::uint8_t>;  // file bytes

// Fills all four channels with the same value, so two pictures differ only by their size and the
// tests tell them apart by width and height. The width is widened before the multiplication, so
// the byte count is not computed in int.
Pixels Png(int w, int h) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 0x80);
    return engine::EncodePng(w, h, rgba);
}

// Builds the string from the iterator range, so zero bytes inside a picture are kept and do not
// cut the answer's body short.
std::string Text(const Pixels& b) {
    return {b.begin(), b.end()};
}

class SelfAdTest : public nettest::HttpFixture {
  protected:
    void SetUp() override {
        HttpFixture::SetUp();
        engine::RegisterUiTypes();
        K_SDK::RegisterOverlayTypes();
        Pop_SelfAD::Install();
        // GAME_TEST_CONTENT must name the folder that holds resources.bundle. If it is unset, the
        // failed assertion ends SetUp and the test body is not run.
        const char* content = std::getenv("GAME_TEST_CONTENT");
        ASSERT_NE(content, nullptr);
        ASSERT_TRUE(engine::Resources::Mount((fs::path(content) / "resources.bundle").string()));
        engine::SetAssetResolver(engine::ResolveContentAsset);
        engine::Application::set_persistentDataPath(dir.string());
        TrustTestCa(server);
        // The reset has to come before onEvent is set, or it would wipe the recorder.
        Pop_SelfAD::Services::Get() = {};
        // Records the event id followed by the key of its first parameter, never the value. An
        // event without parameters is recorded as the bare id.
        Pop_SelfAD::Services::Get().onEvent = [this](const std::string& id,
                                                     const std::map<std::string, std::string>& p) {
            events.push_back(id + (p.empty() ? "" : " " + p.begin()->first));
        };
    }
    void TearDown() override {
        // The recorder captures this fixture, so it is dropped before the fixture is destroyed.
        Pop_SelfAD::Services::Get() = {};
        engine::SetAssetResolver(nullptr);
        engine::Resources::Unmount();
    }

    // Game time moves by 0.1 s a frame while nothing is in flight.
    void Run(float seconds) {
        // Adding 0.5 rounds to the nearest frame: 3.9 s gives 39 frames even if the float product
        // falls just below 39.
        const int frames = static_cast<int>(seconds * 10 + 0.5f);
        for (int i = 0; i < frames; ++i) {
            // A request started by one frame is completed before the next frame, so the real time
            // it takes costs no game time.
            if (web::InFlightCount() > 0) Pump([] { return web::InFlightCount() == 0; });
            engine.Step(0.1f);
        }
    }
    static Pop_SelfAD* Popup() { return engine::FindObjectOfType<Pop_SelfAD>(); }
    // Gives null when the popup, its image or the sprite is missing, so callers can check one
    // result.
    static std::shared_ptr<const engine::Texture2D> Shown(Pop_SelfAD* pop) {
        if (!pop || !pop->m_AdImage || !pop->m_AdImage->sprite) return nullptr;
        return pop->m_AdImage->sprite->texture;
    }
    std::string Picture(const std::string& name) { return server.Url("/pic/" + name); }

    fakes::HttpServer server{true};
    test_support::TempDir dir{"self-ad-test"};
    std::vector<std::string> events;
};

// One served picture and its expected fate. The shown flag covers both the display and the cache
// file, since a refused picture must reach neither.
struct PictureCase {
    const char* name;
    Pixels body;
    bool shown;
    const char* error;  // in the error line when refused
};

TEST_F(SelfAdTest, PicturesAreShownAndCachedOnlyWhenWhole) {
    const Pixels good = Png(64, 32);
    // One byte over the limit, with a complete PNG at the front, so it is the size that gets it
    // refused and not its first bytes.
    Pixels huge(SelfADPictureCache::kMaxPictureBytes + 1, 0);
    std::copy(good.begin(), good.end(), huge.begin());
    const std::vector<PictureCase> cases = {
        {"good.png", good, true, nullptr},
        {"truncated.png", Pixels(good.begin(), good.begin() + good.size() / 2), false,
         "picture not taken"},
        {"wide.png", Png(SelfADPictureCache::kMaxPictureSide + 1, 1), false, "pixels is over"},
        {"heavy.png", huge, false, "bytes is over"},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        server.Route(std::string("/pic/") + c.name, fakes::HttpAnswer::With(200, Text(c.body)));
        const std::string url = Picture(c.name);
        // Cleared for each case, so an error logged for an earlier picture cannot satisfy this
        // one's check.
        log.Clear();
        Pop_SelfAD::OpenSelfAD("Other Game", url, "https://store.example/app");
        Run(3.9f);
        EXPECT_EQ(Popup(), nullptr);  // not before 4 s
        // 39 frames and then 3 more make 4.2 s, so the popup must appear between 3.9 s and 4.2 s.
        Run(0.3f);
        Pop_SelfAD* pop = Popup();
        ASSERT_NE(pop, nullptr);
        EXPECT_EQ(pop->m_AppName->text(), "Other Game");
        Run(0.5f);
        auto texture = Shown(pop);
        ASSERT_NE(texture, nullptr);  // the placeholder at least
        // A refused picture still leaves a texture on the popup, so the size decides: only the
        // good picture is 64 by 32.
        EXPECT_EQ(texture->width == 64 && texture->height == 32, c.shown);
        EXPECT_EQ(fs::exists(SelfADPictureCache::CachePath(url)), c.shown);
        if (c.error) {
            EXPECT_TRUE(log.Contains(engine::LogType::Error, c.error));
        }
        // A picture once taken is shared; a refused one is asked for again by the popup.
        EXPECT_EQ(server.Count(std::string("/pic/") + c.name), c.shown ? 1 : 2);
        pop->Btn_Close();
        engine.Step(0.1f);
        EXPECT_EQ(Popup(), nullptr);
    }
    // Four cases give four show events, so the popup reports itself even when its picture was
    // refused.
    EXPECT_EQ(events, (std::vector<std::string>(4, "onSelfAdShow 参数")));
}

// Opens the same address three times: the first fetches, the second reads the file, and the third
// finds the file damaged and fetches again.
TEST_F(SelfAdTest, TheCacheIsReadAgainAndADamagedFileIsFetchedAgain) {
    server.Route("/pic/a.png", fakes::HttpAnswer::With(200, Text(Png(8, 8))));
    const std::string url = Picture("a.png");
    // 4.5 s is past the popup's delay. Closing it at the end lets the next round's Popup() find
    // the new one and not this one.
    auto open = [&] {
        Pop_SelfAD::OpenSelfAD("A", url, "https://store.example/a");
        Run(4.5f);
        Pop_SelfAD* pop = Popup();
        EXPECT_NE(pop, nullptr);
        auto texture = Shown(pop);
        EXPECT_TRUE(texture && texture->width == 8);
        if (pop) pop->Btn_Close();
        engine.Step(0.1f);
    };
    open();
    const fs::path cached = SelfADPictureCache::CachePath(url);
    // An unchanged write time after the second opening shows that the file was not rewritten,
    // which the request count alone would not tell.
    const auto written = fs::last_write_time(cached);
    open();
    EXPECT_EQ(server.Count("/pic/a.png"), 1);
    EXPECT_EQ(fs::last_write_time(cached), written);

    // The temporary stream closes at the end of this statement, so the bad bytes are on disk
    // before the popup opens again.
    std::ofstream(cached, std::ios::binary | std::ios::trunc) << "not a picture";
    open();
    EXPECT_EQ(server.Count("/pic/a.png"), 2);
    EXPECT_NE(SelfADPictureCache::ReadCached(url), nullptr);
    // Nothing is left beside it from the write.
    int files = 0;
    // The iteration does not enter subfolders, so a count of one also means that the cached
    // picture lies directly in the data folder.
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".png") ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(SelfAdTest, OneFetchPerPictureAtATime) {
    fakes::HttpAnswer slow = fakes::HttpAnswer::With(200, Text(Png(4, 4)));
    // The delay keeps the first answer pending while the second opening wants the same picture.
    slow.delaySeconds = 0.3;
    server.Route("/pic/s.png", slow);
    const std::string url = Picture("s.png");
    Pop_SelfAD::OpenSelfAD("S", url, "https://store.example/s");
    Pop_SelfAD::OpenSelfAD("S", url, "https://store.example/s");
    Run(4.5f);
    EXPECT_EQ(server.Count("/pic/s.png"), 1);
    // The fetch is shared but the popups are not: two calls give two popups from one request.
    EXPECT_EQ(engine::FindObjectsOfType<Pop_SelfAD>().size(), 2u);
}

TEST_F(SelfAdTest, OnlyHttpsAddressesAreOfferedOrOpened) {
    struct Case {
        const char* image;
        const char* down;
    };
    // Each row has one fault: an image address that is not https or is empty, or a download
    // address with another scheme or a space in it.
    const std::vector<Case> refused = {
        {"http://cdn.example/p.png", "https://store.example/x"},
        {"file:///data/p.png", "https://store.example/x"},
        {"https://cdn.example/p.png", "intent://details?id=x#Intent;end"},
        {"https://cdn.example/p.png", "market://details?id=x"},
        {"https://cdn.example/p.png", "https://store.example/a b"},
        {"", "https://store.example/x"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.image) + " " + c.down);
        Pop_SelfAD::OpenSelfAD("X", c.image, c.down);
        // Five seconds is longer than the popup's delay, so a missing popup means refused and not
        // late.
        Run(5);
        EXPECT_EQ(Popup(), nullptr);
    }
    EXPECT_EQ(server.TotalCount(), 0);

    server.Route("/pic/promo_7.png", fakes::HttpAnswer::With(200, Text(Png(4, 4))));
    std::string clicked;
    int owner = 0;
    // The value of owner does not matter; its address is the key under which the handler is added
    // and later removed.
    Korvane::Core::EventCenter::AddEvent(&owner, "onSelfAdClick", [&](const std::any& key) {
        clicked = std::any_cast<std::string>(key);
    });
    // The click key is the file name without folder, extension or query: /pic/promo_7.png?v=2
    // becomes promo_7.
    Pop_SelfAD::OpenSelfAD("X", Picture("promo_7.png") + "?v=2", "https://store.example/x");
    Run(4.5f);
    ASSERT_NE(Popup(), nullptr);
    Popup()->Btn_DownApp();
    EXPECT_EQ(engine::Application::openedURLs().back(), "https://store.example/x");
    EXPECT_EQ(clicked, "promo_7");
    // The recorder writes parameter keys, so promo_7 is passed here as a key and not as a value.
    EXPECT_EQ(events.back(), "onSelfAdClick promo_7");
    Korvane::Core::EventCenter::RemoveEvent(&owner);
}

TEST_F(SelfAdTest, ThePopupWaitsForTheRealNameStep) {
    bool authed = false;
    Pop_SelfAD::Services::Get().isAuth = [&] { return authed; };
    server.Route("/pic/w.png", fakes::HttpAnswer::With(200, Text(Png(4, 4))));
    Pop_SelfAD::OpenSelfAD("W", Picture("w.png"), "https://store.example/w");
    Run(10);
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(server.TotalCount(), 0);
    // The delay counts from the pass and not from the call: after 10 s of waiting there is still
    // no popup 3.8 s later, but there is one at 4.3 s.
    authed = true;
    Run(3.8f);
    EXPECT_EQ(Popup(), nullptr);
    Run(0.5f);
    EXPECT_NE(Popup(), nullptr);
}

TEST_F(SelfAdTest, TheWebApiEntryOpensThePopupOnlyForThisPackage) {
    engine::Application::set_identifier("com.korvane.puzzle");
    SelfADRequest::Services::Get().web.cnHost = "https://" + server.HostPort();
    server.Route("/pic/p.png", fakes::HttpAnswer::With(200, Text(Png(4, 4))));
    // The text stops inside the packageName string; each answer below adds its own list, the
    // closing quote and the brace.
    const std::string entry = R"({"ID":"9","AppName":"P","ImageUrl":")" + Picture("p.png") +
                              R"(","DownUrl":"https://store.example/p","packageName":")";
    server.Route("/api/app_ad.php",
                 std::vector<fakes::HttpAnswer>{
                     fakes::HttpAnswer::With(200, entry + R"(com.other, com.korvane.puzzle"})"),
                     fakes::HttpAnswer::With(200, entry + R"(com.other,com.korvane.puzzle"})")});
    SelfADRequest::UrlRequest();
    Run(6);
    EXPECT_EQ(Popup(), nullptr);  // " com.korvane.puzzle" is another name
    SelfADRequest::UrlRequest();
    Run(6);
    EXPECT_NE(Popup(), nullptr);
    // The fixture resets the popup's services but not these, so the test clears the host itself.
    SelfADRequest::Services::Get() = {};
}

TEST(SelfAdConfig, EntriesAreChosenByPackageAndLanguage) {
    // There is no fixture here, so the test makes its own engine before it sets application
    // values.
    engine::Engine engine;
    engine::Application::set_identifier("com.korvane.puzzle");
    engine::Application::set_systemLanguage(engine::SystemLanguage::Japanese);
    // The first entry also has a Japanese record but names another package, so the package must be
    // matched before the language. The result holds the app name, the image address and the
    // download address, in that order.
    auto cfgs = Korvane::Core::JsonUtil::FromJson<SelfADCfgs>(R"({"data":[
        {"packageName":"com.a","DownUrl":"https://d/1","I18N":[{"systemLanguage":"Japanese","AppName":"one","ImageUrl":"https://i/1"}]},
        {"packageName":"com.b,com.korvane.puzzle","DownUrl":"https://d/2","I18N":[
            {"systemLanguage":"English","AppName":"two-en","ImageUrl":"https://i/2e"},
            {"systemLanguage":"Japanese","AppName":"two-ja","ImageUrl":"https://i/2j"}]},
        {"packageName":"com.c","DownUrl":"https://d/3","I18N":[]}]})");
    ASSERT_TRUE(cfgs.has_value());
    EXPECT_EQ(cfgs->GetInfo(), std::make_tuple(std::string("two-ja"), std::string("https://i/2j"),
                                               std::string("https://d/2")));
    engine::Application::set_systemLanguage(engine::SystemLanguage::French);
    EXPECT_EQ(std::get<0>(cfgs->GetInfo()), "two-en");  // no French: the first record

    // The list is split at commas and each part compared whole, without trimming: a space after
    // the comma or a longer name that starts the same does not match.
    const std::vector<std::tuple<const char*, const char*, bool>> names = {
        {"com.korvane.puzzle", "com.korvane.puzzle", true},
        {"a,com.korvane.puzzle", "com.korvane.puzzle", true},
        {"a, com.korvane.puzzle", "com.korvane.puzzle", false},
        {"com.korvane.puzzle.pro", "com.korvane.puzzle", false},
        {"", "com.korvane.puzzle", false},
    };
    for (const auto& [list, name, match] : names)
        EXPECT_EQ(SelfADRequest::NamesPackage(list, name), match) << list;
}

// Fixed expected values make a change of the hash fail here. Both are above the largest signed
// 32-bit number, so the cast turns them negative; 2166136261 becomes -2128831035.
TEST(SelfAdCache, CacheNamesAreAStableSignedHash) {
    EXPECT_EQ(SelfADPictureCache::UrlHash(""), static_cast<std::int32_t>(2166136261u));
    EXPECT_EQ(SelfADPictureCache::UrlHash("a"), static_cast<std::int32_t>(0xe40c292cu));
    EXPECT_NE(SelfADPictureCache::UrlHash("https://x/1.png"),
              SelfADPictureCache::UrlHash("https://x/2.png"));
}

}  // namespace
