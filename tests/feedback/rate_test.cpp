// The rating popup through its buttons, and the store review on game time: the ticket asked
// for after start-up on GooglePlay, retried while the service fails, launched by ShowReview,
// and every other channel going straight to the store page.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "facade/Authentication_Flow.h"
#include "feedback/Pop_Rate.h"
#include "feedback/RateMgr.h"
#include "platform/engine/application.h"
#include "tests/feedback/feedback_fixture.h"

namespace feedback_test {
namespace {

using K_SDK::Authentication_Flow;
using K_SDK::Pop_Rate;
using vendor::ReviewErrorCode;

// The two tints a star image can have, written as 8-bit channel values over 255. The popup tests
// read a star's state from its colour alone.
const engine::Color kUnlit{202 / 255.0f, 208 / 255.0f, 218 / 255.0f, 1};
const engine::Color kLit{255 / 255.0f, 217 / 255.0f, 2 / 255.0f, 1};

// The tolerance is smaller than one 8-bit step (1/255 is about 0.0039), so float rounding passes
// while a channel off by one, such as 217 against 218, does not.
bool Near(const engine::Color& a, const engine::Color& b) {
    auto close = [](float x, float y) { return x - y < 0.003f && y - x < 0.003f; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b) && close(a.a, b.a);
}

// Tests call Start, then Open, and only then Star or a click on the popup, because both go through
// the root that Open stores.
class RatePopup : public FeedbackRun {
  protected:
    // Opens the popup as a caller would and lets it start.
    Pop_Rate* Open() {
        // Each callback is appended rather than overwriting the last, so a second call would show
        // up as an extra entry.
        Pop_Rate::OpenRate([this](int stars) { answers.push_back(stars); });
        Steps(2);
        // The popup's object is accepted with or without the "(Clone)" suffix, which is why the
        // tests that expect it gone check both names.
        engine::SceneObject* o = Authentication_Flow::GetChildByName("Pop_Rate(Clone)");
        if (!o) o = Authentication_Flow::GetChildByName("Pop_Rate");
        popup = o;
        return o ? o->GetComponent<Pop_Rate>() : nullptr;
    }
    // The index counts from zero while the rating counts from one: Star(2) taps the third star and
    // gives a rating of 3.
    void Star(int index) { Click(popup, "Panel/Stars/Star" + std::to_string(index)); }
    int LitStars(const Pop_Rate& pop) const {
        int lit = 0;
        for (const auto& star : pop.m_StarImgs) {
            // A star in neither tint fails the test here instead of being silently counted as
            // unlit.
            EXPECT_TRUE(Near(star->color(), kLit) || Near(star->color(), kUnlit));
            if (Near(star->color(), kLit)) ++lit;
        }
        return lit;
    }
    std::vector<java::SimTalkingDataClass::Event> RateEvents() const {
        std::vector<java::SimTalkingDataClass::Event> out;
        for (const auto& e : TalkingData()->events())
            if (e.eventId == "评价") out.push_back(e);
        return out;
    }

    engine::SceneObject* popup = nullptr;
    std::vector<int> answers;
};

TEST_F(RatePopup, OpensUnlitWithTheRateButtonHiddenAndAnimatesIn) {
    Start(ChannelID::TapTap);
    Pop_Rate* pop = Open();
    ASSERT_NE(pop, nullptr);
    ASSERT_EQ(pop->m_StarImgs.size(), 5u);
    EXPECT_EQ(LitStars(*pop), 0);
    EXPECT_FALSE(pop->m_RateBtn->activeSelf());
    EXPECT_EQ(pop->rateVal, 0);
    // The checks above see the popup two steps after opening; the animation's log line is given
    // ten more to appear.
    Steps(10);
    EXPECT_TRUE(Logged("Pop Rate anim"));
}

TEST_F(RatePopup, ThirdThenFirstStarLeavesOneLit) {
    Start(ChannelID::TapTap);
    Pop_Rate* pop = Open();
    ASSERT_NE(pop, nullptr);
    Star(2);
    EXPECT_EQ(LitStars(*pop), 3);
    EXPECT_EQ(pop->rateVal, 3);
    EXPECT_TRUE(pop->m_RateBtn->activeSelf());
    // Tapping a lower star takes the rating down from 3 to 1, so stars lit earlier have to go dark
    // again.
    Star(0);
    EXPECT_EQ(LitStars(*pop), 1);
    // The count alone would also accept some other single star, so this pins the lit one to the
    // first.
    EXPECT_TRUE(Near(pop->m_StarImgs[0]->color(), kLit));
    EXPECT_EQ(pop->rateVal, 1);
}

TEST_F(RatePopup, FourStarsThenRateSendsTheEventAndCallsBackOnce) {
    Start(ChannelID::TapTap);
    ASSERT_NE(Open(), nullptr);
    // Drops what start-up and opening recorded, so the events counted below come from the taps
    // alone.
    TalkingData()->ClearCalls();
    Star(3);
    Click(popup, "Panel/BtnRate");
    // No step runs between the click and this check, so the callback has to come from within the
    // click itself.
    EXPECT_EQ(answers, std::vector<int>{4});
    const auto events = RateEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].parameters, (std::map<std::string, std::string>{{"星级-4", "String:1"}}));
    Steps(3);
    EXPECT_EQ(Authentication_Flow::GetChildByName("Pop_Rate(Clone)"), nullptr);
    EXPECT_EQ(Authentication_Flow::GetChildByName("Pop_Rate"), nullptr);
    // Checked again after the popup has gone, since closing must not deliver the answer a second
    // time.
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(RatePopup, CloseRemovesThePopupWithoutCallbackOrEvent) {
    Start(ChannelID::TapTap);
    ASSERT_NE(Open(), nullptr);
    TalkingData()->ClearCalls();
    // Five stars are chosen first, so the empty results below show that closing discards a choice
    // already made, not merely that none existed.
    Star(4);
    Click(popup, "Panel/BtnClose");
    Steps(3);
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(RateEvents().empty());
    EXPECT_EQ(Authentication_Flow::GetChildByName("Pop_Rate(Clone)"), nullptr);
    EXPECT_EQ(Authentication_Flow::GetChildByName("Pop_Rate"), nullptr);
}

struct LanguageCase {
    const char* name;
    engine::SystemLanguage language;
    const char* title;
    const char* info;
    const char* rate;
};

// GoogleTest finds this overload through the type's namespace and prints the case's name in
// failure messages instead of its raw bytes.
void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << c.name;
}

class RateTexts : public RatePopup, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(RateTexts, FollowTheSystemLanguage) {
    const LanguageCase& c = GetParam();
    // The engine must exist before the language is set on it. Start makes one only when there is
    // none, so it boots this engine with the language already in place.
    NewEngine();
    engine::Application::set_systemLanguage(c.language);
    Start(ChannelID::TapTap);
    Pop_Rate* pop = Open();
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->m_Title->text(), c.title);
    EXPECT_EQ(pop->m_Info->text(), c.info);
    EXPECT_EQ(pop->m_RateText->text(), c.rate);
}

// Texts are compared exactly, down to the ASCII comma in the Traditional line and the full-width
// one in the Simplified line. German stands for languages without texts of their own, which get
// the English ones.
INSTANTIATE_TEST_SUITE_P(
    Table, RateTexts,
    ::testing::Values(LanguageCase{"Traditional", engine::SystemLanguage::ChineseTraditional,
                                   "為我們評分", "您的鼓勵,是我們無限的動力~", "提交"},
                      LanguageCase{"SimplifiedKeepsTheTemplates",
                                   engine::SystemLanguage::ChineseSimplified, "给我们评分",
                                   "您的鼓励，是我们无限的动力~", "提交"},
                      LanguageCase{"English", engine::SystemLanguage::English, "Rate us",
                                   "Tap a star to rate ~", "Submit"},
                      LanguageCase{"OtherLanguage", engine::SystemLanguage::German, "Rate us",
                                   "Tap a star to rate ~", "Submit"}),
    test_support::NamedBy<&LanguageCase::name>());

// ---- the store review ----

class Review : public FeedbackRun {};

TEST_F(Review, TheStartUpMakesTheManagerAndAsksForATicketAfterThreeSecondsRetryingEveryThree) {
    // Only the first two requests are scripted to fail; the third runs past the script and yields
    // a ticket.
    review->ScriptRequests({ReviewErrorCode::NetworkError, ReviewErrorCode::StoreMissing});
    Start(ChannelID::GooglePlay);
    ASSERT_NE(Rate(), nullptr);
    const double started = GameTime();
    // 2.8 s is just short of the three-second delay, and the further 0.4 s brings it to 3.2 s,
    // just past it.
    Advance(2.8);
    EXPECT_EQ(review->requests(), 0);
    Advance(0.4);
    EXPECT_EQ(review->requests(), 1);
    // Requests fall at about 3, 6 and 9 s. This runs on to about 13.2 s, so a fourth at 12 s would
    // be caught.
    Advance(10);
    const std::vector<double> times = review->requestTimes();
    ASSERT_EQ(times.size(), 3u);
    // The manager can act only on a frame, and Advance moves in 0.1 s steps, hence the margin.
    EXPECT_NEAR(times[0] - started, 3.0, 0.25);
    EXPECT_NEAR(times[1] - times[0], 3.0, 0.25);
    EXPECT_NEAR(times[2] - times[1], 3.0, 0.25);
    EXPECT_TRUE(Logged("Google RequestReviewFlow : NetworkError"));
    EXPECT_TRUE(Logged("Google RequestReviewFlow : StoreMissing"));
    ASSERT_NE(Rate()->_playReviewInfo, nullptr);
    EXPECT_FALSE(Rate()->IsRequesting());
    Advance(10);
    EXPECT_EQ(review->requests(), 3) << "a held ticket is not asked for again";
}

TEST_F(Review, WaitsOnGameTimeNotOnFrames) {
    Start(ChannelID::GooglePlay);
    // With time stopped, the frames are stepped directly: Advance loops until game time has moved
    // and would never return.
    engine::Time::set_timeScale(0);
    for (int i = 0; i < 100; ++i)
        run->Step(0.1f);
    EXPECT_EQ(review->requests(), 0);
    engine::Time::set_timeScale(1);
    // The hundred frames counted for nothing, so the full three-second delay still has to pass.
    Advance(3.2);
    EXPECT_EQ(review->requests(), 1);
}

TEST_F(Review, ShowReviewLaunchesWithTheHeldTicketDropsItAndTheNextAsksAnew) {
    Start(ChannelID::GooglePlay);
    Advance(3.5);
    ASSERT_NE(Rate()->_playReviewInfo, nullptr);
    // The serial is copied now because the launch drops the ticket, even though this launch is
    // scripted to fail.
    const auto first = Rate()->_playReviewInfo->serial;
    review->ScriptLaunches({ReviewErrorCode::LaunchFailed});
    Rate()->ShowReview("unused");
    Steps(3);
    EXPECT_EQ(review->launchedTickets(), std::vector<std::int64_t>{first});
    EXPECT_TRUE(Logged("===启用评价结果: LaunchFailed"));
    EXPECT_EQ(Rate()->_playReviewInfo, nullptr);
    EXPECT_FALSE(Rate()->IsLaunching());

    // No ticket is held any more, so this launch has to request one itself. That makes two
    // requests in all, and the new serial shows the old ticket was not reused.
    Rate()->ShowReview("");
    Steps(5);
    EXPECT_EQ(review->requests(), 2);
    const auto launched = review->launchedTickets();
    ASSERT_EQ(launched.size(), 2u);
    EXPECT_NE(launched[1], first);
    EXPECT_TRUE(Logged("===启用评价结果: NoError"));
    EXPECT_FALSE(Rate()->IsLaunching());
}

TEST_F(Review, OtherChannelsNeverAskAndGoStraightToTheStorePage) {
    for (ChannelID channel : {ChannelID::TapTap, ChannelID::IOS_EN, ChannelID::Infinix}) {
        SCOPED_TRACE(K_SDK::ChannelIDName(channel));
        Start(channel);
        ASSERT_NE(Rate(), nullptr);
        // Ten seconds is well past the delay after which GooglePlay would have made its first
        // request.
        Advance(10);
        Rate()->ShowReview("");
        // Checked without a step in between: these channels finish inside the ShowReview call.
        EXPECT_FALSE(Rate()->IsLaunching()) << "done at once";
        Advance(10);
        EXPECT_EQ(review->requests(), 0);
        EXPECT_TRUE(review->launchedTickets().empty());
        // Start keeps an existing engine, so each channel needs a fresh one. The review fake stays
        // the same, so its zero counts cover the earlier rounds too.
        NewEngine();
    }
}

TEST_F(Review, ALaunchWithoutTicketGivesUpAfterThreeFailuresAndOpensTheStorePage) {
    Start(ChannelID::GooglePlay);
    Advance(3.5);
    ASSERT_NE(Rate()->_playReviewInfo, nullptr);
    // Uses up the start-up's ticket with a launch that succeeds, leaving none for the launch under
    // test.
    Rate()->ShowReview("");
    Steps(3);
    ASSERT_EQ(Rate()->_playReviewInfo, nullptr);
    // From here the service keeps failing: the launch's own loop asks three times.
    review->ScriptRequests(std::vector<ReviewErrorCode>(50, ReviewErrorCode::NetworkError));
    // Forgets earlier lines so that the failure count below covers this launch only.
    log.Clear();
    Rate()->ShowReview("");
    Advance(5);
    // Three tries spaced three seconds apart span six seconds, so after five the launch cannot
    // have given up yet.
    EXPECT_TRUE(Rate()->IsLaunching());
    Advance(5);
    EXPECT_FALSE(Rate()->IsLaunching());
    // One request from start-up, which was granted, and three from the failing launch.
    EXPECT_EQ(review->requests(), 1 + 3);
    EXPECT_EQ(LoggedCount("Google RequestReviewFlow : NetworkError"), 3);
    EXPECT_TRUE(Logged("no review ticket after 3 tries, opening the store page"));
    // The single launch is the earlier one that used the start-up's ticket.
    EXPECT_EQ(review->launchedTickets().size(), 1u) << "no launch without a ticket";
    EXPECT_FALSE(Rate()->IsRequesting());
    // Thirty seconds would leave room for about ten more tries. None may come, as the start-up
    // loop ended when it got its ticket.
    Advance(30);
    EXPECT_EQ(review->requests(), 4);
}

TEST_F(Review, AShowReviewDuringTheStartUpLoopJoinsItInsteadOfStartingAnother) {
    // Fifty failures are more than the test's game time can use up, so no ticket ever arrives.
    review->ScriptRequests(std::vector<ReviewErrorCode>(50, ReviewErrorCode::NetworkError));
    Start(ChannelID::GooglePlay);
    // The start-up loop has failed once, at about 3 s, and is waiting for its next try when
    // ShowReview is called.
    Advance(3.5);
    ASSERT_TRUE(Rate()->IsRequesting());
    Rate()->ShowReview("");
    Advance(12);
    EXPECT_FALSE(Rate()->IsLaunching()) << "the launch went on to the store page";
    EXPECT_TRUE(Logged("no review ticket after 3 tries, opening the store page"));
    // One loop only: requests stay three seconds apart, and the start-up loop goes on.
    const std::vector<double> times = review->requestTimes();
    ASSERT_GE(times.size(), 4u);
    // A second loop would slip its requests in between the first one's and shorten these gaps.
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_NEAR(times[i] - times[i - 1], 3.0, 0.25) << i;
    // Giving up ends only the launch; the loop it joined keeps asking.
    EXPECT_TRUE(Rate()->IsRequesting());
    EXPECT_TRUE(review->launchedTickets().empty());
}

TEST_F(Review, AShowReviewDuringTheStartUpLoopLaunchesOnceItsTicketComes) {
    review->ScriptRequests({ReviewErrorCode::NetworkError});
    Start(ChannelID::GooglePlay);
    Advance(3.5);
    ASSERT_TRUE(Rate()->IsRequesting());
    Rate()->ShowReview("");
    // The start-up loop's second request, due at about 6 s, succeeds within this window, which
    // ends at about 7.5 s. The waiting launch takes that ticket, so none is left held.
    Advance(4);
    EXPECT_EQ(review->requests(), 2);
    EXPECT_EQ(review->launchedTickets().size(), 1u);
    EXPECT_FALSE(Rate()->IsLaunching());
    EXPECT_EQ(Rate()->_playReviewInfo, nullptr);
}

TEST_F(Review, AShowReviewBeforeTheStartUpAsksLeavesTheStartUpLoopAskingOnAfterIt) {
    review->ScriptRequests(std::vector<ReviewErrorCode>(50, ReviewErrorCode::NetworkError));
    Start(ChannelID::GooglePlay);
    // One second in, the start-up's own delay is still running and nothing has been requested yet.
    Advance(1);
    Rate()->ShowReview("");
    Advance(12);
    EXPECT_FALSE(Rate()->IsLaunching());
    EXPECT_TRUE(Logged("no review ticket after 3 tries, opening the store page"));
    ASSERT_TRUE(Rate()->IsRequesting());
    const int asked = review->requests();
    // Nine seconds at one request every three gives exactly three more, so the asking goes on
    // after the launch has given up.
    Advance(9);
    EXPECT_EQ(review->requests(), asked + 3);
    const std::vector<double> times = review->requestTimes();
    // Covers the whole run, including the passage from the launch's requests to the start-up's,
    // where a doubled or skipped request would break the spacing.
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_NEAR(times[i] - times[i - 1], 3.0, 0.25) << i;
}

}  // namespace
}  // namespace feedback_test
