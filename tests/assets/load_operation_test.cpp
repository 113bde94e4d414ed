/*
 * Takes asset and level loads to their end and checks when a waiting routine resumes, compared
 * with the callback and the progress value. The first tests open built bundles directly and hand
 * the requests to operation objects, which a routine awaits or the test polls through IsDown. Seen
 * carries what the routine observed back to the test body. The later tests add the library's
 * start-up and a scratch folder to the same fixture and expect the same order from AssetAsync:
 * callback first, then the routine. Waits step a limited number of frames, so a load that never
 * ends fails an assertion instead of hanging.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assets/ABMgr.h"
#include "assets/Asset.h"
#include "assets/AssetAsync.h"
#include "assets/LoadOperation.h"
#include "platform/engine/application.h"
#include "platform/engine/bundle.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/routine.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_dir.h"

namespace Korvane::Asset {
namespace {

namespace fs = std::filesystem;
using engine::LogType;

// With the variable unset the result is empty, and a path built from it is a bare file name
// relative to the working directory.
fs::path BuiltBundles() {
    const char* root = std::getenv("GAME_TEST_CONTENT");
    return root ? fs::path(root) / "StreamingAssets" / "Android" : fs::path();
}

class Host : public engine::Component {};

// Written by a routine at the moment it resumes and read by the test later. The values of -1 can't
// be mistaken for a real count or progress of zero.
struct Seen {
    bool resumed = false;
    int callbacksAtResume = -1;
    float progressAtResume = -1;
};

// Records the callback count and the progress before another frame can change them. The operation
// is taken by value, so the routine keeps it alive; seen and calls are plain pointers and must
// outlive the routine.
engine::Routine WaitOn(std::shared_ptr<LoadOperationBase> op, Seen* seen, const int* calls) {
    co_await op;
    seen->resumed = true;
    seen->callbacksAtResume = *calls;
    seen->progressAtResume = op->GetPrograss();
}

class LoadOperationTest : public test_support::EngineTest {
  protected:
    LoadOperationTest() {
        host = engine::SceneObject::Create("host")->AddComponent<Host>();
        // Loading a level in Single mode removes the objects of the scene before it. The host must
        // outlast that, because the routine waiting for the load runs on it.
        engine::DontDestroyOnLoad(host->gameObject());
    }
    ~LoadOperationTest() override { engine::AssetBundle::UnloadAllAssetBundles(false); }
    // Opens the bundle at once and without the library. Callers assert on the result before they
    // use it.
    std::shared_ptr<engine::AssetBundle> Bundle(const std::string& name) {
        return engine::AssetBundle::LoadFromFile((BuiltBundles() / name).string());
    }
    // Steps until the routine resumed, at most the given number of frames.
    void StepUntil(const Seen& seen, int frames) {
        // The flag is read before each step, so stepping stops at the frame in which the routine
        // resumed.
        for (int i = 0; i < frames && !seen.resumed; ++i)
            engine.Step(0.016f);
    }

    Host* host = nullptr;
};

// The routine resumes once the asset is loaded, after the callback has run once; later
// polls do not run it again.
TEST_F(LoadOperationTest, RoutineWaitsForTheAssetAndTheCallback) {
    auto textures = Bundle("textures");
    ASSERT_TRUE(textures);
    int calls = 0;
    std::shared_ptr<engine::Asset> given;
    auto op = std::make_shared<LoadAssetOperation>(textures->LoadAssetAsync<engine::Sprite>("icon"),
                                                   [&](std::shared_ptr<engine::Asset> a) {
                                                       ++calls;
                                                       given = std::move(a);
                                                   });
    EXPECT_FLOAT_EQ(op->GetPrograss(), 0.0f);
    EXPECT_FLOAT_EQ(op->Current(), 0.0f);
    Seen seen;
    engine::StartRoutine(host, WaitOn(op, &seen, &calls));
    EXPECT_FALSE(seen.resumed);
    EXPECT_EQ(calls, 0);
    // GetAsset gives null while the load is still running; it doesn't wait for the end.
    EXPECT_EQ(op->GetAsset<engine::Sprite>(), nullptr);
    StepUntil(seen, 10);
    ASSERT_TRUE(seen.resumed);
    EXPECT_EQ(seen.callbacksAtResume, 1);
    EXPECT_FLOAT_EQ(seen.progressAtResume, 1.0f);
    auto sprite = op->GetAsset<engine::Sprite>();
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->name, "icon");
    // The callback and GetAsset give the same object, not two copies.
    EXPECT_EQ(given, sprite);
    // The operation has ended, and the calls from here on must leave the count at 1. In
    // particular, Reset doesn't arm the callback again.
    EXPECT_TRUE(op->IsDown());
    EXPECT_FALSE(op->MoveNext());
    op->Reset();
    EXPECT_EQ(calls, 1);
}

// GetAsset gives the loaded asset only as the type it was loaded as.
TEST_F(LoadOperationTest, GetAssetOfAnotherTypeGivesNone) {
    auto textures = Bundle("textures");
    ASSERT_TRUE(textures);
    // The loaded field is the type the request asks for; the flags say which GetAsset call may
    // then give something.
    struct Case {
        engine::AssetType loaded;
        std::string name;
        bool asSprite, asTexture, asText;
    };
    // The name icon exists both as a sprite and as a texture, so the first two rows differ only in
    // the requested type, and each asset is refused as the other type. Asking for icon as text
    // finds nothing, just like a name that doesn't exist.
    const std::vector<Case> cases = {
        {engine::AssetType::Sprite, "icon", true, false, false},
        {engine::AssetType::Texture, "icon", false, true, false},
        {engine::AssetType::Text, "icon", false, false, false},
        {engine::AssetType::Sprite, "no-such-picture", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " " + engine::AssetTypeName(c.loaded));
        int calls = 0;
        bool gotAsset = false;
        // This operation is polled with IsDown and not awaited, so it can live on the stack
        // without a shared pointer.
        LoadAssetOperation op(textures->LoadAssetAsync(c.name, c.loaded),
                              [&](std::shared_ptr<engine::Asset> a) {
                                  ++calls;
                                  gotAsset = a != nullptr;
                              });
        for (int i = 0; i < 5 && !op.IsDown(); ++i)
            engine.Step(0.016f);
        ASSERT_TRUE(op.IsDown());
        EXPECT_EQ(calls, 1);
        // A load that finds nothing still calls back once, with null.
        EXPECT_EQ(gotAsset, c.asSprite || c.asTexture || c.asText);
        EXPECT_EQ(op.GetAsset<engine::Sprite>() != nullptr, c.asSprite);
        EXPECT_EQ(op.GetAsset<engine::Texture2D>() != nullptr, c.asTexture);
        EXPECT_EQ(op.GetAsset<engine::TextAsset>() != nullptr, c.asText);
    }
}

// A null request counts as finished at once, so a waiter can't get stuck on it: progress is 1 and
// the callback gets null. Asking IsDown twice must not call back twice.
TEST_F(LoadOperationTest, WithoutARequestItIsDoneWithNothing) {
    int calls = 0;
    // Starts as true so that false at the end proves the callback set it.
    bool gotAsset = true;
    LoadAssetOperation op(nullptr, [&](std::shared_ptr<engine::Asset> a) {
        ++calls;
        gotAsset = a != nullptr;
    });
    EXPECT_TRUE(log.Contains(LogType::Error, "no asset load to wait for"));
    EXPECT_TRUE(op.IsDown());
    EXPECT_TRUE(op.IsDown());
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(gotAsset);
    EXPECT_FLOAT_EQ(op.GetPrograss(), 1.0f);
    EXPECT_EQ(op.GetAsset<engine::Sprite>(), nullptr);
}

// A level loads over frames with climbing progress, alone or beside the scene already there.
TEST_F(LoadOperationTest, LevelLoadsSingleOrAdditive) {
    // Each scene makes one object with its own name, so looking for that name tells whether the
    // scene is there.
    engine.RegisterScene("First", [] { engine::SceneObject::Create("first-object"); });
    engine.RegisterScene("Second", [] { engine::SceneObject::Create("second-object"); });
    struct Case {
        std::string scene;
        engine::LoadSceneMode mode;
        bool firstStays, secondThere;
    };
    // Nowhere isn't registered, so its load fails and the first scene stays even in Single mode.
    // The operation still ends, with one callback and a progress of 1.
    const std::vector<Case> cases = {
        {"Second", engine::LoadSceneMode::Single, false, true},
        {"Second", engine::LoadSceneMode::Additive, true, true},
        {"Nowhere", engine::LoadSceneMode::Single, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene + (c.mode == engine::LoadSceneMode::Single ? " single" : " additive"));
        // Loading First again also clears what the previous row left, such as the second object
        // after the additive load.
        engine.LoadScene("First");
        ASSERT_NE(engine::FindObjectByName("first-object"), nullptr);
        // Cleared once First is in place, so the check for the error message sees only this row's
        // load.
        log.Clear();
        int calls = 0;
        auto op = std::make_shared<LoadLevelOperation>(c.scene, c.mode, [&] { ++calls; });
        Seen seen;
        engine::StartRoutine(host, WaitOn(op, &seen, &calls));
        // Takes one sample before the first step and one after each frame. Four samples thus mean
        // at least three frames of loading. Neighbours may be equal, but the value must not drop.
        std::vector<float> progress{op->GetPrograss()};
        for (int i = 0; i < 20 && !seen.resumed; ++i) {
            engine.Step(0.016f);
            progress.push_back(op->GetPrograss());
        }
        ASSERT_TRUE(seen.resumed);
        EXPECT_EQ(seen.callbacksAtResume, 1);
        EXPECT_EQ(calls, 1);
        EXPECT_FLOAT_EQ(progress.front(), 0.0f);
        EXPECT_FLOAT_EQ(progress.back(), 1.0f);
        EXPECT_GE(progress.size(), 4u);
        for (std::size_t i = 1; i < progress.size(); ++i)
            EXPECT_GE(progress[i], progress[i - 1]);
        EXPECT_EQ(engine::FindObjectByName("first-object") != nullptr, c.firstStays);
        EXPECT_EQ(engine::FindObjectByName("second-object") != nullptr, c.secondThere);
        EXPECT_EQ(log.Contains(LogType::Error, "is not registered"), !c.secondThere);
        EXPECT_TRUE(host);
    }
}

// Without a type the name alone decides. For icon, which is packed as a texture and as a sprite,
// the texture comes back.
TEST_F(LoadOperationTest, UntypedLoadFromAHolderFindsAnyKind) {
    auto* textures = ABObject::Create("textures", Bundle("textures"));
    auto* datas = ABObject::Create("gamedatas", Bundle("gamedatas"));
    ASSERT_TRUE(textures->bundle);
    ASSERT_TRUE(datas->bundle);
    auto icon = textures->LoadAsset("icon");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->type(), engine::AssetType::Texture);
    auto table = datas->LoadAsset("demo_table");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->type(), engine::AssetType::Text);
    // A holder searches only its own bundle, unlike Asset::LoadAsset, which also looks in the
    // other loaded ones.
    EXPECT_EQ(textures->LoadAsset("demo_table"), nullptr);
    EXPECT_EQ(textures->LoadAsset(""), nullptr);
}

engine::Routine RunInit() {
    co_await ABMgr::Init();
}

// Does for load objects what WaitOn does for operations, but leaves progressAtResume at -1.
engine::Routine WaitOnLoad(std::shared_ptr<AssetAsync<engine::Sprite>> load, Seen* seen,
                           const int* calls) {
    co_await load;
    seen->resumed = true;
    seen->callbacksAtResume = *calls;
}

// The library over a scratch streaming-assets folder holding the built pictures bundle.
class LoadResTest : public LoadOperationTest {
  protected:
    // The base constructor has already made the host, so start-up can run on it here. The bundle
    // and both paths must be in place before RunInit begins.
    LoadResTest() {
        fs::create_directories(dir / "StreamingAssets" / "Android");
        fs::copy_file(BuiltBundles() / "textures",
                      dir / "StreamingAssets" / "Android" / "textures");
        engine::Application::set_persistentDataPath((dir / "data").string());
        engine::Application::set_streamingAssetsPath((dir / "StreamingAssets").string());
        auto handle = engine::StartRoutine(host, RunInit());
        // Fatal assertions can't be used in a constructor, so whether start-up succeeded is left
        // to a check of Loader() in the test.
        for (int i = 0; i < 10 && handle.running(); ++i)
            engine.Step(0.016f);
    }
    test_support::TempDir dir{"assets-loadres-test"};
};

// ILoadRes gives the load object: a routine waiting on it resumes after the callback, with
// the picture, or the clear stand-in when the picture or its bundle is missing.
TEST_F(LoadResTest, ILoadResReturnsTheLoadObjectAndCallsBack) {
    ASSERT_NE(Asset::Loader(), nullptr);
    // The inFlight flag says whether the bundle's load is already running when the picture is
    // asked for; gives is the name of the sprite expected back.
    struct Case {
        std::string bundle, picture;
        bool inFlight;
        std::string gives;
    };
    const std::vector<Case> cases = {
        {"textures", "icon", false, "icon"},
        {"textures", "icon", true, "icon"},
        {"textures", "no-such-picture", false, "KorvaneMask_a"},
        {"gone", "icon", false, "KorvaneMask_a"},
        {"gone", "icon", true, "KorvaneMask_a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bundle + "/" + c.picture + (c.inFlight ? " in flight" : ""));
        // Puts each row in the same state, with textures not loaded. In the rows that aren't in
        // flight, ILoadRes therefore has to load the bundle itself. On the first row there is
        // nothing to unload, and the call does nothing.
        Asset::Unload("textures", false);
        if (c.inFlight) Asset::LoadABAsync(c.bundle, nullptr, nullptr);
        int calls = 0;
        std::shared_ptr<engine::Sprite> given;
        auto load = AssetAsync<engine::Sprite>::ILoadRes(c.bundle, c.picture,
                                                         [&](std::shared_ptr<engine::Sprite> s) {
                                                             ++calls;
                                                             given = std::move(s);
                                                         });
        ASSERT_TRUE(load);
        // The object comes back before its load is done, which leaves time to start the routine
        // that waits on it.
        EXPECT_FALSE(load->isDone());
        EXPECT_EQ(load->abName, c.bundle);
        EXPECT_EQ(load->fileName, c.picture);
        Seen seen;
        engine::StartRoutine(host, WaitOnLoad(load, &seen, &calls));
        StepUntil(seen, 10);
        ASSERT_TRUE(seen.resumed);
        EXPECT_EQ(seen.callbacksAtResume, 1);
        ASSERT_TRUE(load->asset());
        EXPECT_EQ(load->asset()->name, c.gives);
        EXPECT_EQ(given, load->asset());
    }
}

TEST_F(LoadResTest, OtherKindsCallBackWithNoneAndTheFacadeLowerCases) {
    int calls = 0;
    bool gotText = true;
    auto text = AssetAsync<engine::TextAsset>::ILoadRes("textures", "icon",
                                                        [&](std::shared_ptr<engine::TextAsset> t) {
                                                            ++calls;
                                                            gotText = t != nullptr;
                                                        });
    std::shared_ptr<engine::Sprite> shown;
    Asset::LoadAssetAsync<engine::Sprite>("TEXTURES", "icon", true,
                                          [&](std::shared_ptr<engine::Sprite> s) { shown = s; });
    // The two loads may end in different frames, so the loop goes on until both have.
    for (int i = 0; i < 10 && !(text->isDone() && shown); ++i)
        engine.Step(0.016f);
    EXPECT_TRUE(text->isDone());
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(gotText);
    EXPECT_EQ(text->asset(), nullptr);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->name, "icon");
}

}  // namespace
}  // namespace Korvane::Asset
