/*
 * Exercises the two ways of getting work onto the main thread: the dispatcher's plain queue, and
 * Loom, which adds a parameter, a delay and background jobs. Queued work runs while a frame is
 * stepped, so the tests queue something, call Step and then look at what was recorded. Both queues
 * accept work before their component exists and hold it until then, but drop it when the engine
 * run ends. Frame lengths are passed in by hand, which makes the delays exact.
 */
#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/Loom.h"
#include "core/MainThreadDispatcher.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/registry.h"
#include "tests/support/engine_fixture.h"

namespace {

using Korvane::Core::Loom;
using Korvane::Core::MainThreadDispatcher;
using V = std::vector<std::string>;

// Bounds the wait for other threads, so lost work ends in a failed test instead of an endless
// loop.
constexpr int kFrameCap = 1'000'000;

class DispatchTest : public test_support::EngineTest {
  protected:
    // Steps frames until done() holds; false when the cap is reached first.
    bool StepUntil(const std::function<bool()>& done, float dt = 0.016f) {
        for (int i = 0; i < kFrameCap; ++i) {
            if (done()) return true;
            engine.Step(dt);
        }
        // The last step may have finished the work after the check at the top of the loop, so ask
        // once more.
        return done();
    }
    // The callback keeps its own copy of the tag but writes to calls without a lock, so it may run
    // on the main thread only. Loom's variant below follows the same rule.
    std::function<void()> Note(std::string tag) {
        return [this, tag] { calls.push_back(tag); };
    }
    Loom::Action NoteParam(std::string tag) {
        return [this, tag](const std::any&) { calls.push_back(tag); };
    }

    V calls;  // main thread only
    // Taken while the fixture is built, on the thread that later calls Step; callbacks compare
    // their own thread with it.
    const std::thread::id mainThread = std::this_thread::get_id();
};

// ---- MainThreadDispatcher ----

TEST_F(DispatchTest, WorkFromWorkerThreadsRunsOnTheMainThreadInOrder) {
    MainThreadDispatcher::EnsureDispatcherComponentExists();
    constexpr int kWorkers = 4, kEach = 50;
    // One list per worker, filled without a lock because the callbacks are expected to run one
    // after another inside Step.
    std::vector<std::vector<int>> seen(kWorkers);
    int offMain = 0, total = 0;
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] {
            for (int i = 0; i < kEach; ++i)
                MainThreadDispatcher::Enqueue([&, w, i] {
                    offMain += std::this_thread::get_id() != mainThread;
                    seen[static_cast<std::size_t>(w)].push_back(i);
                    ++total;
                });
        });
    // Frames are stepped while the workers are still queuing, so adding and draining overlap; 4
    // workers with 50 items each make 200. A failure here must not leave the test before the joins
    // below, because destroying a joinable thread ends the process.
    EXPECT_TRUE(StepUntil([&] { return total == kWorkers * kEach; }));
    for (auto& t : workers)
        t.join();
    EXPECT_EQ(offMain, 0);
    for (const auto& s : seen) {
        ASSERT_EQ(s.size(), static_cast<std::size_t>(kEach));
        // Order is promised within one worker's items; how the workers' items interleave is left
        // open.
        for (int i = 0; i < kEach; ++i)
            EXPECT_EQ(s[static_cast<std::size_t>(i)], i);
    }
}

TEST_F(DispatchTest, AThrowingCallbackIsLoggedAndTheQueueGoesOn) {
    MainThreadDispatcher::EnsureDispatcherComponentExists();
    MainThreadDispatcher::Enqueue(Note("first"));
    MainThreadDispatcher::Enqueue([] { throw std::runtime_error("boom"); });
    // Queuing from inside a running callback must not deadlock, and the new item still runs in the
    // same Step, after those already waiting.
    MainThreadDispatcher::Enqueue([this] {
        calls.push_back("second");
        MainThreadDispatcher::Enqueue(Note("queued while running"));
    });
    engine.Step(0.016f);
    EXPECT_EQ(calls, (V{"first", "second", "queued while running"}));
    // One failure leaves two lines: an error with the dispatcher's own wording, and the exception
    // itself.
    EXPECT_TRUE(
        log.Contains(engine::LogType::Error, "Error while executing action on main thread: boom"));
    EXPECT_TRUE(log.Contains(engine::LogType::Exception, "boom"));
}

TEST_F(DispatchTest, TheDispatcherStartsBeforeTheFirstSceneLoadAndPersists) {
    MainThreadDispatcher::RegisterStartupHook();
    MainThreadDispatcher::RegisterStartupHook();  // once only
    // The hook has to be registered before this call, and this call has to come before Boot, or
    // the dispatcher would be missing when the first scene loads.
    engine::TypeRegistry::Get().InstallStartupHooks(engine);
    bool presentAtLoad = false;
    engine.RegisterScene("Start", [&] {
        presentAtLoad = engine::FindObjectByName("MainThreadDispatcher") != nullptr;
    });
    engine.RegisterScene("Next", [] {});
    engine.Boot("Start");
    EXPECT_TRUE(presentAtLoad);
    // A scene change followed by another Ensure call must leave the one object in place, hence the
    // single root expected in the kept scene.
    engine.LoadScene("Next");
    MainThreadDispatcher::EnsureDispatcherComponentExists();
    auto* kept = engine.keptScene();
    ASSERT_EQ(kept->roots().size(), 1u);
    EXPECT_EQ(kept->roots()[0]->name(), "MainThreadDispatcher");
}

TEST_F(DispatchTest, WorkHandedInBeforeTheComponentExistsRunsOnceItDoes) {
    std::thread worker([this] { MainThreadDispatcher::Enqueue(Note("early")); });
    // Joining first makes certain the item is in the queue before the frame is stepped.
    worker.join();
    engine.Step(0.016f);
    EXPECT_TRUE(calls.empty());  // nothing drains the queue yet
    MainThreadDispatcher::EnsureDispatcherComponentExists();
    engine.Step(0.016f);
    EXPECT_EQ(calls, (V{"early"}));
}

// ---- Loom ----

TEST_F(DispatchTest, LoomHandsWorkerResultsToTheMainThreadWithTheirParameter) {
    Loom::Initialize();
    ASSERT_NE(Loom::Current(), nullptr);
    EXPECT_EQ(Loom::Current()->gameObject()->scene(), engine.keptScene());
    std::vector<int> got;
    int offMain = 0;
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i)
            Loom::QueueOnMainThread(
                [&](const std::any& p) {
                    // The bool counts as 0 or 1, so offMain ends as the number of callbacks that
                    // ran on a wrong thread.
                    offMain += std::this_thread::get_id() != mainThread;
                    // The cast needs the exact type that was queued; a parameter that arrived as
                    // something else would throw and never reach got.
                    got.push_back(std::any_cast<int>(p));
                },
                i);
    });
    EXPECT_TRUE(StepUntil([&] { return got.size() == 20; }));
    worker.join();
    EXPECT_EQ(offMain, 0);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(got[static_cast<std::size_t>(i)], i);
}

// Items queued before the run's Loom starts wait for it: from a worker, and from the main
// thread, where queuing starts the Loom itself.
TEST_F(DispatchTest, LoomKeepsWhatIsQueuedBeforeItStarts) {
    MainThreadDispatcher::EnsureDispatcherComponentExists();
    std::thread worker([this] { Loom::QueueOnMainThread(NoteParam("from a worker")); });
    worker.join();
    engine.Step(0.1f);
    EXPECT_TRUE(calls.empty());
    // Queuing from a worker does not create the Loom object, and the item stays waiting through
    // the frame above.
    EXPECT_EQ(engine::FindObjectByName("Loom"), nullptr);
    Loom::QueueOnMainThread(NoteParam("from the main thread"));
    EXPECT_NE(engine::FindObjectByName("Loom"), nullptr);
    // Loom is already running here; a second start must not throw away the two waiting items.
    Loom::Initialize();
    engine.Step(0.1f);
    EXPECT_EQ(calls, (V{"from a worker", "from the main thread"}));
}

TEST_F(DispatchTest, LoomRunsImmediateItemsBeforeDueDelayedOnes) {
    Loom::Initialize();
    engine.Step(0.1f);
    // A delay of -1 is already past, yet the item goes to the delayed ones and so runs after the
    // immediate items queued later.
    Loom::QueueOnMainThread(NoteParam("delayed, due at once"), {}, -1);
    Loom::QueueOnMainThread(NoteParam("immediate"));
    // The 5 is the parameter handed to the callback, not a delay; the delay is the third argument.
    Loom::QueueOnMainThread(NoteParam("immediate 2"), 5);
    engine.Step(0.1f);
    EXPECT_EQ(calls, (V{"immediate", "immediate 2", "delayed, due at once"}));
}

TEST_F(DispatchTest, LoomDelayedItemsWaitForGameTime) {
    Loom::Initialize();
    engine.Step(0.25f);
    // Due after 2 s of game time. Seven steps of 0.25 s give 1.75 s, the step with time stopped
    // adds nothing, and the next one reaches exactly 2 s, which is enough.
    Loom::QueueOnMainThread(NoteParam("after 2 s"), {}, 2);
    for (int i = 0; i < 7; ++i)
        engine.Step(0.25f);
    EXPECT_TRUE(calls.empty());  // 1.75 s of game time
    engine::Time::set_timeScale(0);
    engine.Step(0.25f);
    EXPECT_TRUE(calls.empty());  // real time alone does not count
    engine::Time::set_timeScale(1);
    engine.Step(0.25f);
    EXPECT_EQ(calls, (V{"after 2 s"}));
}

TEST_F(DispatchTest, OneThrowingLoomItemDoesNotDropTheRestOfItsBatch) {
    Loom::Initialize();
    // Used once among the immediate items and once among the delayed ones, as each group must
    // survive a throwing member.
    auto boom = [](const std::any&) { throw std::runtime_error("item failed"); };
    Loom::QueueOnMainThread(NoteParam("a"));
    Loom::QueueOnMainThread(boom);
    Loom::QueueOnMainThread(NoteParam("b"));
    Loom::QueueOnMainThread(NoteParam("late a"), {}, -1);
    Loom::QueueOnMainThread(boom, {}, -1);
    Loom::QueueOnMainThread(NoteParam("late b"), {}, -1);
    engine.Step(0.1f);
    EXPECT_EQ(calls, (V{"a", "b", "late a", "late b"}));
    EXPECT_TRUE(log.Contains(engine::LogType::Exception, "item failed"));
}

TEST_F(DispatchTest, LoomQueuesStillWorkAfterTheComponentIsDisabled) {
    // No Initialize comes first: asking for the current Loom on the main thread is enough to start
    // it.
    Loom* loom = Loom::Current();
    engine.Step(0.1f);
    loom->set_enabled(false);
    EXPECT_EQ(Loom::Current(), loom);
    Loom::QueueOnMainThread(NoteParam("now"));
    Loom::QueueOnMainThread(NoteParam("soon"), {}, 0.1f);
    engine.Step(0.1f);
    engine.Step(0.1f);
    EXPECT_EQ(calls, (V{"now", "soon"}));
}

// Uses no fixture because it needs two engine runs, one after the other. The first engine is
// destroyed at the end of the inner block with three items still waiting.
TEST(DispatchRunTest, WorkLeftFromAnEarlierRunIsDropped) {
    int ran = 0;
    {
        engine::Engine first;
        MainThreadDispatcher::EnsureDispatcherComponentExists();
        Loom::Initialize();
        MainThreadDispatcher::Enqueue([&] { ++ran; });
        Loom::QueueOnMainThread([&](const std::any&) { ++ran; });
        Loom::QueueOnMainThread([&](const std::any&) { ++ran; }, {}, 1);
    }
    engine::Engine second;
    MainThreadDispatcher::EnsureDispatcherComponentExists();
    Loom::Initialize();
    ASSERT_NE(Loom::Current(), nullptr);
    // Ten steps of 0.5 s make 5 s, well past the 1 s delay, so a delayed item left over would have
    // had time to run.
    for (int i = 0; i < 10; ++i)
        second.Step(0.5f);
    EXPECT_EQ(ran, 0);
}

// Jobs that block until released, so the test sees how many run at once.
struct Gate {
    // Guards the three counters; each change to them is followed by a notify so that waiters look
    // again.
    std::mutex m;
    std::condition_variable cv;
    int started = 0;
    int released = 0;
    int finished = 0;

    // The condition is evaluated with m held, so it may read the counters but must not lock m
    // itself. The result is false if the condition still fails after ten seconds.
    bool WaitFor(const std::function<bool()>& done) {
        std::unique_lock lock(m);
        return cv.wait_for(lock, std::chrono::seconds(10), done);
    }
};

TEST_F(DispatchTest, AtMostEightBackgroundJobsRunAndTheCallerNeverBlocks) {
    // Each job holds a share of the gate, so the mutex and condition variable last as long as the
    // last job using them.
    auto gate = std::make_shared<Gate>();
    std::vector<int> results;
    for (int i = 0; i < Loom::maxThreads + 1; ++i)
        Loom::RunAsync([gate, i, &results] {
            std::unique_lock lock(gate->m);
            // Tickets follow the order in which jobs start, not i. With released at 1, ticket 0
            // alone may pass; at 9, tickets 0 to 8 may.
            int ticket = gate->started++;
            gate->cv.notify_all();
            gate->cv.wait(lock, [&] { return gate->released > ticket; });
            ++gate->finished;
            gate->cv.notify_all();
            lock.unlock();
            // Job 0 throws before queuing its result, so nine jobs give eight results.
            if (i == 0) throw std::runtime_error("swallowed");
            Loom::QueueOnMainThread([&results, i](const std::any&) { results.push_back(i); });
        });
    // All nine calls returned at once; eight jobs run and the ninth waits.
    ASSERT_TRUE(gate->WaitFor([&] { return gate->started == Loom::maxThreads; }));
    EXPECT_EQ(Loom::numThreads(), Loom::maxThreads);
    {
        std::lock_guard lock(gate->m);
        EXPECT_EQ(gate->started, Loom::maxThreads);
        gate->released = 1;
        gate->cv.notify_all();
    }
    // One job ending frees a slot, and the waiting ninth job takes it.
    ASSERT_TRUE(gate->WaitFor([&] { return gate->started == Loom::maxThreads + 1; }));
    {
        std::lock_guard lock(gate->m);
        gate->released = Loom::maxThreads + 1;
        gate->cv.notify_all();
    }
    EXPECT_TRUE(StepUntil([&] { return results.size() == Loom::maxThreads; }));
    EXPECT_TRUE(log.lines().empty());  // the thrown job left no line
}

}  // namespace
