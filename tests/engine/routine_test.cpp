/*
 * Tests coroutine routines that components host: in which frame and phase a wait resumes, what
 * stops a routine, where exceptions go, how routines nest, and what two hundred of them cost.
 * StartRoutine runs a body at once up to its first unmet wait; after that engine.Step resumes it,
 * and the routine logs its frame and phase for the test to compare. Many routines also hold a copy
 * of a shared token. Its use count is one for the test plus one for each live coroutine frame
 * holding it, which shows whether a stopped routine's frame is really gone.
 */
#include "platform/engine/routine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "tests/engine/alloc_counter.h"

namespace engine {
namespace {

using V = std::vector<std::string>;

// Where a routine resumed: "frame:phase".
std::string Moment() {
    // An engine must exist. Outside a frame, as when StartRoutine runs the first stretch of a body
    // before any step, the phase is "outside". Whatever isn't a fixed step reads as "update" here,
    // the end of the frame too; Probe::Note tells those two apart.
    Engine& e = Engine::Get();
    std::string phase = "outside";
    if (e.inFrame()) phase = e.time().inFixedStep ? "fixed" : "update";
    return std::to_string(e.time().frameCount) + ":" + phase;
}

class Probe : public Component {
  public:
    void FixedUpdate() override { ++fixedSteps; }
    void Update() override {
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { lateFrame = Time::frameCount(); }

    // LateUpdate records the frame it ran in, so an "update" in that same frame means the end of
    // the frame has come: with lateFrame 1, "1:update" turns into "1:end". This relies on the
    // probe's own LateUpdate having run in the frame.
    void Note(const std::string& label = {}) {
        std::string at = Moment();
        if (at.ends_with("update") && lateFrame == Time::frameCount())
            at = std::to_string(lateFrame) + ":end";
        log.push_back(label.empty() ? at : label + " " + at);
    }

    // The wait is a parameter by value, so it lives in the coroutine frame while the routine is
    // suspended. The body uses the probe through this, so the probe must outlive the last resume.
    template <class W>
    Routine Await(W wait, std::string label = {}) {
        co_await std::move(wait);
        Note(label);
    }
    template <class W>
    Routine Loop(W wait, int times, std::string label = {}) {
        for (int i = 0; i < times; ++i) {
            // A fresh copy for each round, so a timed wait counts from its own start and doesn't
            // find itself already over.
            co_await W(wait);
            Note(label);
        }
    }
    Routine Frames(int n) {
        for (int i = 0; i < n; ++i)
            co_await NextFrame();
    }

    std::vector<std::string> log;
    std::function<void(Probe&)> onUpdate;
    int fixedSteps = 0;
    std::int64_t lateFrame = -1;
};

// Free routines: they never touch their host, so they may outlive it safely. The token's use
// count tells whether the frame still exists.
Routine Forever(std::shared_ptr<int> token, int* resumes) {
    (void)token;
    // The counter is a local of the test and is gone by the time the fixture's engine shuts down.
    // That works because shutdown destroys waiting routines without resuming them, which
    // RoutineShutdownTest checks.
    for (;;) {
        co_await NextFrame();
        ++*resumes;
    }
}

Routine Throws(std::string what, bool beforeFirstWait) {
    if (!beforeFirstWait) co_await NextFrame();
    throw std::runtime_error(what);
}

Routine Logs(V* log, std::string what, int frames) {
    for (int i = 0; i < frames; ++i)
        co_await NextFrame();
    log->push_back(what + " " + Moment());
}

struct UntilFrame : CustomWait {
    explicit UntilFrame(std::int64_t f) : frame(f) {}
    bool keepWaiting() override { return Time::frameCount() < frame; }
    std::int64_t frame;
};

// Has no engine base class: a shared pointer to a type with isDone() is enough to be awaited.
struct FakeOperation {
    bool isDone() const { return Time::frameCount() >= frame; }
    std::int64_t frame;
};

class RoutineTest : public ::testing::Test {
  protected:
    Probe* MakeProbe(const char* name = "a", SceneObject* parent = nullptr) {
        return SceneObject::Create(name, parent)->AddComponent<Probe>();
    }
    void Steps(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i)
            engine.Step(dt);
    }
    Engine engine;
};

// ---- waits ----

struct WaitCase {
    const char* label;
    std::function<Routine(Probe&)> make;
    const char* resumesAt;
};

TEST_F(RoutineTest, EachWaitResumesInItsFrameAndPhase) {
    // Frames last 0.1 s, so 0.25 s has passed in the third (0.1, 0.2, 0.3). A fixed step falls
    // within frame 1 already. A met condition and an empty handle don't suspend at all, so the
    // rest runs inside StartRoutine at "0:outside".
    const WaitCase cases[] = {
        {"seconds", [](Probe& p) { return p.Await(WaitForSeconds(0.25f)); }, "3:update"},
        {"zero seconds", [](Probe& p) { return p.Await(WaitForSeconds(0)); }, "1:update"},
        {"realtime", [](Probe& p) { return p.Await(WaitForSecondsRealtime(0.25f)); }, "3:update"},
        {"next frame", [](Probe& p) { return p.Await(NextFrame()); }, "1:update"},
        {"end of frame", [](Probe& p) { return p.Await(WaitForEndOfFrame()); }, "1:end"},
        {"fixed step", [](Probe& p) { return p.Await(WaitForFixedUpdate()); }, "1:fixed"},
        {"until",
         [](Probe& p) { return p.Await(WaitUntil([] { return Time::frameCount() >= 3; })); },
         "3:update"},
        {"while",
         [](Probe& p) { return p.Await(WaitWhile([] { return Time::frameCount() < 3; })); },
         "3:update"},
        {"custom", [](Probe& p) { return p.Await(std::make_shared<UntilFrame>(3)); }, "3:update"},
        {"async",
         [](Probe& p) { return p.Await(std::make_shared<FakeOperation>(FakeOperation{3})); },
         "3:update"},
        {"nested routine", [](Probe& p) { return p.Await(p.Frames(3)); }, "3:update"},
        {"handle", [](Probe& p) { return p.Await(StartRoutine(&p, p.Frames(3))); }, "3:update"},
        {"condition already met", [](Probe& p) { return p.Await(WaitUntil([] { return true; })); },
         "0:outside"},
        {"empty handle", [](Probe& p) { return p.Await(RoutineHandle{}); }, "0:outside"},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Puts the frame count back to 0, as the expected moments count from the start of the
        // case.
        Engine::Get().time() = TimeState{};
        Probe* p = MakeProbe();
        RoutineHandle h = StartRoutine(p, c.make(*p));
        Steps(5);
        EXPECT_EQ(p->log, V{c.resumesAt});
        EXPECT_FALSE(h.running());
        DestroyImmediate(p->gameObject());
    }
}

TEST_F(RoutineTest, ZeroWaitsStartedInAFrameResumeInALaterOne) {
    Probe* p = MakeProbe();
    p->onUpdate = [](Probe& self) {
        // Starting in the Update of frame 1 leaves the end of that frame still to come, so the end
        // wait finishes in frame 1. The other two wait for frame 2, though a wait of 0 s has
        // nothing left to count.
        if (Time::frameCount() != 1) return;
        StartRoutine(&self, self.Await(WaitForSeconds(0), "zero"));
        StartRoutine(&self, self.Await(NextFrame(), "next"));
        StartRoutine(&self, self.Await(WaitForEndOfFrame(), "end"));
    };
    Steps(3);
    EXPECT_EQ(p->log, (V{"end 1:end", "zero 2:update", "next 2:update"}));
}

TEST_F(RoutineTest, ARoutineResumesAtMostOncePerPhase) {
    Probe* p = MakeProbe();
    // The loop waits again right after it resumes. A wait of zero must not be met again in the
    // same tick, or the ten rounds would run out in frame 1.
    StartRoutine(p, p->Loop(WaitForSeconds(0), 10, "zero"));
    StartRoutine(p, p->Loop(WaitForEndOfFrame(), 10, "end"));
    Steps(2);
    EXPECT_EQ(p->log, (V{"zero 1:update", "end 1:end", "zero 2:update", "end 2:end"}));

    // Started from a routine resumed in the same phase: not in that same Tick either.
    struct Chain {
        static Routine Run(Probe* p) {
            co_await WaitForEndOfFrame();
            StartRoutine(p, p->Await(WaitForEndOfFrame(), "chained end"));
            co_await WaitForFixedUpdate();
            StartRoutine(p, p->Await(WaitForFixedUpdate(), "chained fixed"));
        }
    };
    Probe* c = MakeProbe("c");
    // The clock stands at frame 2. The chain resumes at the end of frame 3 and starts a new end
    // wait, which is due in frame 4. With 0.02 s fixed steps the next two fall in frames 4 and 6:
    // the chain resumes in the first, and the routine it starts there in the second.
    StartRoutine(c, Chain::Run(c));
    Steps(4, 0.01f);  // a fixed step every second frame
    EXPECT_EQ(c->log, (V{"chained end 4:end", "chained fixed 6:fixed"}));

    // Several fixed steps in one frame: one resume in each.
    Probe* q = MakeProbe("q");
    // 100 rounds are more than the steps that fit: 0.15 s at 0.02 s a step gives about 7. The loop
    // is thus still waiting when the counts are compared.
    StartRoutine(q, q->Loop(WaitForFixedUpdate(), 100));
    Steps(3, 0.05f);
    EXPECT_EQ(q->log.size(), static_cast<std::size_t>(q->fixedSteps));
    EXPECT_GT(q->fixedSteps, 3);
}

TEST_F(RoutineTest, ZeroTimeScaleHoldsScaledWaitsOnly) {
    Probe* p = MakeProbe();
    Time::set_timeScale(0);
    StartRoutine(p, p->Await(WaitForSeconds(0.15f), "scaled"));
    StartRoutine(p, p->Await(WaitForSecondsRealtime(0.15f), "real"));
    StartRoutine(p, p->Await(WaitForFixedUpdate(), "fixed"));
    StartRoutine(p, p->Await(WaitForSeconds(0), "zero"));
    Steps(4);
    // Real time reaches 0.2 s in frame 2, past 0.15 s. With the scale at 0 no fixed step runs and
    // scaled time stands still, yet a wait of 0 s is over, as it needs no time to pass.
    EXPECT_EQ(p->log, (V{"zero 1:update", "real 2:update"}));
    Time::set_timeScale(1);
    Steps(2);
    // Scaled time moves again from frame 5: 0.1 s there and 0.2 s in frame 6, where the 0.15 s
    // wait ends.
    EXPECT_EQ(p->log, (V{"zero 1:update", "real 2:update", "fixed 5:fixed", "scaled 6:update"}));
}

// ---- stopping ----

TEST_F(RoutineTest, StopByHandleNameAndAll) {
    Probe* a = MakeProbe("a");
    Probe* b = MakeProbe("b");
    auto token = std::make_shared<int>();
    int resumes = 0;
    RoutineHandle first = StartRoutine(a, Forever(token, &resumes), "first");
    RoutineHandle blinkA1 = StartRoutine(a, Forever(token, &resumes), "blink");
    RoutineHandle blinkA2 = StartRoutine(a, Forever(token, &resumes), "blink");
    RoutineHandle blinkB = StartRoutine(b, Forever(token, &resumes), "blink");
    RoutineHandle otherB = StartRoutine(b, Forever(token, &resumes));
    ASSERT_EQ(token.use_count(), 6);

    // A name stops the routines of that name on this host, both of them here, and leaves the other
    // host's "blink" alone. Their frames are destroyed within the call, so the count drops from 6
    // to 4.
    StopRoutine(a, "blink");
    EXPECT_FALSE(blinkA1.running());
    EXPECT_FALSE(blinkA2.running());
    EXPECT_TRUE(blinkB.running());
    EXPECT_TRUE(first.running());
    EXPECT_EQ(token.use_count(), 4);

    StopRoutine(first);
    StopRoutine(first);            // again: nothing
    StopRoutine(RoutineHandle{});  // empty: nothing
    EXPECT_FALSE(first.running());
    Steps(1);
    EXPECT_EQ(resumes, 2);

    StopAllRoutines(b);
    EXPECT_FALSE(blinkB.running());
    EXPECT_FALSE(otherB.running());
    EXPECT_EQ(token.use_count(), 1);
    Steps(1);
    EXPECT_EQ(resumes, 2);
}

struct HostCase {
    const char* label;
    std::function<void(SceneObject* parent, Probe* probe)> act;
    // A routine that goes on reaches 4: one resume before the act and three after it. One stopped
    // at once stays at 1, and the deferred destroy gives 2.
    int resumesAfterThreeFrames;  // 1 before the act
};

TEST_F(RoutineTest, RoutinesStopWhenTheHostLeavesTheActiveHierarchyOrDies) {
    const HostCase cases[] = {
        {"object deactivated", [](SceneObject*, Probe* p) { p->gameObject()->SetActive(false); },
         1},
        {"parent deactivated", [](SceneObject* parent, Probe*) { parent->SetActive(false); }, 1},
        {"moved under an inactive object",
         [](SceneObject*, Probe* p) {
             auto* off = SceneObject::Create("off");
             off->SetActive(false);
             p->gameObject()->SetParent(off);
         },
         1},
        {"object destroyed at once",
         [](SceneObject*, Probe* p) { DestroyImmediate(p->gameObject()); }, 1},
        // A deferred destroy lets the frame in which it was asked run to its end.
        {"component destroyed at the end of the frame", [](SceneObject*, Probe* p) { Destroy(p); },
         2},
        {"component disabled (keeps running)",
         [](SceneObject*, Probe* p) { p->set_enabled(false); }, 4},
    };
    for (const HostCase& c : cases) {
        SCOPED_TRACE(c.label);
        auto* parent = SceneObject::Create("parent");
        Probe* p = MakeProbe("a", parent);
        auto token = std::make_shared<int>();
        int resumes = 0;
        RoutineHandle h = StartRoutine(p, Forever(token, &resumes));
        // Reads null once the probe is destroyed, so the attempt below to activate it again
        // doesn't touch a dead object.
        Ref<Probe> ref = p;
        Steps(1);
        c.act(parent, p);
        Steps(1);
        // Coming back does not bring a stopped routine back.
        parent->SetActive(true);
        if (Probe* alive = ref.get()) alive->gameObject()->SetActive(true);
        Steps(2);
        EXPECT_EQ(resumes, c.resumesAfterThreeFrames);
        const bool stopped = c.resumesAfterThreeFrames < 4;
        EXPECT_EQ(h.running(), !stopped);
        EXPECT_EQ(token.use_count(), stopped ? 1 : 2);
        DestroyImmediate(parent);
    }
}

TEST_F(RoutineTest, HandleReadsStoppedAsSoonAsTheHostIsDeactivated) {
    Probe* p = MakeProbe();
    auto token = std::make_shared<int>();
    int resumes = 0;
    RoutineHandle h = StartRoutine(p, Forever(token, &resumes));
    // No step follows: SetActive itself stops the routine, not the next tick.
    p->gameObject()->SetActive(false);
    EXPECT_FALSE(h.running());
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectLogsAndReturnsAnEmptyHandle) {
    LogCapture log;
    Probe* p = MakeProbe("sleeper");
    p->gameObject()->SetActive(false);
    auto token = std::make_shared<int>();
    int resumes = 0;
    RoutineHandle h = StartRoutine(p, Forever(token, &resumes));
    EXPECT_EQ(h, RoutineHandle{});
    EXPECT_FALSE(h.running());
    EXPECT_EQ(token.use_count(), 1);  // the routine's frame is gone, never run
    EXPECT_TRUE(log.Contains(LogType::Error,
                             "Routine couldn't be started: the object sleeper is inactive"));

    // A disabled component on an active object may host routines.
    p->gameObject()->SetActive(true);
    p->set_enabled(false);
    EXPECT_TRUE(StartRoutine(p, Forever(token, &resumes)).running());
}

Routine StopsItself(RoutineHandle* self, V* log) {
    // The test stores the handle that self points to when StartRoutine returns, which is after the
    // body has run to this wait. Reading *self earlier would find an empty handle.
    co_await NextFrame();
    // The routine is executing, so its frame can't be destroyed under it. The stop takes effect
    // when it reaches the next wait, and the lines up to there still run.
    StopRoutine(*self);
    log->push_back("ran on to the next wait");
    co_await NextFrame();
    log->push_back("resumed after stopping");
}

Routine DestroysHost(Component* host, V* log, std::shared_ptr<int> token) {
    (void)token;
    co_await NextFrame();
    DestroyImmediate(host->gameObject());
    log->push_back("ran on to the next wait");
    co_await NextFrame();
    log->push_back("resumed after the host died");
}

Routine StopsEveryRoutineOfItsHost(Component* host, V* log) {
    // Runs inside StartRoutine, which the outer routine called from its own body. The stop
    // therefore hits two routines that are both on the call stack: this one and StartsAStopper.
    // Each finishes its current stretch, so "inner ran on" comes before "outer ran on".
    StopAllRoutines(host);
    log->push_back("inner ran on");
    co_await NextFrame();
    log->push_back("inner resumed");
}

Routine StartsAStopper(Component* host, V* log, std::shared_ptr<int> token) {
    (void)token;
    co_await NextFrame();
    StartRoutine(host, StopsEveryRoutineOfItsHost(host, log));
    log->push_back("outer ran on");
    co_await NextFrame();
    log->push_back("outer resumed");
}

TEST_F(RoutineTest, StoppingFromInsideARunningRoutineEndsItAtItsNextWait) {
    V log;
    Probe* p = MakeProbe();
    RoutineHandle self;
    self = StartRoutine(p, StopsItself(&self, &log));
    Steps(3);
    EXPECT_EQ(log, V{"ran on to the next wait"});
    EXPECT_FALSE(self.running());

    log.clear();
    auto token = std::make_shared<int>();
    Probe* q = MakeProbe("q");
    StartRoutine(q, DestroysHost(q, &log, token));
    Steps(3);
    EXPECT_EQ(log, V{"ran on to the next wait"});
    EXPECT_EQ(token.use_count(), 1);

    log.clear();
    Probe* r = MakeProbe("r");
    StartRoutine(r, StartsAStopper(r, &log, token));
    Steps(3);
    EXPECT_EQ(log, (V{"inner ran on", "outer ran on"}));
    EXPECT_EQ(token.use_count(), 1);
}

// ---- exceptions ----

Routine AwaitsThrower(V* log, bool beforeFirstWait) {
    // The nested exception ends the child and isn't rethrown here, so the parent goes on as if the
    // child had returned.
    co_await Throws("nested failed", beforeFirstWait);
    log->push_back("parent carried on " + Moment());
}

Routine AwaitsHandle(V* log, RoutineHandle h) {
    co_await h;
    log->push_back("waiter carried on " + Moment());
}

Routine AwaitsThrowingCondition(V* log) {
    co_await WaitUntil([]() -> bool {
        if (Time::frameCount() >= 2) throw std::runtime_error("condition failed");
        return false;
    });
    log->push_back("not reached");
}

Routine AwaitsChild(V* log, Routine child) {
    co_await std::move(child);
    log->push_back("parent carried on " + Moment());
}

TEST_F(RoutineTest, AnExceptionEndsOnlyThatRoutineAndIsLogged) {
    LogCapture capture;
    V log;
    Probe* p = MakeProbe("thrower");
    auto token = std::make_shared<int>();
    int resumes = 0;
    StartRoutine(p, Forever(token, &resumes));
    RoutineHandle atStart = StartRoutine(p, Throws("failed at once", true), "early");
    RoutineHandle later = StartRoutine(p, Throws("failed later", false), "late");
    EXPECT_FALSE(atStart.running());
    EXPECT_TRUE(later.running());
    StartRoutine(p, AwaitsHandle(&log, later));
    StartRoutine(p, AwaitsThrower(&log, true));
    StartRoutine(p, AwaitsThrower(&log, false));
    StartRoutine(p, AwaitsChild(&log, AwaitsThrowingCondition(&log)));
    Steps(3);

    // The late thrower was started before its waiter, so the waiter sees it end in the same tick
    // of frame 1. Within that frame the log follows the order of starting: the waiter, then the
    // parent whose child also threw. The condition throws in frame 2.
    EXPECT_EQ(log, (V{"parent carried on 0:outside", "waiter carried on 1:update",
                      "parent carried on 1:update", "parent carried on 2:update"}));
    EXPECT_EQ(resumes, 3);
    EXPECT_TRUE(capture.Contains(LogType::Exception, "failed at once"));
    EXPECT_TRUE(capture.Contains(LogType::Exception, "condition failed"));
    bool namedWhere = false;
    for (const LogLine& line : capture.lines())
        if (line.text == "failed later")
            namedWhere = line.stack.find("'late'") != std::string::npos &&
                         line.stack.find("thrower") != std::string::npos;
    EXPECT_TRUE(namedWhere);
}

// ---- nesting and handles ----

Routine Child(V* log, std::shared_ptr<int> token) {
    (void)token;
    log->push_back("child begins");
    co_await NextFrame();
    log->push_back("child ends " + Moment());
}

Routine Parent(V* log, std::shared_ptr<int> token) {
    log->push_back("parent begins");
    co_await Child(log, token);
    log->push_back("parent goes on " + Moment());
    co_await NextFrame();
    log->push_back("parent ends " + Moment());
}

Routine Deep(std::shared_ptr<int> token, int depth) {
    if (depth > 0) {
        co_await Deep(token, depth - 1);
    } else {
        co_await WaitUntil([] { return false; });
    }
}

TEST_F(RoutineTest, NestedRoutinesRunInPlaceAndDieWithTheirParent) {
    V log;
    Probe* p = MakeProbe();
    auto token = std::make_shared<int>();
    RoutineHandle h = StartRoutine(p, Parent(&log, token));
    EXPECT_EQ(log, (V{"parent begins", "child begins"}));
    Steps(2);
    // When the child ends, the parent goes on in the same tick and not a frame later; its own wait
    // then takes it to frame 2.
    EXPECT_EQ(log, (V{"parent begins", "child begins", "child ends 1:update",
                      "parent goes on 1:update", "parent ends 2:update"}));
    EXPECT_FALSE(h.running());
    EXPECT_EQ(token.use_count(), 1);

    RoutineHandle deep = StartRoutine(p, Deep(token, 3));
    EXPECT_EQ(token.use_count(), 5);  // four frames, one inside the other
    Steps(1);
    StopRoutine(deep);
    EXPECT_EQ(token.use_count(), 1);
}

TEST_F(RoutineTest, AwaitingAHandleEndsWhenThatRoutineEndsOrIsStopped) {
    V log;
    Probe* p = MakeProbe();
    Probe* other = MakeProbe("other");
    auto token = std::make_shared<int>();
    int resumes = 0;
    RoutineHandle endless = StartRoutine(other, Forever(token, &resumes));
    RoutineHandle ends = StartRoutine(p, Logs(&log, "target ends", 2));
    StartRoutine(p, AwaitsHandle(&log, ends));
    StartRoutine(p, AwaitsHandle(&log, endless));
    Steps(3);
    // Deactivating the other host after frame 3 stops the endless routine. Its waiter sits on p
    // and finds out in the next tick, frame 4.
    other->gameObject()->SetActive(false);
    Steps(1);
    EXPECT_EQ(log, (V{"target ends 2:update", "waiter carried on 2:update",
                      "waiter carried on 4:update"}));
}

TEST_F(RoutineTest, RoutinesStartedDuringATickWaitForTheirOwnTurn) {
    Probe* p = MakeProbe();
    int done = 0;
    struct Spawner {
        static Routine Child(int* done) {
            co_await NextFrame();
            ++*done;
        }
        static Routine Run(Component* host, int* done) {
            for (int round = 0; round < 3; ++round) {
                for (int i = 0; i < 100; ++i)
                    StartRoutine(host, Child(done));
                co_await NextFrame();
            }
        }
    };
    StartRoutine(p, Spawner::Run(p, &done));
    std::vector<int> perFrame;
    for (int i = 0; i < 4; ++i) {
        engine.Step(0.1f);
        perFrame.push_back(done);
    }
    // The first hundred start before any frame and finish in frame 1. The tick of frame 1 starts
    // the second hundred while it is under way; these must wait for frame 2, and the third hundred
    // for frame 3. Frame 4 has nothing left to add.
    EXPECT_EQ(perFrame, (std::vector<int>{100, 200, 300, 300}));
}

TEST_F(RoutineTest, AwaitsASceneLoad) {
    V log;
    auto token = std::make_shared<int>();
    int resumes = 0;
    engine.RegisterScene("menu", [&] {
        Probe* m = MakeProbe("menu-object");
        StartRoutine(m, Forever(token, &resumes));
    });
    engine.RegisterScene("level", [] { SceneObject::Create("level-object"); });
    engine.Boot("menu");
    Probe* keeper = MakeProbe("keeper");
    // The scene switch destroys the menu's objects. The routine that waits for the switch needs a
    // host that survives it.
    DontDestroyOnLoad(keeper->gameObject());
    struct Loader {
        static Routine Run(V* log) {
            std::shared_ptr<AsyncOperation> op = Engine::Get().LoadSceneAsync("level");
            co_await op;
            log->push_back(Engine::Get().activeScene()->name() + " " +
                           std::to_string(op->progress()) + " " + Moment());
        }
    };
    StartRoutine(keeper, Loader::Run(&log));
    ASSERT_EQ(token.use_count(), 2);
    Steps(6);
    // Progress reaches 0.9 in three frames; the switch ends the fourth.
    EXPECT_EQ(log, V{"level 1.000000 5:update"});
    EXPECT_EQ(token.use_count(), 1);  // the menu's routine died with its host
    // The menu's routine resumed once in each of frames 1 to 4. The switch comes at the end of the
    // fourth, so the loader goes on in frame 5.
    EXPECT_EQ(resumes, 4);
}

TEST(RoutineShutdownTest, RoutinesLeftAtShutdownAreDestroyedWithoutResuming) {
    auto token = std::make_shared<int>();
    int resumes = 0;
    V log;
    {
        // The engine has its own scope, so its destructor runs before the checks. Logs needs five
        // frames and gets one, so an entry in the log would mean that shutdown ran it on.
        Engine engine;
        Probe* p = SceneObject::Create("a")->AddComponent<Probe>();
        StartRoutine(p, Forever(token, &resumes));
        StartRoutine(p, Logs(&log, "resumed", 5));
        engine.Step(0.1f);
    }
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_EQ(resumes, 1);
    EXPECT_TRUE(log.empty());
}

// ---- cost ----

// Timing means something only in an optimised build without sanitizers (those build Debug).
#if defined(NDEBUG) && defined(__OPTIMIZE__) && !defined(__SANITIZE_ADDRESS__)
constexpr bool kOptimized = true;
#else
constexpr bool kOptimized = false;
#endif

TEST_F(RoutineTest, TwoHundredRoutinesInABigSceneCostLittleAndAllocateNothing) {
    int counter = 0;
    struct Busy {
        static Routine Frames() {
            for (;;)
                co_await NextFrame();
        }
        static Routine Seconds() {
            for (;;)
                co_await WaitForSeconds(0.05f);
        }
        static Routine Fixed() {
            for (;;)
                co_await WaitForFixedUpdate();
        }
        static Routine Until(int* counter) {
            for (;;) {
                co_await WaitUntil([counter] { return ++*counter % 3 == 0; });
                // A condition that is already met doesn't suspend, so this second wait makes sure
                // that each round gives control back.
                co_await WaitForEndOfFrame();
            }
        }
    };
    std::vector<RoutineHandle> handles;
    for (int i = 0; i < 1000; ++i) {
        auto* o = SceneObject::Create("o" + std::to_string(i));
        // Every fifth of the 1000 objects gets a probe, 200 in total, and i / 5 % 4 deals the four
        // kinds out in turn, 50 of each. The other 800 give the scene its bulk.
        if (i % 5 != 0) continue;
        Probe* p = o->AddComponent<Probe>();
        switch (i / 5 % 4) {
            case 0:
                handles.push_back(StartRoutine(p, Busy::Frames()));
                break;
            case 1:
                handles.push_back(StartRoutine(p, Busy::Seconds()));
                break;
            case 2:
                handles.push_back(StartRoutine(p, Busy::Fixed()));
                break;
            default:
                handles.push_back(StartRoutine(p, Busy::Until(&counter)));
                break;
        }
    }
    ASSERT_EQ(handles.size(), 200u);
    // A warm-up, so that memory taken on first use isn't counted below.
    Steps(10, 1.0f / 60);

    // The best of several batches: the machine may be busy with other work.
    auto bestMsPerFrame = [&] {
        double best = 1e9;
        for (int batch = 0; batch < 30; ++batch) {
            const auto start = std::chrono::steady_clock::now();
            Steps(10, 1.0f / 60);
            const std::chrono::duration<double, std::milli> elapsed =
                std::chrono::steady_clock::now() - start;
            best = std::min(best, elapsed.count() / 10);
        }
        return best;
    };
    // Read right before the first measurement: its 300 frames must not allocate at all. The
    // strings for RecordProperty are built after the check.
    const long allocationsBefore = alloc_counter::Allocations();
    const double withRoutines = bestMsPerFrame();
    if (alloc_counter::Counting()) {
        EXPECT_EQ(alloc_counter::Allocations() - allocationsBefore, 0);
    }
    // The handles must still be running, or the measurement would have covered fewer than 200
    // routines. Stopping them leaves the same objects in place for the second measurement.
    for (RoutineHandle h : handles) {
        EXPECT_TRUE(h.running());
        StopRoutine(h);
    }
    const double without = bestMsPerFrame();
    RecordProperty("ms_per_frame", std::to_string(withRoutines));
    RecordProperty("ms_per_frame_without_routines", std::to_string(without));
    // The routines' own share of the frame; the scene's components cost the rest.
    if (kOptimized) {
        // Room for a busy machine; the benchmark keeps the real figure.
        EXPECT_LT(withRoutines - without, 0.5);
    }
}

}  // namespace
}  // namespace engine
