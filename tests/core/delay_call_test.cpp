/*
 * Tests two hosts for delayed work: DelayCallAction, which lives on its own root object, and
 * CoroutineManager, which lives on the game manager object supplied by a hook. Both run delayed
 * calls and named routines, and DelayCallAction also runs named callbacks each frame. The tests
 * start work, step the engine by hand and compare the ordered log of what ran, so they pin order
 * as well as effect. Work advances only when the engine steps, and delays follow scaled game time.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/CoroutineManager.h"
#include "core/DelayCallAction.h"
#include "core/hooks.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/routine.h"
#include "tests/support/engine_fixture.h"

namespace delay_call_test {

using engine::RoutineHandle;
using Korvane::Core::CoroutineManager;
using Korvane::Core::DelayCallAction;
using Korvane::Core::ExCoroutine;
using Korvane::Core::WaitStopCoroutine;
using V = std::vector<std::string>;

// Notes when its routine's frame goes, which is when the routine is stopped.
struct Farewell {
    // Not owned. The vector has to outlive the routine, because the destructor writes to it.
    V* log;
    std::string tag;
    ~Farewell() { log->push_back(tag + " stopped"); }
};

// Notes each frame it runs, until stopped.
engine::Routine Ticker(V* log, std::string tag) {
    // Built before the first wait, so it sits in the routine's frame until that frame is
    // destroyed. The tag is taken by value for the same reason: a reference could dangle once the
    // starting call returns.
    Farewell farewell{log, tag};
    // Runs inside the call that starts the routine, so this entry appears before any engine step.
    log->push_back(tag + " started");
    for (;;) {
        co_await engine::NextFrame();
        log->push_back(tag);
    }
}

class DelayCallTest : public test_support::EngineTest {
  protected:
    // EXPECT is used because ASSERT can't appear in a function that returns a value.
    DelayCallAction& host() {
        DelayCallAction* h = DelayCallAction::Instance();
        EXPECT_NE(h, nullptr);
        return *h;
    }
    std::function<void()> Note(std::string tag) {
        return [this, tag] { calls.push_back(tag); };
    }
    // Clears the log first, so the result holds only what this step caused. The entries also stay
    // in calls, so tests clear it before checking what a later direct call logs. A step of 0.25 is
    // exact in binary, so two of them make exactly 0.5.
    V Frame(float dt = 0.25f) {
        calls.clear();
        engine.Step(dt);
        return calls;
    }

    // Stop every Ticker before a test ends: this vector is destroyed before the inherited engine,
    // and a farewell written after that would go to a dead object.
    V calls;
};

TEST_F(DelayCallTest, LivesOnItsOwnRootAcrossSceneLoads) {
    engine::SceneObject* o = host().gameObject();
    EXPECT_EQ(o->name(), "[DelayCallAction]");
    EXPECT_EQ(o->parent(), nullptr);
    EXPECT_EQ(o->scene(), engine.keptScene());
}

// calledInFrame is the engine's frame number at the call, or empty when the action must not run
// within the given frames.
struct DelayCase {
    const char* what;
    std::function<void(DelayCallAction&, std::function<void()>)> start;
    float timeScale;
    int frames;
    std::optional<std::int64_t> calledInFrame;
};

TEST(DelayCallTimingTest, DelaysCountGameTimeAndNeverEndInTheCall) {
    // With steps of 0.25 s, a 0.5 s delay ends in frame 2. At half speed each step counts 0.125 s,
    // so it takes until frame 4, and at speed 0 it never ends. NextFrame counts frames, so stopped
    // time doesn't hold it back.
    const DelayCase cases[] = {
        {"zero seconds", [](DelayCallAction& h, auto a) { h.DelayStart(0, a); }, 1, 3, 1},
        {"half a second", [](DelayCallAction& h, auto a) { h.DelayStart(0.5f, a); }, 1, 5, 2},
        {"the other name", [](DelayCallAction& h, auto a) { h.DelayAction(0.5f, a); }, 1, 5, 2},
        {"half speed", [](DelayCallAction& h, auto a) { h.DelayStart(0.5f, a); }, 0.5f, 5, 4},
        {"stopped game time", [](DelayCallAction& h, auto a) { h.DelayStart(0.5f, a); }, 0, 20,
         std::nullopt},
        {"next frame", [](DelayCallAction& h, auto a) { h.NextFrame(a); }, 1, 3, 1},
        {"next frame, game time stopped", [](DelayCallAction& h, auto a) { h.NextFrame(a); }, 0, 3,
         1},
        {"a routine started elsewhere",
         [](DelayCallAction& h, auto a) {
             // DelayFloat only makes the routine; nothing runs until StartRoutine puts it on a
             // host.
             engine::StartRoutine(&h, DelayCallAction::DelayFloat(0.5f, a));
         },
         1, 5, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine for each case restarts the frame count and leaves no work over from the
        // case before. Instance is called after this so that the host belongs to this engine.
        engine::Engine run;
        run.time().timeScale = c.timeScale;
        std::optional<std::int64_t> called;
        c.start(*DelayCallAction::Instance(), [&] { called = engine::Time::frameCount(); });
        // Even a delay of zero must wait for a step and not run inside the starting call.
        EXPECT_FALSE(called);
        for (int i = 0; i < c.frames; ++i)
            run.Step(0.25f);
        EXPECT_EQ(called, c.calledInFrame);
    }
}

TEST_F(DelayCallTest, AThrowingDelayedActionIsLogged) {
    host().DelayStart(0, [] { throw std::runtime_error("late failure"); });
    // Due in the same frame as the throwing action and started after it, so it shows that the
    // exception doesn't stop the others.
    host().DelayStart(0, Note("other"));
    EXPECT_EQ(Frame(), V{"other"});
    EXPECT_TRUE(log.Contains(engine::LogType::Exception, "late failure"));
}

TEST_F(DelayCallTest, NamedRoutinesAreReplacedAndStoppedByName) {
    host().AddCoroutine("tick", Ticker(&calls, "old"));
    Frame();
    calls.clear();
    host().AddCoroutine("tick", Ticker(&calls, "new"));
    // The old one is gone before the new one takes its first step.
    EXPECT_EQ(calls, (V{"old stopped", "new started"}));
    host().AddCoroutine("other", Ticker(&calls, "other"));
    EXPECT_EQ(Frame(), (V{"new", "other"}));

    calls.clear();
    host().RemoveCoroutine("tick");
    // Removing an unknown name does nothing, as the exact log below confirms.
    host().RemoveCoroutine("unknown");
    EXPECT_EQ(calls, V{"new stopped"});
    EXPECT_EQ(Frame(), V{"other"});

    calls.clear();
    // Stops the routines within the call, without waiting for a step.
    host().RemoveAllCoroutine();
    EXPECT_EQ(calls, V{"other stopped"});
    EXPECT_EQ(Frame(), V{});
}

// ---- per-frame callbacks ----

TEST_F(DelayCallTest, UpdateActionsRunInOrderWithTheGameTimeStep) {
    std::vector<float> steps;
    host().AddUpdateAction("a", [&](float dt) {
        calls.push_back("a");
        steps.push_back(dt);
    });
    host().AddUpdateAction("b", [&](float) { calls.push_back("b"); });
    // The callback receives scaled time, so a step of 0.25 at half speed arrives as 0.125.
    engine.time().timeScale = 0.5f;
    EXPECT_EQ(Frame(), (V{"a", "b"}));
    EXPECT_EQ(steps, std::vector<float>{0.125f});
    // Replacing moves the name to the end.
    host().AddUpdateAction("a", [&](float) { calls.push_back("a2"); });
    EXPECT_EQ(Frame(), (V{"b", "a2"}));
    host().RemoveUpdateAction("b");
    EXPECT_EQ(Frame(), V{"a2"});
    host().RemoveAllUpdateAction();
    EXPECT_EQ(Frame(), V{});
}

struct PassCase {
    const char* what;
    // Done by "first", the first of the callbacks first, second and third.
    std::function<void(DelayCallAction&, V&)> duringFirst;
    // Expected calls in the step where the change is made, and in the step after it.
    V pass1, pass2;
};

TEST(DelayCallPassTest, CallbacksChangingTheMapDuringAPass) {
    // Removals count at once, even for callbacks the running pass hasn't reached. Additions and
    // replacements wait until the pass ends, so the old "third" still runs once. A callback that
    // removes itself is still executing at that moment, so the host has to keep it alive until it
    // returns.
    const PassCase cases[] = {
        {"adding a new name: from the next pass on",
         [](DelayCallAction& h, V& calls) {
             h.AddUpdateAction("late", [&calls](float) { calls.push_back("late"); });
         },
         {"first", "second", "third"},
         {"first", "second", "third", "late"}},
        {"replacing a later one: it still runs in this pass",
         [](DelayCallAction& h, V& calls) {
             h.AddUpdateAction("third", [&calls](float) { calls.push_back("third2"); });
         },
         {"first", "second", "third"},
         {"first", "second", "third2"}},
        {"removing a later one: it doesn't run",
         [](DelayCallAction& h, V&) { h.RemoveUpdateAction("second"); },
         {"first", "third"},
         {"first", "third"}},
        {"removing itself",
         [](DelayCallAction& h, V&) { h.RemoveUpdateAction("first"); },
         {"first", "second", "third"},
         {"second", "third"}},
        {"removing all", [](DelayCallAction& h, V&) { h.RemoveAllUpdateAction(); }, {"first"}, {}},
        {"removing all, then adding: the addition survives",
         [](DelayCallAction& h, V& calls) {
             // Removing all must drop what was there before but not the addition that follows
             // while the same pass is still running.
             h.RemoveAllUpdateAction();
             h.AddUpdateAction("late", [&calls](float) { calls.push_back("late"); });
         },
         {"first"},
         {"late"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Engine run;
        DelayCallAction& h = *DelayCallAction::Instance();
        V calls;
        // Limits the change to the first pass; otherwise "first" would repeat it in the second and
        // blur what pass2 shows.
        bool done = false;
        h.AddUpdateAction("first", [&](float) {
            calls.push_back("first");
            if (!done) {
                done = true;
                c.duringFirst(h, calls);
            }
        });
        for (const char* name : {"second", "third"})
            h.AddUpdateAction(name, [&calls, name](float) { calls.push_back(name); });
        run.Step(0.25f);
        EXPECT_EQ(calls, c.pass1);
        calls.clear();
        run.Step(0.25f);
        EXPECT_EQ(calls, c.pass2);
    }
}

TEST_F(DelayCallTest, AThrowingUpdateActionEndsNothingButItself) {
    // Registered first, so that "good" running after it proves the pass went on.
    host().AddUpdateAction("bad", [&](float) {
        calls.push_back("bad");
        throw std::runtime_error("frame failure");
    });
    host().AddUpdateAction("good", [&](float) {
        calls.push_back("good");
        // Added during the pass: joins when it ends, even though a callback threw.
        host().AddUpdateAction("joined", [&](float) { calls.push_back("joined"); });
    });
    EXPECT_EQ(Frame(), (V{"bad", "good"}));
    EXPECT_TRUE(log.Contains(engine::LogType::Exception, "frame failure"));
    // The pass is over, so this replaces "bad" at once rather than waiting for a pass.
    host().AddUpdateAction("bad", [&](float) { calls.push_back("fixed"); });
    // The order is now good, joined, bad. Taking out "joined" leaves good and the new "bad".
    // During the next pass "good" adds "joined" again, but too late for it to run in that pass.
    host().RemoveUpdateAction("joined");
    EXPECT_EQ(Frame(), (V{"good", "fixed"}));
}

// ---- stopping a routine on a later frame ----

engine::Routine WaitForStop(V* log, RoutineHandle target) {
    co_await std::make_shared<WaitStopCoroutine>(target);
    // Records the target's state at the moment of waking, which shows that the wait ends after the
    // stop and not before it.
    log->push_back(target.running() ? "resumed, target running" : "resumed, target stopped");
}

TEST_F(DelayCallTest, WaitStopCoroutineResumesOnceTheRoutineIsStopped) {
    RoutineHandle ticker = engine::StartRoutine(&host(), Ticker(&calls, "t"));
    engine::StartRoutine(&host(), WaitForStop(&calls, ticker));
    EXPECT_TRUE(ticker.running());  // not stopped within the call
    // The ticker gets one tick before it is stopped, so "t" appears once although three steps run.
    for (int i = 0; i < 3; ++i)
        engine.Step(0.25f);
    EXPECT_EQ(calls, (V{"t started", "t", "t stopped", "resumed, target stopped"}));
}

TEST_F(DelayCallTest, ExCoroutineStopsOnALaterFrameThenCallsBack) {
    RoutineHandle ticker = engine::StartRoutine(&host(), Ticker(&calls, "t"));
    ExCoroutine::WaitStop(ticker, Note("stop action"));
    // An empty handle and a null action must both be accepted; the log below shows no trace of
    // this call.
    ExCoroutine::WaitStop(RoutineHandle(), nullptr);  // nothing to stop, no action
    EXPECT_TRUE(ticker.running());
    engine.Step(0.25f);
    engine.Step(0.25f);
    EXPECT_FALSE(ticker.running());
    EXPECT_EQ(calls, (V{"t started", "t", "t stopped", "stop action"}));
}

// ---- CoroutineManager ----

class CoroutineManagerTest : public DelayCallTest {
  protected:
    void SetUp() override {
        gameManager = engine::SceneObject::Create("GameManager");
        // Reads gameManager on each call, so a test can swap in another object and the hook will
        // find it.
        Korvane::Core::CoreHooks::Get().gameManagerObject = [this] { return gameManager.get(); };
    }
    // The hook captures this fixture, so it must be cleared before the fixture is gone.
    void TearDown() override { Korvane::Core::CoreHooks::Get().gameManagerObject = nullptr; }
    engine::Ref<engine::SceneObject> gameManager;
};

TEST_F(CoroutineManagerTest, LivesOnTheGameManagerObject) {
    CoroutineManager* cm = CoroutineManager::Instance();
    ASSERT_NE(cm, nullptr);
    EXPECT_EQ(cm->gameObject(), gameManager.get());
    // A second call must find the existing component and not add another, which the count below
    // confirms.
    EXPECT_EQ(CoroutineManager::Instance(), cm);
    EXPECT_EQ(gameManager->GetComponents<CoroutineManager>().size(), 1u);
}

TEST_F(CoroutineManagerTest, WithoutAGameManagerThereIsNone) {
    Korvane::Core::CoreHooks::Get().gameManagerObject = nullptr;
    EXPECT_EQ(CoroutineManager::Instance(), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "CoroutineManager has no home"));
    // A hook that returns null is handled like a hook that isn't set.
    Korvane::Core::CoreHooks::Get().gameManagerObject = [] { return nullptr; };
    EXPECT_EQ(CoroutineManager::Instance(), nullptr);
}

TEST_F(CoroutineManagerTest, DelaysByGameTimeOrByOneFrame) {
    CoroutineManager* cm = CoroutineManager::Instance();
    // The argument's type picks the meaning: a float is seconds and an int means the next frame.
    // So 0.0f needs its suffix to test the seconds form.
    cm->DelayStart(0.5f, Note("half a second"));
    cm->DelayStart(1, Note("next frame"));
    cm->DelayStart(5, Note("also next frame"));  // the count doesn't matter
    cm->DelayStart(0.0f, Note("zero seconds"));
    EXPECT_EQ(calls, V{});
    // Calls due in the same frame run in the order they were started. The half second needs one
    // more step.
    EXPECT_EQ(Frame(), (V{"next frame", "also next frame", "zero seconds"}));
    EXPECT_EQ(Frame(), V{"half a second"});

    // A paused game stretches the delay.
    cm->DelayStart(0.5f, Note("paused"));
    engine.time().timeScale = 0;
    // Ten steps at speed 0 add nothing to the delay, so it still needs two full steps once time
    // runs again.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Frame(), V{});
    engine.time().timeScale = 1;
    Frame();
    EXPECT_EQ(Frame(), V{"paused"});
}

// A level's ending outlives the level, and the host's routines end with the game manager.
TEST_F(CoroutineManagerTest, RoutinesOutliveTheCallerButNotTheGameManager) {
    engine::SceneObject* level = engine::SceneObject::Create("Mission1");
    CoroutineManager::Instance()->DelayStart(0.5f, Note("wake window"));
    // The routine is hosted on the game manager object, so destroying the level doesn't end it.
    engine::Destroy(level);
    Frame();
    EXPECT_EQ(Frame(), V{"wake window"});

    CoroutineManager::Instance()->AddCoroutine("tick", Ticker(&calls, "t"));
    CoroutineManager::Instance()->DelayStart(0.5f, Note("never"));
    // Drops "t started", so that the log begins at the destruction.
    calls.clear();
    engine::Destroy(gameManager.get());
    for (int i = 0; i < 3; ++i)
        engine.Step(0.25f);
    // The ticker still runs once in the step after Destroy and is then stopped with its host. The
    // delayed call needed two steps, so it is lost.
    EXPECT_EQ(calls, (V{"t", "t stopped"}));

    // A new game manager gets a new host.
    gameManager = engine::SceneObject::Create("GameManager");
    // The old host went with the old object, so Instance must look up the hook's object again and
    // not return a remembered pointer.
    CoroutineManager* again = CoroutineManager::Instance();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->gameObject(), gameManager.get());
}

TEST_F(CoroutineManagerTest, NamedRoutinesAreReplacedAndRemoved) {
    CoroutineManager* cm = CoroutineManager::Instance();
    cm->AddCoroutine("tick", Ticker(&calls, "old"));
    cm->AddCoroutine("tick", Ticker(&calls, "new"));
    // No step lies between the two calls, so the replacement itself stops the old routine before
    // starting the new one.
    EXPECT_EQ(calls, (V{"old started", "old stopped", "new started"}));
    calls.clear();
    cm->RemoveCoroutine("tick");
    EXPECT_EQ(calls, V{"new stopped"});
    EXPECT_EQ(Frame(), V{});
}

}  // namespace delay_call_test
