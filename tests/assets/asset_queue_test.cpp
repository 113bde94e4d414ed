/*
 * Runs the asset library from start-up to unloading on packed bundles copied into a scratch
 * folder, and checks separately how the bundle name map is parsed. Most tests take the same path:
 * put bundles in place, run start-up through Init, queue loads with LoadABAsync, step frames, then
 * compare the loader's state, the callbacks and the captured log. Loads advance with the engine's
 * frames, so a bundle that isn't loaded yet completes only after some steps. The library is
 * reached through static calls, so the fixture points the application paths at its own folder
 * before the test body runs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/ABMgr.h"
#include "assets/Asset.h"
#include "assets/AssetConfig.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/resources.h"
#include "platform/engine/routine.h"
#include "platform/engine/ui/graphic.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_dir.h"

namespace Korvane::Asset {
namespace {

namespace fs = std::filesystem;
using engine::LogType;

// An unset variable gives an empty path, which Copy reports as a failed assertion. The null from
// getenv must be caught here, since a path can't be built from a null pointer.
fs::path BuiltBundles() {
    const char* root = std::getenv("GAME_TEST_CONTENT");
    return root ? fs::path(root) / "StreamingAssets" / "Android" : fs::path();
}

// A routine host for the test's own routines.
class Host : public engine::Component {};

// Wraps start-up in a routine so that StartRoutine can run it on a host and its handle tells when
// it has ended.
engine::Routine RunInit() {
    co_await ABMgr::Init();
}

// An engine whose streaming assets are a scratch folder holding copies of the built bundles.
class AssetLibTest : public test_support::EngineTest {
  protected:
    // The paths are set before any test body, so start-up and GetAbPath see the scratch folder.
    // Bundles lie one level below the streaming path, in the folder named after the platform.
    AssetLibTest() {
        bundles = dir / "StreamingAssets" / "Android";
        fs::create_directories(bundles);
        engine::Application::set_persistentDataPath((dir / "data").string());
        engine::Application::set_streamingAssetsPath((dir / "StreamingAssets").string());
    }
    // A destructor's body runs ahead of the member and base destructors, so the bundles are let go
    // while the scratch folder and the engine still exist.
    ~AssetLibTest() override { engine::AssetBundle::UnloadAllAssetBundles(false); }

    // The target name may differ from the source, which lets a test offer one bundle's content
    // under another name. A failed ASSERT leaves only this helper, not the calling test.
    void Copy(const std::string& from, const std::string& to) {
        ASSERT_FALSE(BuiltBundles().empty()) << "GAME_TEST_CONTENT is not set";
        fs::copy_file(BuiltBundles() / from, bundles / to, fs::copy_options::overwrite_existing);
    }
    // Binary mode keeps the bytes as given. The temporary stream closes at the end of the
    // statement, so the file is complete before a load can open it.
    void WriteFile(const std::string& name, const std::string& text) {
        std::ofstream(bundles / name, std::ios::binary) << text;
    }
    // Runs the library's start-up to its end.
    void Init() {
        // The host is kept after start-up so that a test can run its own routines on it.
        host = engine::SceneObject::Create("host")->AddComponent<Host>();
        auto handle = engine::StartRoutine(host, RunInit());
        // Ten frames is the limit: a start-up that never ends fails the assertion below instead of
        // hanging the run.
        for (int i = 0; i < 10 && handle.running(); ++i)
            engine.Step(0.016f);
        ASSERT_FALSE(handle.running());
        ASSERT_NE(Asset::Loader(), nullptr);
    }

    test_support::TempDir dir{"assets-lib-test"};
    fs::path bundles;
    // Null until Init has run, so a test that starts a routine must call Init first. The fixture
    // doesn't delete it.
    Host* host = nullptr;
};

// Before start-up a load request is dropped without a callback, queries answer false or null, and
// Unload throws. GetLoadedABNames has no value here, which differs from the empty list it gives
// after start-up when nothing is in flight.
TEST_F(AssetLibTest, NothingLoadsBeforeStartUp) {
    Copy("textures", "textures");  // there to be loaded, were the library started
    bool called = false;
    Asset::LoadABAsync(
        "textures", [&] { called = true; }, nullptr);
    EXPECT_FALSE(called);
    // The extra frames tell a dropped callback from one that is merely late.
    Steps(5);
    EXPECT_FALSE(called);
    EXPECT_FALSE(Asset::HasAb("textures"));
    EXPECT_FALSE(Asset::IsAnyLoading());
    EXPECT_FALSE(Asset::GetLoadedABNames().has_value());
    EXPECT_EQ(Asset::LoadAsset<engine::Sprite>("textures", "icon"), nullptr);
    EXPECT_THROW(Asset::Unload("textures", false), std::logic_error);
}

TEST_F(AssetLibTest, StartUpMakesTheBuiltinLoader) {
    Init();
    EXPECT_TRUE(log.Contains(LogType::Log, "====is not aab"));
    EXPECT_EQ(AssetMobile::maxReqCount(), 200);
    // The map exists after start-up even though it has no entry for textures. Having no map at all
    // is the state before parsing.
    EXPECT_TRUE(AssetConfig::ABNameMap().has_value());
    EXPECT_TRUE(AssetConfig::ABNameMap()->count("textures") == 0);
}

// Two calls for one unloaded bundle share a request; both complete in call order, later
// than the call, and a call for the loaded bundle completes before it returns.
TEST_F(AssetLibTest, ParallelRequestsForOneBundleJoin) {
    Copy("textures", "textures");
    Init();
    std::vector<std::string> order;
    // The two calls spell the name differently, so sharing one request also shows that case is
    // ignored when a running load is looked up.
    Asset::LoadABAsync(
        "Textures", [&] { order.push_back("first"); }, nullptr);
    Asset::LoadABAsync(
        "textures", [&] { order.push_back("second"); }, nullptr);
    EXPECT_TRUE(Asset::IsLoading("TEXTURES"));
    // This list holds the names still being loaded: textures is in it while the request runs, and
    // it is empty after the load although the bundle is then available.
    EXPECT_EQ(*Asset::GetLoadedABNames(), std::vector<std::string>{"textures"});
    EXPECT_EQ(AssetMobile::RunningCount(), 1u);
    EXPECT_TRUE(order.empty());
    Steps(3);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(Asset::HasAb("textures"));
    EXPECT_FALSE(Asset::IsAnyLoading());
    EXPECT_TRUE(Asset::GetLoadedABNames()->empty());
    // The joining call logs a line of its own. Exactly one such line means the first call started
    // the request and the second joined it.
    int joined = 0;
    for (const auto& line : log.lines())
        if (line.text.find("正在加载中...") != std::string::npos) ++joined;
    EXPECT_EQ(joined, 1);

    bool now = false;
    Asset::LoadABAsync(
        "textures", [&] { now = true; }, nullptr);
    EXPECT_TRUE(now);
    EXPECT_TRUE(Asset::LoadAsset<engine::Sprite>("textures", "icon"));
}

// A bundle that doesn't load (missing, corrupt, or a name that is no file name) still
// completes every waiter, stays unloaded, and a later load tries again.
TEST_F(AssetLibTest, AFailedBundleCompletesEveryWaiter) {
    WriteFile("corrupt", "this is not a bundle");
    Init();
    // The names fail in different ways: no file, a file with the wrong content, and two that would
    // lead out of or below the bundle folder. Two calls for each put a joined waiter on the
    // failure path too, so done must reach 2.
    for (const char* name : {"missing", "corrupt", "..", "a/b"}) {
        SCOPED_TRACE(name);
        int done = 0;
        Asset::LoadABAsync(
            name, [&] { ++done; }, nullptr);
        Asset::LoadABAsync(
            name, [&] { ++done; }, nullptr);
        Steps(3);
        EXPECT_EQ(done, 2);
        EXPECT_FALSE(Asset::HasAb(name));
        EXPECT_FALSE(Asset::IsLoading(name));
        EXPECT_TRUE(log.Contains(LogType::Error,
                                 "==AssetBundle [" + std::string(name) + "] 未能加载成功!"));
    }
    // Real content now appears under a name that has failed before, so success here shows that the
    // failure wasn't remembered.
    Copy("sounds", "missing");
    bool loaded = false;
    // HasAb is read inside the callback because the bundle must be registered before its waiters
    // run. A check after the steps would miss the wrong order.
    Asset::LoadABAsync(
        "missing", [&] { loaded = Asset::HasAb("missing"); }, nullptr);
    Steps(3);
    EXPECT_TRUE(loaded);
}

// Only two of the four listed bundles are on disk. The wait must still end, with sounds loaded and
// prefabs not.
TEST_F(AssetLibTest, StartUpListGoesOnPastAFailedBundle) {
    Copy("textures", "textures");
    Copy("sounds", "sounds");
    Init();
    EXPECT_EQ(StartupBundleNames(),
              (std::vector<std::string>{"gamedatas", "prefabs", "sounds", "textures"}));
    // The wait object is polled directly, with no routine: stepping the engine alone carries the
    // loads forward until keepWaiting turns false.
    auto wait = AssetAsyncYieid::LoadAb(StartupBundleNames());
    EXPECT_TRUE(wait->keepWaiting());
    Steps(3);
    EXPECT_FALSE(wait->keepWaiting());
    EXPECT_TRUE(Asset::HasAb("sounds"));
    EXPECT_FALSE(Asset::HasAb("prefabs"));
    EXPECT_EQ(AssetBundleManager::Instance()->LoadAsset<engine::ObjectTemplate>(
                  AssetBundleNames::prefabs, "UIRoot"),
              nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "==AB 资源[prefabs]还未加载!"));
}

// Empty names add nothing to wait for, so the first list waits for two bundles and calls back
// once, not once per bundle. A list of only empty names has nothing pending and calls back before
// the call returns.
TEST_F(AssetLibTest, MultipleLoadCountsNonEmptyNamesOnce) {
    Copy("textures", "textures");
    Copy("sounds", "sounds");
    Init();
    int done = 0;
    Asset::LoadABAsync(
        std::vector<std::string>{"textures", "", "sounds"}, [&] { ++done; }, nullptr);
    // One frame is too few for the whole list, so the callback must still be outstanding.
    Steps(1);
    EXPECT_EQ(done, 0);
    Steps(3);
    EXPECT_EQ(done, 1);
    int empty = 0;
    Asset::LoadABAsync(
        std::vector<std::string>{"", ""}, [&] { ++empty; }, nullptr);
    EXPECT_EQ(empty, 1);
}

// Unload forgets the bundle; with true the assets handed out are let go by the bundle, with
// false they stay usable, and either way the name can be loaded again.
TEST_F(AssetLibTest, UnloadWithAndWithoutAssets) {
    Copy("textures", "textures");
    Init();
    // The round with true needs the bundle that the round with false has just unloaded, so the
    // loop also checks loading again.
    for (bool all : {false, true}) {
        SCOPED_TRACE(all);
        bool done = false;
        Asset::LoadABAsync(
            "textures", [&] { done = true; }, nullptr);
        Steps(3);
        ASSERT_TRUE(done);
        // The weak pointer shows whether anything besides the test keeps the icon: it survives
        // Unload with false and expires with true. The button is held by a strong pointer and so
        // stays valid in both rounds.
        std::weak_ptr<engine::Sprite> icon = Asset::LoadAsset<engine::Sprite>("textures", "icon");
        auto held = Asset::LoadAsset<engine::Sprite>("textures", "button");
        ASSERT_TRUE(held);
        // Keeping the bundle object lets the test ask it for loaded() after the library has
        // dropped its entry.
        auto bundle = Asset::GetAssetBundle("textures");
        ASSERT_TRUE(bundle);
        Asset::Unload("TEXTURES", all);
        EXPECT_FALSE(Asset::HasAb("textures"));
        EXPECT_EQ(Asset::GetAssetBundle("textures"), nullptr);
        EXPECT_FALSE(bundle->loaded());
        EXPECT_EQ(icon.expired(), all);
        EXPECT_EQ(held->name, "button");
        Steps(1);
    }
    // Not loaded: nothing happens, nothing is logged, and the name still loads afterwards.
    const std::size_t lines = log.lines().size();
    EXPECT_NO_THROW(Asset::Unload("textures", false));
    EXPECT_FALSE(Asset::HasAb("textures"));
    EXPECT_EQ(log.lines().size(), lines);
    bool again = false;
    Asset::LoadABAsync(
        "textures", [&] { again = Asset::HasAb("textures"); }, nullptr);
    Steps(3);
    EXPECT_TRUE(again);
}

TEST_F(AssetLibTest, LoadAssetLooksInEveryLoadedBundle) {
    Copy("textures", "textures");
    Copy("sounds", "sounds");
    Init();
    // Both callbacks may be null; the loads then simply run to their end over the steps.
    Asset::LoadABAsync(std::vector<std::string>{"textures", "sounds"}, nullptr, nullptr);
    Steps(3);
    EXPECT_TRUE(Asset::LoadAsset<engine::AudioClip>("textures", "beep"));
    // An unknown bundle name doesn't end the search: beep is still found in a loaded bundle. The
    // type has to fit as well, so icon, which is a picture, isn't given as an AudioClip.
    EXPECT_TRUE(Asset::LoadAsset<engine::AudioClip>("nothere", "beep"));
    EXPECT_EQ(Asset::LoadAsset<engine::AudioClip>("nothere", "icon"), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "==AB 资源[nothere]还未加载!"));
    // An empty asset name gives null even though the bundle asked for is loaded.
    EXPECT_EQ(Asset::LoadAsset<engine::AudioClip>("sounds", ""), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "==加载的资源名称为[空]"));
}

// The game's own content through the front end: one asset of each kind.
TEST_F(AssetLibTest, GameLoadsEachKindFromThePackedContent) {
    for (const char* name : {"gamedatas", "prefabs", "sounds", "textures"})
        Copy(name, name);
    Init();
    // ILoadAb changes this vector in place, turning GameDatas into gamedatas, which is why it
    // equals the start-up list afterwards. The vector must therefore outlive the routine.
    std::vector<std::string> names = {"GameDatas", "Prefabs", "Sounds", "Textures"};
    auto handle = engine::StartRoutine(host, ABMgr::ILoadAb(names));
    Steps(4);
    EXPECT_FALSE(handle.running());
    EXPECT_EQ(names, StartupBundleNames());
    auto* manager = AssetBundleManager::Instance();
    EXPECT_TRUE(manager->LoadAsset<engine::Sprite>(AssetBundleNames::textures, "icon"));
    EXPECT_TRUE(manager->LoadAsset<engine::AudioClip>(AssetBundleNames::sounds, "beep"));
    EXPECT_TRUE(manager->LoadAsset<engine::ObjectTemplate>(AssetBundleNames::prefabs, "UIRoot"));
    auto table = manager->LoadAsset<engine::TextAsset>(AssetBundleNames::gamedatas, "demo_table");
    ASSERT_TRUE(table);
    EXPECT_FALSE(table->text().empty());
    // Value 1 names textures in one numbering and prefabs in the other.
    EXPECT_STREQ(MemberName(static_cast<AssetBundleNames>(1)), "textures");
    EXPECT_STREQ(MemberName(static_cast<ABNames>(1)), "prefabs");
}

// A picture asked for while its bundle is in flight comes back when the load ends, and as
// the clear stand-in when that load failed; other kinds give none.
TEST_F(AssetLibTest, PictureRequestsAlwaysCallBack) {
    Copy("textures", "textures");
    Init();
    // Both loads are started first so that the requests below meet bundles in flight. No file
    // exists for gone, so its load fails.
    Asset::LoadABAsync("textures", nullptr, nullptr);
    Asset::LoadABAsync("gone", nullptr, nullptr);
    auto* image = engine::SceneObject::Create("img", nullptr, true)->AddComponent<engine::Image>();
    std::shared_ptr<engine::Sprite> found, standIn;
    // Counts only the two sprite callbacks, so four requests end with a count of 2. The image and
    // the text request are checked on their own.
    int calls = 0;
    ABMgr::LoadAssetAsync<engine::Sprite>("Textures", "icon",
                                          [&](std::shared_ptr<engine::Sprite> s) {
                                              found = std::move(s);
                                              ++calls;
                                          });
    ABMgr::LoadAssetAsync<engine::Sprite>("gone", "icon", [&](std::shared_ptr<engine::Sprite> s) {
        standIn = std::move(s);
        ++calls;
    });
    ABMgr::LoadAssetAsync<engine::Sprite>("gone", "icon", image);
    // Needed because the EXPECT inside the callback would pass unnoticed if the callback never
    // ran.
    bool textCalled = false;
    AssetAsync<engine::TextAsset>::LoadRes("gone", "x", [&](std::shared_ptr<engine::TextAsset> t) {
        textCalled = true;
        EXPECT_EQ(t, nullptr);
    });
    EXPECT_EQ(calls, 0);
    Steps(4);
    EXPECT_EQ(calls, 2);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "icon");
    ASSERT_TRUE(standIn);
    EXPECT_EQ(standIn->name, "KorvaneMask_a");
    EXPECT_EQ(image->sprite, standIn);
    EXPECT_TRUE(textCalled);
    EXPECT_TRUE(
        log.Contains(LogType::Log, "===未找到资源[icon] int ABName[gone] 默认使用透明图片代替"));
}

// Clearing a cached bundle removes both its file under abRes and its stored md5 key. Textures is
// passed in, while file and key are lower case.
TEST_F(AssetLibTest, DeleteCacheABUsesTheLowerCaseName) {
    Init();
    fs::create_directories(dir / "data" / "abRes");
    std::ofstream(dir / "data" / "abRes" / "textures") << "cached";
    engine::StoredSettings::SetString("md5_textures", "0123");
    Asset::DeleteCacheAB("Textures", false);
    EXPECT_FALSE(fs::exists(dir / "data" / "abRes" / "textures"));
    EXPECT_FALSE(engine::StoredSettings::HasKey("md5_textures"));
    std::ofstream(dir / "escape") << "keep";
    Asset::DeleteCacheAB("../escape", false);
    EXPECT_TRUE(fs::exists(dir / "escape"));
}

// The items of "abmd5": comma-separated "<bundle>_<md5>", each the bundle's file name.
TEST(AssetConfigTest, NameMapItems) {
    const std::string md5 = "0123456789abcdef0123456789ABCDEF";
    // The name field has three meanings: text is the expected key, null is an item dropped with a
    // warning, and an empty string is input without items, which gives neither an entry nor a
    // warning.
    struct Row {
        const char* text;
        const char* name;      // nullptr: skipped
        const char* realName;  // the whole item
    };
    // A bundle name may contain underscores, as my_sounds does: the md5 is the part after the last
    // one. Spaces and line ends around an item are dropped. The rejected rows have no md5, a short
    // one, an empty name, a path as name, and a digit that isn't hexadecimal.
    const Row rows[] = {
        {"gamedatas_0123456789abcdef0123456789ABCDEF", "gamedatas",
         "gamedatas_0123456789abcdef0123456789ABCDEF"},
        {"  prefabs_0123456789abcdef0123456789ABCDEF \r\n", "prefabs",
         "prefabs_0123456789abcdef0123456789ABCDEF"},
        {"my_sounds_0123456789abcdef0123456789ABCDEF", "my_sounds",
         "my_sounds_0123456789abcdef0123456789ABCDEF"},
        {"sounds", nullptr, nullptr},
        {"sounds_0123", nullptr, nullptr},
        {"_0123456789abcdef0123456789ABCDEF", nullptr, nullptr},
        {"../x_0123456789abcdef0123456789ABCDEF", nullptr, nullptr},
        {"tex_0123456789abcdef0123456789ABCDEZ", nullptr, nullptr},
        {"   ", "", nullptr},
        {" , ,", "", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Each row gets a fresh capture, or the warning of one row would count for the next.
        engine::LogCapture log;
        auto map = AssetConfig::ParseText(row.text);
        if (row.name == nullptr) {
            EXPECT_TRUE(map.empty());
            EXPECT_TRUE(log.Contains(LogType::Warning, "abmd5: skipped the malformed item"));
        } else if (*row.name == '\0') {
            EXPECT_TRUE(map.empty());
            EXPECT_TRUE(log.lines().empty());
        } else {
            ASSERT_EQ(map.size(), 1u);
            EXPECT_EQ(map.at(row.name).ABName, row.name);
            // The md5 is folded to lower case, while RealName keeps the item's own case because it
            // names a file.
            EXPECT_EQ(map.at(row.name).Md5, "0123456789abcdef0123456789abcdef");
            EXPECT_EQ(map.at(row.name).RealName, row.realName);
        }
    }
    // A repeated name replaces the earlier entry as a whole: the items a, b, a give two keys, and
    // a carries the 32 f digits in both Md5 and RealName.
    auto later = AssetConfig::ParseText("a_" + md5 + ",b_" + md5 + ",a_" + std::string(32, 'f'));
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(later.at("a").Md5, std::string(32, 'f'));
    EXPECT_EQ(later.at("a").RealName, "a_" + std::string(32, 'f'));
    EXPECT_EQ(later.at("b").RealName, "b_" + md5);
}

// Init is left out so that the state before parsing can be seen: GetAbConfig has no value then.
// After Parse a name that isn't in the map gets an entry with itself as RealName and an empty Md5.
TEST_F(AssetLibTest, NameMapGivesIdentityEntriesAndPaths) {
    EXPECT_FALSE(AssetConfig::GetAbConfig("x").has_value());
    AssetConfig::requestType() = AssetConfig::AssetRequestEnum::Remote;
    AssetConfig::Parse();  // the shipped "abmd5" is not mounted here: the map stays empty
    ASSERT_TRUE(AssetConfig::ABNameMap().has_value());
    auto entry = AssetConfig::GetAbConfig("unmapped");
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->RealName, "unmapped");
    EXPECT_EQ(entry->Md5, "");
    EXPECT_EQ(AssetUtility::GetPlatformName(), "Android");
    EXPECT_EQ(AssetUtility::GetAbPath("sounds"),
              (dir / "StreamingAssets" / "Android" / "sounds").string());
    // A name that would climb out of the bundle folder gives an empty path.
    EXPECT_EQ(AssetUtility::GetAbPath("../x"), "");
}

}  // namespace
}  // namespace Korvane::Asset
