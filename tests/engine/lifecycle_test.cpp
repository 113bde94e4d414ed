/*
 * Checks when and in what order the engine calls component callbacks, destroys objects and loads
 * scenes, and how parenting and rect layout place things. The callback tests put a Recorder on an
 * object, step the engine by a chosen time and compare the events noted meanwhile. Those events
 * reach the fixture's vector through a global pointer that is set only while a test runs. The
 * hierarchy and layout tests need no frames and read the transforms directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/transform.h"

namespace engine {
namespace {

// Null outside a running test; Recorder then drops its events.
std::vector<std::string>* g_events = nullptr;

// Notes each callback as "tag.Callback", so that several recorders can share one list. Fixed steps
// are only counted, as their number per frame depends on the time stepped and would clutter the
// compared lists.
class Recorder : public Component {
  public:
    explicit Recorder(std::string tag = "r") : tag_(std::move(tag)) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { ++fixedCount; }
    void Update() override {
        Note("Update");
        if (throwInUpdate) throw std::runtime_error("boom");
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    int fixedCount = 0;
    bool throwInUpdate = false;

  private:
    void Note(const char* what) {
        if (g_events) g_events->push_back(tag_ + "." + what);
    }
    std::string tag_;
};

class LifecycleTest : public ::testing::Test {
  protected:
    void SetUp() override { g_events = &events; }
    // The vector is declared after the engine and so is destroyed before it. Clearing the pointer
    // first keeps a callback run during the engine's destruction from writing to a dead vector.
    void TearDown() override { g_events = nullptr; }
    // Empties the list as it returns it, so each comparison covers only what happened since the
    // last call.
    std::vector<std::string> Take() {
        auto out = events;
        events.clear();
        return out;
    }
    Engine engine;
    std::vector<std::string> events;
};

using V = std::vector<std::string>;

TEST_F(LifecycleTest, StartRunsInTheNextFrameBeforeTheFirstUpdate) {
    auto* o = SceneObject::Create("a");
    o->AddComponent<Recorder>();
    // Awake and OnEnable run inside AddComponent, before any frame; Start waits for the next Step.
    EXPECT_EQ(Take(), (V{"r.Awake", "r.OnEnable"}));
    engine.Step(0.01f);
    EXPECT_EQ(Take(), (V{"r.Start", "r.Update", "r.LateUpdate"}));
    engine.Step(0.01f);
    EXPECT_EQ(Take(), (V{"r.Update", "r.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesOnlyWhenActivated) {
    auto* parent = SceneObject::Create("p");
    // Switched off before the child exists, so the child's component is added under an inactive
    // parent and gets no Awake.
    parent->SetActive(false);
    auto* child = SceneObject::Create("c", parent);
    child->AddComponent<Recorder>();
    engine.Step(0.01f);
    EXPECT_TRUE(Take().empty());
    parent->SetActive(true);
    // Activating the parent wakes the child's component at once, but its Start still waits for a
    // frame.
    EXPECT_EQ(Take(), (V{"r.Awake", "r.OnEnable"}));
    engine.Step(0.01f);
    EXPECT_EQ(Take(), (V{"r.Start", "r.Update", "r.LateUpdate"}));
    parent->SetActive(false);
    EXPECT_EQ(Take(), (V{"r.OnDisable"}));
    // The child's own flag is untouched; it is inactive only through its parent.
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
}

TEST_F(LifecycleTest, DisabledComponentSkipsUpdatesButKeepsItsState) {
    auto* r = SceneObject::Create("a")->AddComponent<Recorder>();
    engine.Step(0.01f);
    Take();
    r->set_enabled(false);
    engine.Step(0.01f);
    EXPECT_EQ(Take(), (V{"r.OnDisable"}));
    r->set_enabled(true);
    engine.Step(0.01f);
    // No second Awake or Start: enabling again resumes the same component.
    EXPECT_EQ(Take(), (V{"r.OnEnable", "r.Update", "r.LateUpdate"}));
}

TEST_F(LifecycleTest, DeferredDestroyHappensAtTheEndOfTheFrameAndHandlesReadNull) {
    auto* parent = SceneObject::Create("p");
    parent->AddComponent<Recorder>("p");
    auto* child = SceneObject::Create("c", parent);
    child->AddComponent<Recorder>("c");
    Ref<SceneObject> pref(parent), cref(child);
    Ref<Recorder> rec(child->GetComponent<Recorder>());
    engine.Step(0.01f);
    Take();
    // Only queues the parent. Both objects still get Update and LateUpdate in the next Step, and
    // the child goes with its parent. All OnDisable calls come before the first OnDestroy.
    Destroy(parent);
    EXPECT_TRUE(pref);  // still there until the frame ends
    engine.Step(0.01f);
    EXPECT_EQ(Take(), (V{"p.Update", "c.Update", "p.LateUpdate", "c.LateUpdate", "p.OnDisable",
                         "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}));
    EXPECT_FALSE(pref);
    EXPECT_FALSE(cref);
    EXPECT_FALSE(rec);
    EXPECT_EQ(rec.get(), nullptr);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForGameTime) {
    Ref<SceneObject> o(SceneObject::Create("a"));
    // Four steps of 0.1 bring game time to 0.4, short of the delay; the fifth reaches 0.5.
    Destroy(o.get(), 0.5f);
    for (int i = 0; i < 4; ++i)
        engine.Step(0.1f);
    EXPECT_TRUE(o);
    engine.Step(0.1f);
    EXPECT_FALSE(o);
}

TEST_F(LifecycleTest, DestroyImmediateRemovesAtOnceAndHandlesDoNotRevive) {
    auto* o = SceneObject::Create("a");
    Ref<SceneObject> ref(o);
    DestroyImmediate(o);
    EXPECT_FALSE(ref);
    // A new object may reuse the slot; the old handle must still read null.
    auto* again = SceneObject::Create("b");
    EXPECT_FALSE(ref);
    EXPECT_TRUE(Ref<SceneObject>(again));
}

TEST_F(LifecycleTest, ExceptionInUpdateIsLoggedAndOthersGoOn) {
    LogCapture log;
    auto* bad = SceneObject::Create("bad")->AddComponent<Recorder>("bad");
    // Created after the throwing one, so its Update shows that the loop goes on past the
    // exception.
    SceneObject::Create("good")->AddComponent<Recorder>("good");
    bad->throwInUpdate = true;
    engine.Step(0.01f);
    auto ev = Take();
    EXPECT_NE(std::find(ev.begin(), ev.end(), "good.Update"), ev.end());
    EXPECT_TRUE(log.Contains(LogType::Exception, "boom"));
}

TEST_F(LifecycleTest, FixedStepsFollowScaledTime) {
    auto* r = SceneObject::Create("a")->AddComponent<Recorder>();
    engine.Step(0.0f);
    engine.Step(0.05f);  // two fixed steps of 0.02, 0.01 carried
    EXPECT_EQ(r->fixedCount, 2);
    // The 0.01 carried over plus this 0.01 makes one more full step of 0.02.
    engine.Step(0.01f);
    EXPECT_EQ(r->fixedCount, 3);
    // At scale zero no game time passes, so no fixed step runs, while the unscaled delta still
    // reads the real 0.1.
    Time::set_timeScale(0);
    engine.Step(0.1f);
    EXPECT_EQ(r->fixedCount, 3);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
}

TEST_F(LifecycleTest, SceneLoadKeepsOnlyPersistentObjects) {
    int built = 0;
    engine.RegisterScene("Main", [&] {
        ++built;
        SceneObject::Create("scene-object");
    });
    engine.RegisterScene("Other", [] { SceneObject::Create("other-object"); });
    engine.Boot("Main");
    auto* kept = SceneObject::Create("kept");
    DontDestroyOnLoad(kept);
    Ref<SceneObject> sceneObj(FindObjectByName("scene-object"));
    ASSERT_TRUE(sceneObj);
    // Takes effect within the call: the old scene's object is gone without a Step.
    engine.LoadScene("Other");
    EXPECT_FALSE(sceneObj);
    EXPECT_NE(FindObjectByName("kept"), nullptr);
    EXPECT_NE(FindObjectByName("other-object"), nullptr);
    EXPECT_EQ(engine.activeScene()->name(), "Other");

    auto op = engine.LoadSceneAsync("Main");
    int frames = 0;
    // The frame limit keeps a load that never finishes from hanging the test.
    while (!op->isDone() && frames < 20) {
        engine.Step(0.016f);
        ++frames;
        if (!op->isDone()) {
            EXPECT_LE(op->progress(), 0.9f);
        }
    }
    EXPECT_TRUE(op->isDone());
    EXPECT_GT(frames, 1);
    // Built once by Boot and once by the asynchronous load.
    EXPECT_EQ(built, 2);
    EXPECT_EQ(FindObjectByName("other-object"), nullptr);
}

TEST_F(LifecycleTest, StartupHooksRunAroundTheFirstSceneLoad) {
    std::vector<std::string> order;
    // Registered in reverse, so the order checked below comes from the moment and not from
    // registration.
    engine.AddStartupHook(StartupMoment::AfterSceneLoad, "after",
                          [&] { order.push_back("after"); });
    engine.AddStartupHook(StartupMoment::BeforeSceneLoad, "before",
                          [&] { order.push_back("before"); });
    engine.RegisterScene("Main", [&] { order.push_back("scene"); });
    engine.Boot("Main");
    EXPECT_EQ(order, (V{"before", "scene", "after"}));
}

TEST_F(LifecycleTest, FindPathsAndSiblingOrder) {
    auto* root = SceneObject::Create("root");
    auto* a = SceneObject::Create("a", root);
    auto* b = SceneObject::Create("b", root);
    auto* deep = SceneObject::Create("deep", a);
    a->SetActive(false);
    EXPECT_EQ(root->Find("a/deep"), deep);  // inactive included
    EXPECT_EQ(root->Find("b"), b);
    EXPECT_EQ(root->Find("missing"), nullptr);
    EXPECT_EQ(FindObjectByName("deep"), nullptr);  // search by name sees only active objects
    // Moves a behind b, so their indexes swap.
    a->SetAsLastSibling();
    EXPECT_EQ(root->GetChild(0), b);
    EXPECT_EQ(root->GetChild(1), a);
    EXPECT_EQ(a->GetSiblingIndex(), 1u);
}

TEST_F(LifecycleTest, SetParentKeepsWorldPosition) {
    auto* p = SceneObject::Create("p");
    p->transform()->set_localPosition({100, 50, 0});
    p->transform()->set_localScale({2, 2, 1});
    auto* c = SceneObject::Create("c");
    c->transform()->set_localPosition({10, 10, 0});
    // Keeping the world position recomputes the local one through the parent's offset and scale:
    // (10 - 100) / 2 = -45.
    c->SetParent(p, true);
    Vector3 w = c->transform()->position();
    EXPECT_NEAR(w.x, 10, 1e-4);
    EXPECT_NEAR(w.y, 10, 1e-4);
    EXPECT_NEAR(c->transform()->localPosition().x, -45, 1e-4);
    // Here the local numbers are kept instead, so with no parent the world x becomes -45.
    c->SetParent(nullptr, false);
    EXPECT_NEAR(c->transform()->position().x, -45, 1e-4);
}

TEST_F(LifecycleTest, RectLayoutFollowsAnchorsAndPivot) {
    auto* canvas = SceneObject::Create("canvas", nullptr, true);
    canvas->rectTransform()->SetRootSize({640, 1136});
    // Half the root size, which puts the canvas's bottom-left corner at the world origin, so the
    // numbers below can be read as screen points.
    canvas->transform()->set_localPosition({320, 568, 0});
    auto* stretch = SceneObject::Create("stretch", canvas, true);
    auto* rt = stretch->rectTransform();
    rt->set_anchorMin({0, 0});
    rt->set_anchorMax({1, 1});
    // With anchors on opposite corners the delta is added to the parent's size: 640 - 40 = 600 and
    // 1136 - 40 = 1096.
    rt->set_sizeDelta({-40, -40});
    EXPECT_EQ(rt->rect().size(), (Vector2{600, 1096}));
    auto* corner = SceneObject::Create("corner", canvas, true);
    auto* ct = corner->rectTransform();
    ct->set_anchorMin({0, 0});
    ct->set_anchorMax({0, 0});
    // Anchors and pivot all at the bottom left make the anchored position that corner's place and
    // the size delta the plain size.
    ct->set_pivot({0, 0});
    ct->set_anchoredPosition({10, 20});
    ct->set_sizeDelta({50, 60});
    Vector3 corners[4];
    ct->GetWorldCorners(corners);
    EXPECT_NEAR(corners[0].x, 10, 1e-4);
    EXPECT_NEAR(corners[0].y, 20, 1e-4);
    // Corner 2 is opposite corner 0: 10 + 50 = 60 and 20 + 60 = 80.
    EXPECT_NEAR(corners[2].x, 60, 1e-4);
    EXPECT_NEAR(corners[2].y, 80, 1e-4);
    Vector2 local;
    ASSERT_TRUE(RectTransform::ScreenPointToLocalPointInRectangle(ct, {35, 50}, &local));
    // Local points are measured from the pivot at (10, 20): 35 - 10 = 25 and 50 - 20 = 30.
    EXPECT_NEAR(local.x, 25, 1e-4);
    EXPECT_NEAR(local.y, 30, 1e-4);
    EXPECT_TRUE(RectTransform::RectangleContainsScreenPoint(ct, {35, 50}));
    EXPECT_FALSE(RectTransform::RectangleContainsScreenPoint(ct, {5, 50}));
    // A quarter turn about the pivot at (10, 20) makes the rect cover x from -50 to 10 and y from
    // 20 to 70. A point at x 5, left of it before, is now inside.
    ct->set_localEulerAngles({0, 0, 90});
    EXPECT_TRUE(RectTransform::RectangleContainsScreenPoint(ct, {5, 30}));
}

}  // namespace
}  // namespace engine
