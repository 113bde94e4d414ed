/*
 * Checks how the static EventCenter calls, orders, replaces and drops listeners. Listeners append
 * a tag to the fixture's vector, and a test registers them under an owner's address, sends an
 * event and compares the drained vector with the expected tags. That makes both the order and the
 * number of calls visible. Refusals and exceptions are checked through the captured log. The last
 * test uses no fixture, because it creates two engines of its own in turn.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/EventCenter.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "tests/support/engine_fixture.h"

namespace {

using Korvane::Core::EventCenter;
using Korvane::Core::EventCenterName;
using V = std::vector<std::string>;

class EventCenterTest : public test_support::EngineTest {
  public:
    // A listener that notes its tag when called.
    EventCenter::Action0 Note(std::string tag) {
        // The tag is copied into the listener, but the vector is reached through this, so the
        // listener may run only while the fixture lives.
        return [this, tag] { calls.push_back(tag); };
    }
    V Take() {
        V out;
        // Swapping empties the record as it is handed over, so a second send can be compared with
        // a full list again instead of a doubled one.
        out.swap(calls);
        return out;
    }

    V calls;
    // The addresses identify the owners. They are public because table callbacks reach them
    // through an EventCenterTest reference. The value of d also serves as a counter in the
    // re-entry test.
    int a = 0, b = 0, c = 0, d = 0;  // owners
};

TEST_F(EventCenterTest, UnknownOrEmptiedNamesDoNothing) {
    EventCenter::SendEvent("Nobody");
    EventCenter::AddEvent(&a, "Once", Note("a"));
    // "Once" has now been known and emptied, and must behave like the name that was never
    // registered: no call and no log line.
    EventCenter::RemoveEvent(&a);
    EventCenter::SendEvent("Once");
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(EventCenterTest, ListenersRunInRegistrationOrderWithThePayload) {
    std::string got;
    EventCenter::AddEvent(&a, "E", Note("a"));
    EventCenter::AddEvent(&b, "E", [&](const std::any& args) {
        calls.push_back("b");
        // any_cast throws for any other type, so this also shows that the payload arrives as a
        // std::string.
        got = std::any_cast<std::string>(args);
    });
    EventCenter::AddEvent(&a, "E", Note("a"));  // a duplicate is called too
    EventCenter::SendEvent("E", std::string("A_Auto"));
    EXPECT_EQ(Take(), (V{"a", "b", "a"}));
    EXPECT_EQ(got, "A_Auto");
}

TEST_F(EventCenterTest, EnumerationAndTextNamesShareOneKeySpace) {
    EventCenter::AddEvent(&a, "RewardComplete", Note("text"));
    EventCenter::AddEvent(&b, EventCenterName::RewardComplete, Note("member"));
    EventCenter::SendEvent(EventCenterName::RewardComplete);
    EXPECT_EQ(Take(), (V{"text", "member"}));
    EventCenter::SendEvent("RewardComplete");
    EXPECT_EQ(Take(), (V{"text", "member"}));
    EventCenter::SendEvent("rewardcomplete");  // names are case-sensitive
    EXPECT_TRUE(Take().empty());

    EXPECT_EQ(ToString(EventCenterName::PlayVideoName), "PlayVideoName");
    EXPECT_EQ(ToString(EventCenterName::InstallReferrer_gp), "InstallReferrer_gp");
    EXPECT_EQ(ToString(EventCenterName::RestartGame), "RestartGame");
    // A value for which ToString has no name comes out as its decimal digits.
    EXPECT_EQ(ToString(static_cast<EventCenterName>(57)), "57");
}

TEST_F(EventCenterTest, AThrowingListenerIsLoggedAndTheOthersRun) {
    // This listener is registered first, so b's tag proves that the exception ends one call and
    // not the whole send.
    EventCenter::AddEvent(&a, "E", [] { throw std::runtime_error("listener broke"); });
    EventCenter::AddEvent(&b, "E", Note("b"));
    EventCenter::SendEvent("E");
    EXPECT_EQ(Take(), (V{"b"}));
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "listener broke"));
}

TEST_F(EventCenterTest, CallbacksWithoutAnOwner) {
    EventCenter::AddEvent(nullptr, "E", Note("refused"));
    EXPECT_TRUE(log.Contains(engine::LogType::Error,
                             "EventCenter ->A callback function cannot be a static function."));
    EventCenter::SendEvent("E");
    EXPECT_TRUE(Take().empty());

    // SetEvent stores it; the next send drops it (and what it holds) without calling it.
    auto held = std::make_shared<int>(0);
    // After held is reset, the callback's copy is the last owner, so the weak pointer tells
    // whether EventCenter still stores the callback.
    std::weak_ptr<int> watch = held;
    EventCenter::SetEvent(nullptr, "E", [this, held] { calls.push_back("stored"); });
    held.reset();
    EXPECT_FALSE(watch.expired());
    EventCenter::SendEvent("E");
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(watch.expired());
}

TEST_F(EventCenterTest, SetEventReplacesEveryListenerOfTheName) {
    EventCenter::AddEvent(&a, "E", Note("a"));
    EventCenter::AddEvent(&b, "E", Note("b"));
    EventCenter::SetEvent(&c, "E", Note("c"));
    EventCenter::SendEvent("E");
    EXPECT_EQ(Take(), (V{"c"}));
}

TEST_F(EventCenterTest, RemoveEventTakesTheOwnersEntriesFromEveryEvent) {
    EventCenter::AddEvent(&a, "E", Note("a1"));
    EventCenter::AddEvent(&b, "E", Note("b"));
    EventCenter::AddEvent(&a, "E", Note("a2"));
    EventCenter::AddEvent(&a, EventCenterName::IAPInitOk, Note("a3"));
    // One call removes three entries: two under "E" and one under IAPInitOk.
    EventCenter::RemoveEvent(&a);
    EventCenter::SendEvent("E");
    EventCenter::SendEvent(EventCenterName::IAPInitOk);
    EXPECT_EQ(Take(), (V{"b"}));
}

// Listeners a, b, c of "E"; a's callback changes the listeners during the send.
struct ReentryCase {
    const char* what;
    std::function<void(EventCenterTest&)> duringSend;
    // Tags expected from the send in which the change happens, then from the next one, which shows
    // the lasting effect.
    V firstSend;
    V secondSend;
};

TEST_F(EventCenterTest, ListenersChangedDuringASend) {
    const ReentryCase cases[] = {
        {"a removes itself",
         [](EventCenterTest& t) { EventCenter::RemoveEvent(&t.a); },
         {"a", "b", "c"},
         {"b", "c"}},
        {"a removes b",
         [](EventCenterTest& t) { EventCenter::RemoveEvent(&t.b); },
         {"a", "c"},
         {"a", "c"}},
        {"a adds d once",
         [](EventCenterTest& t) {
             // The first send sees 0 and registers d; the second sees 1 and does not. The new
             // listener is expected to run within the send that added it.
             if (t.d++ == 0) EventCenter::AddEvent(&t.d, "E", t.Note("d"));
         },
         {"a", "b", "c", "d"},
         {"a", "b", "c", "d"}},
        {"a sends another event whose listener removes b",
         [](EventCenterTest& t) {
             // The inner send finishes inside a's callback, so b is gone before the outer send
             // reaches it. Removing d afterwards keeps "Inner" from collecting a second listener
             // on the next send.
             EventCenter::AddEvent(&t.d, "Inner", [&t] { EventCenter::RemoveEvent(&t.b); });
             EventCenter::SendEvent("Inner");
             EventCenter::RemoveEvent(&t.d);
         },
         {"a", "c"},
         {"a", "c"}},
    };
    for (const auto& rc : cases) {
        SCOPED_TRACE(rc.what);
        // The cases share one EventCenter, so listeners left by the previous case would add their
        // tags here.
        for (int* o : {&a, &b, &c, &d})
            EventCenter::RemoveEvent(o);
        d = 0;
        EventCenter::AddEvent(&a, "E", [this, &rc] {
            // The tag is noted before the change, so "a" is recorded even in the case where a
            // removes itself.
            calls.push_back("a");
            rc.duringSend(*this);
        });
        EventCenter::AddEvent(&b, "E", Note("b"));
        EventCenter::AddEvent(&c, "E", Note("c"));
        EventCenter::SendEvent("E");
        EXPECT_EQ(Take(), rc.firstSend);
        EventCenter::SendEvent("E");
        EXPECT_EQ(Take(), rc.secondSend);
    }
}

TEST(EventCenterRunTest, EachRunStartsWithNoListeners) {
    int calls = 0;
    int owner = 0;
    {
        // The first engine ends with this block, before the send, so the count stays 0 only if its
        // listener went with it.
        engine::Engine first;
        EventCenter::AddEvent(&owner, "E", [&] { ++calls; });
    }
    engine::Engine second;
    EventCenter::SendEvent("E");
    EXPECT_EQ(calls, 0);
}

}  // namespace
