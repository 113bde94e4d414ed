/*
 * Covers singletons that live as components on scene objects, plain ones that live outside the
 * scene, and the holders that serve classes with a base of their own. A component class may name
 * its object path and say whether the object outlives scene loads; Instance finds or builds that
 * object on first use. Much of the rest concerns endings: disposing allows a new instance, while
 * destroying a self-managed component singleton by other means blocks it until the next engine
 * run. Plain singletons do not depend on a run, so their tests dispose of what they made.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/MonoSingleton.h"
#include "core/Singleton.h"
#include "platform/engine/engine.h"

namespace singleton_test {

using engine::SceneObject;
using Korvane::Core::MonoSingleton;
using Korvane::Core::MonoSingletonAttribute;
using Korvane::Core::MonoSingletonProperty;
using Korvane::Core::Singleton;
using Korvane::Core::SingletonProperty;

// The slash in the path separates parent from child, so the object AdService sits under K_SDK. The
// counter shows whether initialisation ran once or again.
class AdService : public MonoSingleton<AdService> {
  public:
    static constexpr MonoSingletonAttribute kMonoSingleton{"K_SDK/AdService"};
    void OnSingletonInit() override { ++inits; }
    int inits = 0;
};

class ShopService : public MonoSingleton<ShopService> {
  public:
    static constexpr MonoSingletonAttribute kMonoSingleton{"K_SDK/ShopService"};
};

// Has no path attribute, so it lands under the default root with its class name as the object
// name.
class Unplaced : public MonoSingleton<Unplaced> {};

class SceneBound : public MonoSingleton<SceneBound> {
  public:
    // The second argument turns persistence off: the object stays out of the kept scene.
    static constexpr MonoSingletonAttribute kMonoSingleton{"Level/SceneBound", false};
};

class Pathless : public MonoSingleton<Pathless> {
  public:
    static constexpr MonoSingletonAttribute kMonoSingleton{""};
};

class PathlessTransient : public MonoSingleton<PathlessTransient> {
  public:
    static constexpr MonoSingletonAttribute kMonoSingleton{"", false};
};

class BaseWithPath : public MonoSingleton<BaseWithPath> {
  public:
    static constexpr MonoSingletonAttribute kMonoSingleton{"[Base]/Holder"};
};
// Instance is inherited from MonoSingleton<BaseWithPath>, so the call works on the base type and
// uses the base's path.
class DerivedKeepsPath : public BaseWithPath {};

// A component with a base of its own, served by the holder.
class HeldService : public engine::Component, public Korvane::Core::ISingleton {
  public:
    void OnSingletonInit() override {}
};

// Climbs from the object to its root, putting each name in front, which gives root first:
// {"K_SDK", "AdService"}. A null object gives an empty path.
std::vector<std::string> PathOf(const SceneObject* o) {
    std::vector<std::string> names;
    for (; o; o = o->parent())
        names.insert(names.begin(), o->name());
    return names;
}

// Looks at the scene's roots and not at their children; each match adds 1.
int CountRootsNamed(engine::Scene* scene, const std::string& name) {
    int n = 0;
    for (auto& r : scene->roots())
        n += r->name() == name;
    return n;
}

// A new engine for each test means a new run, so no component singleton or gone mark carries over
// from the test before.
class MonoSingletonTest : public ::testing::Test {
  protected:
    engine::Engine engine;
};

using Path = std::vector<std::string>;

TEST_F(MonoSingletonTest, SingletonsUnderOneRootShareItAndTheRootIsKept) {
    AdService* ad = AdService::Instance();
    ShopService* shop = ShopService::Instance();
    ASSERT_TRUE(ad && shop);
    EXPECT_EQ(PathOf(ad->gameObject()), (Path{"K_SDK", "AdService"}));
    EXPECT_EQ(PathOf(shop->gameObject()), (Path{"K_SDK", "ShopService"}));
    // Compares the parent objects themselves, since two separate roots both named K_SDK would pass
    // the path checks above.
    EXPECT_EQ(ad->gameObject()->parent(), shop->gameObject()->parent());
    EXPECT_EQ(ad->gameObject()->scene(), engine.keptScene());
    EXPECT_EQ(AdService::Instance(), ad);
    EXPECT_EQ(ad->inits, 1);
}

TEST_F(MonoSingletonTest, AnExistingRootIsUsedAsItIs) {
    SceneObject* root = SceneObject::Create("K_SDK");
    AdService* ad = AdService::Instance();
    EXPECT_EQ(ad->gameObject()->parent(), root);
    // Instance keeps a root it creates, but one it finds stays in its own scene, and the singleton
    // lives there with it.
    EXPECT_EQ(root->scene(), engine.activeScene());  // not made persistent
}

// Not a fault, kept on purpose: the top piece is looked up among active objects only.
TEST_F(MonoSingletonTest, AnInactiveRootIsNotFoundSoASecondOneIsMade) {
    SceneObject* hidden = SceneObject::Create("K_SDK");
    hidden->SetActive(false);
    AdService* ad = AdService::Instance();
    EXPECT_NE(ad->gameObject()->parent(), hidden);
    EXPECT_EQ(hidden->childCount(), 0u);
    // The hidden root is in the active scene and the new one may be in the kept scene, so both are
    // counted: 1 + 1 = 2.
    EXPECT_EQ(CountRootsNamed(engine.activeScene(), "K_SDK") +
                  CountRootsNamed(engine.keptScene(), "K_SDK"),
              2);
}

struct PlacementCase {
    const char* what;
    // Returns the common component base, so that singletons of different types fit in one table.
    std::function<engine::Component*()> instance;
    Path path;
    bool kept;
};

TEST_F(MonoSingletonTest, ObjectPathsAndPersistence) {
    const PlacementCase cases[] = {
        {"no attribute",
         [] { return Unplaced::Instance(); },
         {"[MonoSingelton]", "Unplaced"},
         true},
        {"not kept", [] { return SceneBound::Instance(); }, {"Level", "SceneBound"}, false},
        {"empty path", [] { return Pathless::Instance(); }, {"Singleton of Pathless"}, true},
        {"empty path, not kept",
         [] { return PathlessTransient::Instance(); },
         {"Singleton of PathlessTransient"},
         false},
        {"inherited attribute",
         [] { return DerivedKeepsPath::Instance(); },
         {"[Base]", "Holder"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Component* made = c.instance();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(PathOf(made->gameObject()), c.path);
        // Compares two booleans: a case that is not kept passes in whichever scene it is, as long
        // as that is not the kept one.
        EXPECT_EQ(made->gameObject()->scene() == engine.keptScene(), c.kept);
    }
}

TEST_F(MonoSingletonTest, AComponentInTheSceneIsAdoptedAndInitialisedOnce) {
    SceneObject* holder = SceneObject::Create("Placed");
    // Adding the component by hand does not stop the later initialisation: the first Instance call
    // adopts it and the second leaves it alone, so the count is 1. The path is not used either,
    // hence no K_SDK object.
    AdService* placed = holder->AddComponent<AdService>();
    EXPECT_EQ(AdService::Instance(), placed);
    EXPECT_EQ(AdService::Instance(), placed);
    EXPECT_EQ(placed->inits, 1);
    EXPECT_EQ(engine::FindObjectByName("K_SDK"), nullptr);
}

TEST_F(MonoSingletonTest, DisposeThenInstanceInTheSameFrameMakesALastingNewOne) {
    AdService* old = AdService::Instance();
    SceneObject* oldObject = old->gameObject();
    // A Ref turns false once its object is destroyed, so it can be tested after the step, when the
    // raw pointer could no longer be followed.
    engine::Ref<SceneObject> oldRef = oldObject;
    old->Dispose();
    // No frame has passed since Dispose, so the new instance must not be put on the outgoing
    // object, even though both have the same path.
    AdService* fresh = AdService::Instance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    EXPECT_NE(fresh->gameObject(), oldObject);
    EXPECT_EQ(PathOf(fresh->gameObject()), (Path{"K_SDK", "AdService"}));
    // Lets the old object's destruction finish. Its teardown must neither clear the new instance
    // nor mark the type as gone; the second step below checks that this lasts.
    engine.Step(0.1f);
    EXPECT_FALSE(oldRef);
    EXPECT_EQ(AdService::Instance(), fresh);
    engine.Step(0.1f);
    EXPECT_EQ(AdService::Instance(), fresh);
}

TEST_F(MonoSingletonTest, DestroyedOtherThanByDisposeStaysGoneForTheRun) {
    AdService* ad = AdService::Instance();
    // Bypasses Dispose, which the type takes as the game ending: Instance returns null from then
    // on and does not build a replacement.
    engine::Destroy(ad->gameObject());
    engine.Step(0.1f);
    EXPECT_EQ(AdService::Instance(), nullptr);
    engine.Step(0.1f);
    EXPECT_EQ(AdService::Instance(), nullptr);
    EXPECT_NE(ShopService::Instance(), nullptr);  // only that type is gone
}

// Has no fixture because the first check needs to run with no engine alive.
TEST(MonoSingletonRunTest, NoneWithoutARunningGameAndAFreshStartInEachRun) {
    EXPECT_EQ(AdService::Instance(), nullptr);
    {
        engine::Engine first;
        // Takes effect without a step. The mark this leaves on the type ends with the run, so the
        // second engine can create the instance again.
        engine::DestroyImmediate(AdService::Instance()->gameObject());
        EXPECT_EQ(AdService::Instance(), nullptr);
    }
    engine::Engine second;
    EXPECT_NE(AdService::Instance(), nullptr);
}

TEST_F(MonoSingletonTest, PropertyHolderRecreatesAndDisposes) {
    HeldService* first = MonoSingletonProperty<HeldService>::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(PathOf(first->gameObject()), (Path{"[MonoSingelton]", "HeldService"}));
    EXPECT_EQ(MonoSingletonProperty<HeldService>::Instance(), first);

    // Disposing through the holder permits a new instance in the same frame, and the step after it
    // must not take that one away.
    MonoSingletonProperty<HeldService>::Dispose();
    HeldService* second = MonoSingletonProperty<HeldService>::Instance();
    EXPECT_NE(second, first);
    engine.Step(0.1f);
    EXPECT_EQ(MonoSingletonProperty<HeldService>::Instance(), second);

    engine::DestroyImmediate(second->gameObject());
    EXPECT_NE(MonoSingletonProperty<HeldService>::Instance(), nullptr);  // no quitting guard
}

// ---- plain singletons ----

std::atomic<int> g_made{0};

class Counter : public Singleton<Counter> {
  public:
    void OnSingletonInit() override { ++inits; }
    int inits = 0;

  private:
    // The constructor is private, so code outside the class cannot make a second object; the
    // creator gets in as a friend.
    friend class Korvane::Core::SingletonCreator;
    Counter() { ++g_made; }
};

class Unmakeable : public Singleton<Unmakeable> {
  public:
    // Leaves the class without a default constructor, so creation has to go through the factory
    // below, whose null result counts as failure.
    explicit Unmakeable(int) {}
    // Stands for a class that cannot be made here.
    static std::unique_ptr<Unmakeable> SingletonFactory() { return nullptr; }
};

class Tracker {
  public:
    virtual ~Tracker() = default;
};
class Plain : public Tracker, public Korvane::Core::ISingleton {
  public:
    void OnSingletonInit() override { ++inits; }
    int inits = 0;
};

TEST(SingletonTest, InstanceIsMadeOnceAndDisposeForgetsIt) {
    g_made = 0;
    auto a = Counter::Instance();
    EXPECT_EQ(Counter::Instance(), a);
    EXPECT_EQ(a->inits, 1);
    a->Dispose();
    auto b = Counter::Instance();
    // The handle a still holds the first object, so the second cannot have been given the same
    // address.
    EXPECT_NE(b, a);
    EXPECT_EQ(b->inits, 1);
    EXPECT_EQ(g_made, 2);
    b->Dispose();
}

TEST(SingletonTest, ConcurrentFirstCallsMakeExactlyOne) {
    g_made = 0;
    constexpr int kThreads = 8;
    // Holds each thread until all eight have arrived, so that their first calls fall as close
    // together as possible.
    std::latch go(kThreads);
    std::vector<Counter*> seen(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            go.arrive_and_wait();
            // Each thread writes its own element and the results are read after the joins, so the
            // vector needs no lock.
            seen[static_cast<std::size_t>(i)] = Counter::Instance().get();
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(g_made, 1);
    for (Counter* c : seen)
        EXPECT_EQ(c, seen[0]);
    Counter::Instance()->Dispose();
}

TEST(SingletonTest, AClassThatCannotBeMadeRaisesTheErrorNamingIt) {
    for (int attempt = 0; attempt < 2; ++attempt) {  // the lock is released after a failure
        try {
            Unmakeable::Instance();
            FAIL() << "no error";
        } catch (const std::logic_error& e) {
            // The message ends with the class name, with a dot where C++ writes two colons.
            EXPECT_STREQ(e.what(), "缺少构造函数   singleton_test.Unmakeable");
        }
    }
}

TEST(SingletonTest, PropertyHolderServesAClassWithItsOwnBase) {
    auto a = SingletonProperty<Plain>::Instance();
    EXPECT_EQ(SingletonProperty<Plain>::Instance(), a);
    EXPECT_EQ(a->inits, 1);
    // The class has no Dispose of its own here, so the holder does the forgetting; a keeps the old
    // object alive for the comparison below.
    SingletonProperty<Plain>::Dispose();
    EXPECT_NE(SingletonProperty<Plain>::Instance(), a);
    SingletonProperty<Plain>::Dispose();
}

}  // namespace singleton_test
