/*
 * Drives the timer manager frame by frame and checks when its callbacks run. Timed tasks count a
 * delay down in game time and run when it reaches zero or less; per-frame functions run each frame
 * until they return true. The trickiest cases are callbacks that change the lists while these are
 * being walked: removals take effect at once for timed tasks, and additions wait for the next
 * frame. Callbacks record tags or frame numbers, which are compared with the expected order after
 * each Step.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/TimeMgr.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "tests/support/engine_fixture.h"

namespace time_mgr_test {

using Korvane::Core::TimeMgr;
using Korvane::Core::TimeTask;
using Korvane::Core::TimeTaskCallback;
using V = std::vector<std::string>;

class TimeMgrTest : public test_support::EngineTest {
  protected:
    // Asks for the instance on every call; the first call in a test is the one that creates the
    // manager, inside the fixture's engine run.
    TimeMgr& mgr() {
        TimeMgr* m = TimeMgr::Instance();
        EXPECT_NE(m, nullptr);
        return *m;
    }
    std::function<void()> Note(std::string tag) {
        return [this, tag] { calls.push_back(tag); };
    }
    // The calls of one frame, taken after stepping it.
    V Frame(float dt = 0.25f) {
        // Clearing first means the result holds this frame's calls alone, without those of earlier
        // frames.
        calls.clear();
        engine.Step(dt);
        return calls;
    }

    V calls;
};

TEST_F(TimeMgrTest, LivesOnItsPathAcrossSceneLoads) {
    TimeMgr& m = mgr();
    ASSERT_NE(m.gameObject()->parent(), nullptr);
    EXPECT_EQ(m.gameObject()->name(), "TimeMgr");
    EXPECT_EQ(m.gameObject()->parent()->name(), "K_SDK");
    EXPECT_EQ(m.gameObject()->parent()->scene(), engine.keptScene());
}

// One row of the timing table. The last field lists the numbers of the frames in which the
// callback should run, so it checks both how often and when.
struct TimingCase {
    const char* what;
    float delay;
    bool repeat;
    float dt;
    float timeScale;
    int frames;
    std::vector<std::int64_t> runFrames;
};

TEST(TimeMgrTimingTest, TimedTasksCountGameTime) {
    // In the half speed row a 0.25 s frame counts as 0.125 s, so 0.5 s takes four frames. In the
    // first row, carrying the overshoot over would put the third run at 1.5 s, in frame 5 instead
    // of 6.
    const TimingCase cases[] = {
        // Each run reloads the delay and the overshoot is dropped: 0.6 s, 1.2 s, 1.8 s.
        {"repeat 0.5 s in 0.3 s frames", 0.5f, true, 0.3f, 1, 7, {2, 4, 6}},
        {"once, reaching exactly zero", 0.5f, false, 0.25f, 1, 6, {2}},
        {"repeat every frame", 0.5f, true, 0.5f, 1, 3, {1, 2, 3}},
        {"half speed doubles the wait", 0.5f, false, 0.25f, 0.5f, 6, {4}},
        {"stopped game time", 0.5f, true, 0.25f, 0, 20, {}},
        // Zero is "at or below zero", so a zero delay runs even while game time stands.
        {"zero delay, stopped game time", 0, false, 0.25f, 0, 3, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Engine run;  // a fresh run per case, frames counted from 1
        run.time().timeScale = c.timeScale;
        std::vector<std::int64_t> seen;
        // The manager is fetched after the engine is built, so each case gets the one that belongs
        // to its own run.
        TimeMgr::Instance()->AddTask(c.delay, c.repeat,
                                     [&] { seen.push_back(engine::Time::frameCount()); });
        for (int i = 0; i < c.frames; ++i)
            run.Step(c.dt);
        EXPECT_EQ(seen, c.runFrames);
        // Holds even for the rows with a time scale of 0, which shows that their tasks waited
        // because game time stood still.
        EXPECT_GT(run.time().realtimeSinceStartup, 0);  // real time moved on regardless
    }
}

TEST_F(TimeMgrTest, TheTwoArgumentTaskRepeats) {
    auto task = std::make_shared<TimeTask>(0.25f, Note("t"));
    EXPECT_TRUE(task->repeat());
    mgr().AddTask(task);
    mgr().AddTask(task);     // already there
    mgr().AddTask(nullptr);  // refused
    EXPECT_EQ(mgr().TaskCount(), 1u);
    EXPECT_EQ(Frame(), V{"t"});
    EXPECT_EQ(Frame(), V{"t"});
    // The task has just run, so its remaining time has been reloaded and equals the full delay
    // again.
    EXPECT_FLOAT_EQ(task->timeDelay(), task->timeDelayOnly());
}

class Popup {
  public:
    void Hide() { ++hides; }
    void Other() {}
    int hides = 0;
};
// Adds nothing, so Hide called through a Toast is still Popup's function, which the base class row
// of the table relies on.
class Toast : public Popup {};
void FreeA() {}
void FreeB() {}

// RemoveTask finds its task by this equality, so a wrong answer here would remove another caller's
// timer or none at all.
TEST(TimeTaskCallbackTest, EqualityFollowsTheTargetAndFunction) {
    Popup p, q;
    Toast t;
    TimeTaskCallback lambda([] {});
    // Lambdas have no equality of their own. A copy of the wrapper still counts as equal to it,
    // while two wrappers made from separate lambdas differ, so a caller must keep the wrapper to
    // remove the task later.
    const TimeTaskCallback copy = lambda;
    struct Case {
        const char* what;
        TimeTaskCallback a, b;
        bool equal;
    };
    // Two empty callbacks are unequal on purpose of the table, unlike two null pointers, so an
    // empty one can never be used to find a task.
    const Case cases[] = {
        {"same object and method", {&p, &Popup::Hide}, {&p, &Popup::Hide}, true},
        {"another method", {&p, &Popup::Hide}, {&p, &Popup::Other}, false},
        {"another object", {&p, &Popup::Hide}, {&q, &Popup::Hide}, false},
        {"a base class's method",
         {&t, &Popup::Hide},
         {static_cast<Popup*>(&t), &Popup::Hide},
         true},
        {"same free function", &FreeA, &FreeA, true},
        {"another free function", &FreeA, &FreeB, false},
        {"a lambda and its copy", lambda, copy, true},
        {"two like lambdas", [] {}, [] {}, false},
        {"empty ones", {}, nullptr, false},
        {"a null object", {static_cast<Popup*>(nullptr), &Popup::Hide}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.a == c.b, c.equal);
    }
    // The wrapper refers to the object and does not copy it, as the count on p itself goes up.
    TimeTaskCallback call(&p, &Popup::Hide);
    call();
    EXPECT_EQ(p.hides, 1);
}

TEST_F(TimeMgrTest, RemoveTaskTakesTheFirstMatchOnly) {
    Popup p;
    mgr().AddTask(0.25f, false, {&p, &Popup::Hide});
    // Two equal callbacks still make two tasks; the duplicate check applies to the same task
    // object added twice.
    mgr().AddTask(0.25f, false, {&p, &Popup::Hide});
    mgr().AddTask(0.25f, false, {&p, &Popup::Other});
    EXPECT_TRUE(mgr().RemoveTask({&p, &Popup::Hide}));
    EXPECT_FALSE(mgr().RemoveTask(nullptr));
    EXPECT_EQ(mgr().TaskCount(), 2u);
    // Both remaining tasks are due after one frame of 0.25 s and do not repeat, so they run and
    // leave the list, and the last RemoveTask finds nothing.
    Frame();
    EXPECT_EQ(p.hides, 1);  // the second identical task stayed
    EXPECT_EQ(mgr().TaskCount(), 0u);
    EXPECT_FALSE(mgr().RemoveTask({&p, &Popup::Hide}));
}

TEST_F(TimeMgrTest, RemoveAllDropsBothKinds) {
    mgr().AddTask(0.25f, true, Note("timed"));
    mgr().ActionUpdate([this](float) {
        calls.push_back("frame");
        // False means not finished, so without RemoveAll this function would run in the next
        // frame.
        return false;
    });
    mgr().RemoveAll();
    EXPECT_EQ(Frame(), V{});
    EXPECT_EQ(mgr().TaskCount() + mgr().UpdateCount(), 0u);
}

// Three repeating tasks A, B, C that run every frame; A's callback also does the case's
// change to the list.
struct WalkCase {
    const char* what;
    // Receives the manager, the callbacks of A and B for use with RemoveTask, and a ready callback
    // that records D.
    std::function<void(TimeMgr&, TimeTaskCallback& a, TimeTaskCallback& b,
                       std::function<void()> note)>
        duringA;
    V frame1, frame2;
};

TEST(TimeMgrWalkTest, CallbacksChangingTheListDuringTheWalk) {
    const WalkCase cases[] = {
        {"A removes itself",
         [](TimeMgr& m, TimeTaskCallback& a, TimeTaskCallback&, auto) { m.RemoveTask(a); },
         {"A", "B", "C"},
         {"B", "C"}},
        {"A removes B, which has not run yet",
         [](TimeMgr& m, TimeTaskCallback&, TimeTaskCallback& b, auto) { m.RemoveTask(b); },
         {"A", "C"},
         {"A", "C"}},
        {"A adds D, which counts from the next frame",
         [](TimeMgr& m, TimeTaskCallback&, TimeTaskCallback&, std::function<void()> d) {
             // A runs in each frame, so without this check it would add another D every time.
             // After the first addition the count is 4 and the condition no longer holds.
             if (m.TaskCount() == 3) m.AddTask(0.25f, true, d);
         },
         {"A", "B", "C"},
         {"A", "B", "C", "D"}},
        {"A clears the list and adds D",
         [](TimeMgr& m, TimeTaskCallback&, TimeTaskCallback&, std::function<void()> d) {
             // Drops A while its own callback is running, along with B and C, which therefore do
             // not run in this frame. D is added to the emptied list and has its turn in the next
             // one.
             m.RemoveAll();
             m.AddTask(0.25f, false, d);
         },
         {"A"},
         {"D"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Engine run;
        TimeMgr& m = *TimeMgr::Instance();
        V calls;
        auto Note = [&](std::string tag) { return [&calls, tag] { calls.push_back(tag); }; };
        // Declared before the lambda is assigned because the lambda refers to both. That lets A
        // pass its own callback to RemoveTask.
        TimeTaskCallback a, b;
        a = [&] {
            calls.push_back("A");
            c.duringA(m, a, b, Note("D"));
        };
        b = TimeTaskCallback(Note("B"));
        // Each delay equals the frame length, so the three tasks are due in every frame and run in
        // the order they were added.
        m.AddTask(0.25f, true, a);
        m.AddTask(0.25f, true, b);
        m.AddTask(0.25f, true, Note("C"));
        calls.clear();
        run.Step(0.25f);
        EXPECT_EQ(calls, c.frame1);
        calls.clear();
        run.Step(0.25f);
        EXPECT_EQ(calls, c.frame2);
    }
}

// Removing a task that already ran this frame must not make the walk skip the next one.
TEST_F(TimeMgrTest, RemovingAnEarlierTaskSkipsNothing) {
    TimeTaskCallback a = Note("A");
    mgr().AddTask(0.25f, true, a);
    mgr().AddTask(0.25f, true, [&] {
        calls.push_back("B");
        // A has already run and sits before B. Removing it moves B from index 1 to 0 and C from 2
        // to 1, so a walk that simply went on to index 2 would miss C.
        mgr().RemoveTask(a);
    });
    mgr().AddTask(0.25f, true, Note("C"));
    EXPECT_EQ(Frame(), (V{"A", "B", "C"}));
    EXPECT_EQ(Frame(), (V{"B", "C"}));
}

TEST_F(TimeMgrTest, AThrowingCallbackIsAWarningAndTheTaskGoesOn) {
    mgr().AddTask(0.25f, true, [&] {
        calls.push_back("bad");
        // The exception must stop at the manager: the task after this one still runs in the same
        // frame, and this one keeps its place in the list.
        throw std::runtime_error("broken timer");
    });
    mgr().AddTask(0.25f, true, Note("good"));
    EXPECT_EQ(Frame(), (V{"bad", "good"}));
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "===[TimeMgr]==:"));
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "broken timer"));
    EXPECT_EQ(Frame(), (V{"bad", "good"}));  // still repeating, delay reloaded
}

TEST_F(TimeMgrTest, PerFrameTaskRunsUntilItReportsDone) {
    int calls3 = 0;
    std::vector<float> steps;
    mgr().ActionUpdate([&](float dt) {
        steps.push_back(dt);
        // True on the third call ends the function, so six steps still give three calls and the
        // update list is empty afterwards.
        return ++calls3 == 3;
    });
    EXPECT_EQ(mgr().UpdateCount(), 1u);
    // Halves game time, so each 0.25 s step reaches the function as 0.125 s.
    engine.time().timeScale = 0.5f;
    for (int i = 0; i < 6; ++i)
        engine.Step(0.25f);
    EXPECT_EQ(calls3, 3);
    EXPECT_EQ(steps, (std::vector<float>{0.125f, 0.125f, 0.125f}));  // game time
    EXPECT_EQ(mgr().UpdateCount(), 0u);
}

TEST_F(TimeMgrTest, PerFrameTasksAddedOrClearedDuringThePass) {
    bool added = false;
    mgr().ActionUpdate([&](float) {
        calls.push_back("first");
        // The outer function runs again in later frames; the flag makes it add the inner one a
        // single time.
        if (!added) {
            added = true;
            mgr().ActionUpdate([&](float) {
                calls.push_back("added");
                return false;
            });
        }
        return false;
    });
    mgr().ActionUpdate([&](float) {
        calls.push_back("second");
        return false;
    });
    EXPECT_EQ(Frame(), (V{"first", "second"}));
    EXPECT_EQ(Frame(), (V{"first", "second", "added"}));
    // The pass goes through the list as it stood when it began.
    mgr().ActionUpdate([&](float) {
        calls.push_back("clearer");
        mgr().RemoveAll();
        // The list was cleared during this call, so returning false must not put the function
        // back; the next frame is empty.
        return false;
    });
    EXPECT_EQ(Frame(), (V{"first", "second", "added", "clearer"}));
    EXPECT_EQ(Frame(), V{});
}

TEST_F(TimeMgrTest, AThrowingPerFrameFunctionIsAWarningAndRunsAgain) {
    int tries = 0;
    mgr().ActionUpdate([&](float) -> bool {
        // A throw counts as not finished. Tries 1 and 2 throw and the function stays, try 3
        // returns true and removes it, and the last two of the five steps call nothing.
        if (++tries < 3) throw std::runtime_error("not yet");
        return true;
    });
    for (int i = 0; i < 5; ++i)
        engine.Step(0.25f);
    EXPECT_EQ(tries, 3);
    EXPECT_EQ(mgr().UpdateCount(), 0u);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "not yet"));
}

}  // namespace time_mgr_test
