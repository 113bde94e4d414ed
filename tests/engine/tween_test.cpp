/*
 * Checks the tween system by building small scenes, starting tweens on them, stepping an Engine
 * through frames of known length and comparing the result with values worked out by hand. The
 * tween:: functions take no engine argument, so an Engine has to be alive before objects and
 * tweens are made; settings are then chained on the returned handle before the first frame.
 * Callbacks record into locals of the test body, which shows how often and in what order they
 * fire. Tables of cases cover easing curves, loops, rotation modes and text typing, and the last
 * tests cover heap use and handles that outlive the engine.
 */
#include "platform/engine/tween.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/text.h"
#include "platform/engine/transform.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/graphic.h"
#include "tests/engine/alloc_counter.h"
#include "tests/support/case_names.h"

// Counts heap allocations so a test can show the frame loop of the tweens makes none. Left
// out under the sanitizers, which bring their own allocator.
namespace engine {
namespace {

// GoogleTest builds a new fixture for each test, so every test gets its own engine, with no tweens
// left from the one before.
class TweenTest : public ::testing::Test {
  protected:
    // The object has no parent, so its position is not affected by another transform. The last
    // argument asks for an object with a RectTransform, which the anchor tweens need.
    static RectTransform* NewRect(const char* name = "r") {
        return SceneObject::Create(name, nullptr, true)->rectTransform();
    }
    // Steps whole frames of `step` seconds until `seconds` have passed.
    void Run(double seconds, float step = 0.125f) {
        // Rounds to the nearest whole frame, so pass multiples of the step: Run(0.75) makes 6
        // frames of 0.125. That default is a power of two and adds up without rounding error,
        // which is why many tests can compare end positions and event times exactly.
        const int frames = static_cast<int>(std::lround(seconds / step));
        for (int i = 0; i < frames; ++i)
            engine.Step(step);
    }
    // Lives until the test body has returned, so tweens still active then are dropped together
    // with the engine.
    Engine engine;
};

// ---- easing ----

struct EaseCase {
    // Becomes part of the test name, so it must be unique in its table and hold only letters,
    // digits and underscores.
    const char* name;
    Ease ease;
    float mid;  // value at t = 0.5
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EaseCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const EaseCase& c, std::ostream* os) {
    *os << c.name;
}

// Needs no engine, since EaseValue depends only on the curve and the time passed in.
class EaseTest : public ::testing::TestWithParam<EaseCase> {};

// The ends are compared exactly because a tween must land on its end value without drift. Times
// outside 0 to 1 are clamped: -0.5 gives 0 and 1.5 gives 1, even for curves such as OutBack that
// go beyond 1 on the way. The midpoint gets a tolerance for the rounding of the curve's own
// arithmetic.
TEST_P(EaseTest, StartsAtZeroEndsAtOneAndPassesItsMidpoint) {
    const EaseCase& c = GetParam();
    EXPECT_EQ(EaseValue(c.ease, 0), 0.0f);
    EXPECT_EQ(EaseValue(c.ease, 1), 1.0f);
    EXPECT_EQ(EaseValue(c.ease, -0.5f), 0.0f);
    EXPECT_EQ(EaseValue(c.ease, 1.5f), 1.0f);
    EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.mid, 1e-5f);
}

// An Out curve is its In curve mirrored, Out(t) = 1 - In(1 - t), so the two midpoints add up to 1:
// InQuad gives 0.5 * 0.5 = 0.25 and OutQuad 0.75, InBack gives -0.0876975 and OutBack 1.0876975.
// The InOut curves join both halves and pass through 0.5. Use this to check the value of a new
// row.
INSTANTIATE_TEST_SUITE_P(
    Curves, EaseTest,
    ::testing::Values(
        EaseCase{"Linear", Ease::Linear, 0.5f}, EaseCase{"InSine", Ease::InSine, 0.2928932f},
        EaseCase{"OutSine", Ease::OutSine, 0.7071068f},
        EaseCase{"InOutSine", Ease::InOutSine, 0.5f}, EaseCase{"InQuad", Ease::InQuad, 0.25f},
        EaseCase{"OutQuad", Ease::OutQuad, 0.75f}, EaseCase{"InOutQuad", Ease::InOutQuad, 0.5f},
        EaseCase{"InCubic", Ease::InCubic, 0.125f}, EaseCase{"OutCubic", Ease::OutCubic, 0.875f},
        EaseCase{"InOutCubic", Ease::InOutCubic, 0.5f}, EaseCase{"InQuart", Ease::InQuart, 0.0625f},
        EaseCase{"OutQuart", Ease::OutQuart, 0.9375f},
        EaseCase{"InOutQuart", Ease::InOutQuart, 0.5f}, EaseCase{"InExpo", Ease::InExpo, 0.03125f},
        EaseCase{"OutExpo", Ease::OutExpo, 0.96875f}, EaseCase{"InOutExpo", Ease::InOutExpo, 0.5f},
        EaseCase{"InBack", Ease::InBack, -0.0876975f},
        EaseCase{"OutBack", Ease::OutBack, 1.0876975f},
        EaseCase{"InOutBack", Ease::InOutBack, 0.5f},
        EaseCase{"InElastic", Ease::InElastic, -0.015625f},
        EaseCase{"OutElastic", Ease::OutElastic, 1.015625f},
        EaseCase{"InOutElastic", Ease::InOutElastic, 0.5f},
        EaseCase{"InBounce", Ease::InBounce, 0.234375f},
        EaseCase{"OutBounce", Ease::OutBounce, 0.765625f},
        EaseCase{"InOutBounce", Ease::InOutBounce, 0.5f}),
    test_support::NamedBy<&EaseCase::name>{});

// ---- single tweens ----

TEST_F(TweenTest, MoveFollowsTimeAndLandsExactlyOnTheEnd) {
    // With a linear ease from (10, 0) to (110, 40), a quarter of the second gives 10 + 25 = 35 and
    // 10; three quarters give 85 and 30.
    auto* r = NewRect();
    r->set_anchoredPosition({10, 0});
    int completes = 0;
    auto t =
        tween::Anchor(r, {110, 40}, 1)->SetEase(Ease::Linear)->OnComplete([&] { ++completes; });
    engine.Step(0.25f);
    EXPECT_EQ(r->anchoredPosition(), (Vector2{35, 10}));
    engine.Step(0.5f);
    EXPECT_EQ(r->anchoredPosition(), (Vector2{85, 30}));
    EXPECT_TRUE(t->IsPlaying());
    // Total time is now 1.05, and the value is held at the end instead of running on to 115.
    // Reaching the end also ends the tween, as auto-kill is on by default, while the handle can
    // still be asked about its state.
    engine.Step(0.3f);  // past the end
    EXPECT_EQ(r->anchoredPosition(), (Vector2{110, 40}));
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t->IsActive());
    EXPECT_EQ(tween::ActiveCount(), 0u);
    // One more frame shows that the completion callback does not fire a second time.
    engine.Step(0.25f);
    EXPECT_EQ(completes, 1);
}

// Computing start + (end - start) in floats can miss 0.7f by a bit, so the last frame has to store
// the end value itself. Six steps of 1/21 reach about 0.286 and the seventh about 0.333, so the
// 0.3 s tween finishes inside a frame and not on its edge.
TEST_F(TweenTest, EndValueIsExactWhereArithmeticWouldRound) {
    auto* image = SceneObject::Create("i", nullptr, true)->AddComponent<Image>();
    image->set_alpha(0.1f);
    tween::Fade(image, 0.7f, 0.3f)->SetEase(Ease::OutBack);
    for (int i = 0; i < 7; ++i)
        engine.Step(1.0f / 21);
    EXPECT_EQ(image->color().a, 0.7f);
}

// Halfway through, OutQuad gives 75 and linear gives 50. The second tween is linear itself, so its
// 50 also proves that the sequence around it adds no easing; an OutQuad sequence would move it to
// 75.
TEST_F(TweenTest, DefaultEaseIsOutQuadAndSequencesDefaultToLinear) {
    auto* a = NewRect("a");
    auto* b = NewRect("b");
    tween::AnchorX(a, 100, 1);
    tween::NewSequence()->Append(tween::AnchorX(b, 100, 1)->SetEase(Ease::Linear));
    Run(0.5);
    EXPECT_FLOAT_EQ(a->anchoredPosition().x, 75);
    EXPECT_FLOAT_EQ(b->anchoredPosition().x, 50);
}

TEST_F(TweenTest, DelayWaitsOnceAndStartValuesAreReadWhenItStarts) {
    auto* r = NewRect();
    int starts = 0;
    tween::AnchorX(r, 100, 1)->SetEase(Ease::Linear)->SetDelay(0.5f)->SetLoops(2)->OnStart([&] {
        ++starts;
    });
    engine.Step(0.25f);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(r->anchoredPosition().x, 0);
    r->set_anchoredPosition({50, 0});  // moved while the tween waits
    engine.Step(0.5f);                 // 0.25 past the delay: the overshoot counts
    EXPECT_EQ(starts, 1);
    // 50 + 0.25 * (100 - 50) = 62.5. A start value read when the tween was made would be 0 and
    // give 25 here.
    EXPECT_FLOAT_EQ(r->anchoredPosition().x, 62.5f);
    engine.Step(1.0f);  // into the second loop, no delay in between, same start
    EXPECT_EQ(starts, 1);
    EXPECT_FLOAT_EQ(r->anchoredPosition().x, 62.5f);
}

// One row of the loop table: run for a time in frames of a given length, then compare position and
// callback counts.
struct LoopCase {
    const char* name;
    // -1 loops without end.
    int loops;
    LoopType type;
    // Frame length. Long frames are used on purpose, to make a loop end fall inside a frame.
    float step;
    // Total time to run. It should be a whole number of steps, because Run rounds to whole frames.
    float at;
    float x;
    // How many loop ends have been passed by then, the final one included.
    int stepCompletes;
    bool complete;
};

void PrintTo(const LoopCase& c, std::ostream* os) {
    *os << c.name;
}

// Takes the engine from TweenTest and the parameter from WithParamInterface. TestWithParam would
// not do here, as it brings in a second Test base class.
class TweenLoopTest : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

// Both counters are checked along with the position, because a long frame could land in the right
// place and still skip or repeat a callback.
TEST_P(TweenLoopTest, PositionAndCallbacksAfterTime) {
    const LoopCase& c = GetParam();
    auto* r = NewRect();
    int steps = 0, completes = 0;
    tween::AnchorX(r, 100, 1)
        ->SetEase(Ease::Linear)
        ->SetLoops(c.loops, c.type)
        ->OnStepComplete([&] { ++steps; })
        ->OnComplete([&] { ++completes; });
    Run(c.at, c.step);
    EXPECT_FLOAT_EQ(r->anchoredPosition().x, c.x);
    EXPECT_EQ(steps, c.stepCompletes);
    EXPECT_EQ(completes, c.complete ? 1 : 0);
}

// Time left over after a loop end carries into the next loop: one 1.25 s frame gives x = 25 and
// one step callback. In RestartTwoEndsInOneFrame the first 2.5 s frame passes the ends at 1 and 2,
// so it must report two steps, and the second frame reports the last one. Yoyo runs every second
// loop backwards: at 1.25 x is 100 - 25 = 75, two loops end at 0 and three end at 100.
INSTANTIATE_TEST_SUITE_P(
    Loops, TweenLoopTest,
    ::testing::Values(
        LoopCase{"RestartMidway", 3, LoopType::Restart, 0.25f, 1.25f, 25, 1, false},
        LoopCase{"RestartEnd", 3, LoopType::Restart, 0.25f, 3, 100, 3, true},
        LoopCase{"RestartOvershoot", 3, LoopType::Restart, 1.25f, 1.25f, 25, 1, false},
        LoopCase{"RestartTwoEndsInOneFrame", 3, LoopType::Restart, 2.5f, 5, 100, 3, true},
        LoopCase{"YoyoBack", 2, LoopType::Yoyo, 0.25f, 1.25f, 75, 1, false},
        LoopCase{"YoyoOvershoot", 2, LoopType::Yoyo, 0.75f, 1.5f, 50, 1, false},
        LoopCase{"YoyoEndsAtStart", 2, LoopType::Yoyo, 0.25f, 2, 0, 2, true},
        LoopCase{"YoyoOddEndsAtEnd", 3, LoopType::Yoyo, 0.5f, 3, 100, 3, true},
        LoopCase{"Endless", -1, LoopType::Restart, 0.25f, 10.25f, 25, 10, false}),
    [](const auto& p) { return std::string(p.param.name); });

// The end is fixed once as 5 + 10 = 15. At 1.5 s the second loop is halfway from 5 to 15, so x is
// 10 again; taking a new start at each loop would give 20. The y offset of 0 leaves y at 1.
TEST_F(TweenTest, RelativeEndIsStartPlusValueAndKeptAcrossLoops) {
    auto* r = NewRect();
    r->set_anchoredPosition({5, 1});
    tween::Anchor(r, {10, 0}, 1)->SetRelative()->SetEase(Ease::Linear)->SetLoops(2);
    Run(0.5);
    EXPECT_FLOAT_EQ(r->anchoredPosition().x, 10);
    Run(1);
    EXPECT_FLOAT_EQ(r->anchoredPosition().x, 10);  // from 5 again, not from 15
    Run(0.5);
    EXPECT_EQ(r->anchoredPosition(), (Vector2{15, 1}));
}

// Several tweens share one target here, such as Anchor and Scale on r or Fade and Fill on the
// image, so it also shows that tweens of different properties do not disturb each other. Just the
// end values are compared, so the default ease does not matter.
TEST_F(TweenTest, EachMakerDrivesItsOwnProperty) {
    auto* parent = SceneObject::Create("p");
    parent->transform()->set_localPosition({10, 0, 0});
    auto* child = SceneObject::Create("c", parent);
    auto* mover = SceneObject::Create("m")->transform();
    auto* r = NewRect();
    r->set_anchoredPosition({1, 2});
    auto* rx = NewRect("x");
    rx->set_anchoredPosition({1, 2});
    auto* ry = NewRect("y");
    ry->set_anchoredPosition({1, 2});
    auto* ui = SceneObject::Create("ui", nullptr, true);
    auto* image = ui->AddComponent<Image>();
    // Starts away from the end value of 0.5, so that the tween has a visible effect.
    image->fillAmount = 0;
    auto* text = SceneObject::Create("t", nullptr, true)->AddComponent<Text>();
    auto* group = ui->AddComponent<CanvasGroup>();
    float value = 1;

    tween::Anchor(r, {30, 40}, 1);
    tween::AnchorX(rx, 30, 1);
    tween::AnchorY(ry, 40, 1);
    tween::Move(child->transform(), {20, 5, 0}, 1);
    tween::LocalMove(mover, {10, 0, 3}, 1);
    tween::Scale(r, 2, 1);
    tween::Scale(rx, {1, 2, 3}, 1);
    tween::Fade(image, 0.25f, 1);
    tween::Fill(image, 0.5f, 1);
    tween::Tint(text, {1, 0, 0, 0.5f}, 1);
    tween::Fade(group, 0, 1);
    // Works on a plain variable through a getter and a setter. Both lambdas refer to the local, so
    // it must outlive the frames run below.
    tween::To([&] { return value; }, [&](float v) { value = v; }, 4, 1);
    Run(1);

    EXPECT_EQ(r->anchoredPosition(), (Vector2{30, 40}));
    // AnchorX leaves y at 2, and AnchorY below leaves x at 1.
    EXPECT_EQ(rx->anchoredPosition(), (Vector2{30, 2}));
    EXPECT_EQ(ry->anchoredPosition(), (Vector2{1, 40}));
    // Move takes a world position and the parent sits at x = 10, so world (20, 5, 0) becomes local
    // (10, 5, 0).
    EXPECT_EQ(child->transform()->localPosition(), (Vector3{10, 5, 0}));
    EXPECT_EQ(mover->localPosition(), (Vector3{10, 0, 3}));
    EXPECT_EQ(r->localScale(), (Vector3{2, 2, 2}));
    EXPECT_EQ(rx->localScale(), (Vector3{1, 2, 3}));
    EXPECT_EQ(image->color(), (Color{1, 1, 1, 0.25f}));
    EXPECT_EQ(image->fillAmount, 0.5f);
    EXPECT_EQ(text->color(), (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(group->alpha, 0);
    EXPECT_EQ(value, 4);
}

// The maker still returns an object and not null, so a chained call such as SetEase works without
// a check by the caller. The capture is created first, as it has to be in place when the error is
// logged.
TEST_F(TweenTest, MakerWithoutTargetLogsAndReturnsADeadTween) {
    LogCapture log;
    auto t = tween::Anchor(nullptr, {1, 1}, 1)->SetEase(Ease::Linear);
    EXPECT_FALSE(t->IsActive());
    EXPECT_TRUE(log.Contains(LogType::Error, "tween::Anchor"));
    EXPECT_EQ(tween::ActiveCount(), 0u);
}

TEST_F(TweenTest, JumpHopsAboveThePathAndLandsOnTheEnd) {
    auto* r = NewRect();
    // A height of 50 and 2 hops in 1 s make each hop last 0.5 s, with its top at 0.25 s and its
    // landing at 0.5 s. The hop is added on top of the straight path, so x is a plain 25 at the
    // first top.
    tween::AnchorJump(r, {100, 0}, 50, 2, 1)->SetEase(Ease::Linear);
    Run(0.25);
    EXPECT_EQ(r->anchoredPosition(), (Vector2{25, 50}));  // top of the first hop
    Run(0.25);
    EXPECT_NEAR(r->anchoredPosition().y, 0, 1e-4f);  // first landing
    Run(0.5);
    EXPECT_EQ(r->anchoredPosition(), (Vector2{100, 0}));

    auto* t = SceneObject::Create("t")->transform();
    // A single hop peaks halfway: z is 5 on the way to 10 and y is 3, the full height.
    tween::LocalJump(t, {0, 0, 10}, 3, 1, 1)->SetEase(Ease::Linear);
    Run(0.5);
    EXPECT_EQ(t->localPosition(), (Vector3{0, 3, 5}));
    Run(0.5);
    EXPECT_EQ(t->localPosition(), (Vector3{0, 0, 10}));
}

// One turn around z that lasts 1 s, with the angle expected halfway and at the end.
struct RotateCase {
    const char* name;
    float from;
    float to;
    RotateMode mode;
    bool relative;
    float mid;
    // The angle as stored, not brought back into 0 to 360, so 370 and 10 count as different
    // results.
    float end;
};

void PrintTo(const RotateCase& c, std::ostream* os) {
    *os << c.name;
}

class TweenRotateTest : public TweenTest, public ::testing::WithParamInterface<RotateCase> {};

// The halfway angle shows which way the turn goes, which the end alone cannot: 350 to 10 passes
// 360 by the short way and 180 by the long way.
TEST_P(TweenRotateTest, TurnsByItsMode) {
    const RotateCase& c = GetParam();
    auto* t = SceneObject::Create("t")->transform();
    t->set_localEulerAngles({0, 0, c.from});
    tween::LocalRotate(t, {0, 0, c.to}, 1, c.mode)->SetEase(Ease::Linear)->SetRelative(c.relative);
    Run(0.5);
    EXPECT_FLOAT_EQ(t->localEulerAngles().z, c.mid);
    Run(0.5);
    EXPECT_EQ(t->localEulerAngles(), (Vector3{0, 0, c.end}));
}

// Shortest turns by less than half a circle yet stores the end as given: from 730 to 0 it turns
// back 10 degrees, since 730 is 10 past two full turns, so it passes 725 and ends on 0. Raw goes
// straight between the numbers. By adds the value to the start, 350 + 20 = 370, and SetRelative
// turns Shortest into the same thing.
INSTANTIATE_TEST_SUITE_P(
    Modes, TweenRotateTest,
    ::testing::Values(RotateCase{"ShortestOverZero", 350, 10, RotateMode::Shortest, false, 360, 10},
                      RotateCase{"ShortestBack", 10, 350, RotateMode::Shortest, false, 0, 350},
                      RotateCase{"ShortestFromWound", 730, 0, RotateMode::Shortest, false, 725, 0},
                      RotateCase{"RawTheLongWay", 350, 10, RotateMode::Raw, false, 180, 10},
                      RotateCase{"RawBeyond360", 0, 720, RotateMode::Raw, false, 360, 720},
                      RotateCase{"By", 350, 20, RotateMode::By, false, 360, 370},
                      RotateCase{"RelativeMeansBy", 350, 20, RotateMode::Shortest, true, 360, 370}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- control ----

TEST_F(TweenTest, PausePlayRewindRestartAndComplete) {
    auto* r = NewRect();
    r->set_anchoredPosition({10, 0});
    int completes = 0;
    // With auto-kill off the tween stays active after its end, so the same handle can be restarted
    // further down.
    auto t = tween::AnchorX(r, 110, 1)
                 ->SetEase(Ease::Linear)
                 ->SetAutoKill(false)
                 ->SetDelay(0.25f)
                 ->OnComplete([&] { ++completes; });
    t->Pause();  // before its first frame: it never starts
    Run(1);
    EXPECT_FALSE(t->IsStarted());
    EXPECT_EQ(r->anchoredPosition().x, 10);

    t->Play();
    // The time spent paused did not use up the delay: 0.25 s of waiting and 0.5 s of movement give
    // 10 + 50 = 60.
    Run(0.75);
    EXPECT_FLOAT_EQ(r->anchoredPosition().x, 60);
    t->Pause();
    Run(0.5);
    EXPECT_FLOAT_EQ(r->anchoredPosition().x, 60);
    // Elapsed leaves out the delay; 0.75 s have been played and 0.5 is reported.
    EXPECT_FLOAT_EQ(t->Elapsed(), 0.5f);

    t->Rewind();  // start values back, paused
    EXPECT_EQ(r->anchoredPosition().x, 10);
    Run(0.5);
    EXPECT_EQ(r->anchoredPosition().x, 10);

    t->Restart();  // the delay is waited again
    Run(0.25);
    EXPECT_EQ(r->anchoredPosition().x, 10);
    Run(0.25);
    EXPECT_FLOAT_EQ(r->anchoredPosition().x, 35);

    // Passing false jumps to the end without the completion callback, so the count stays 0 until
    // the full run below.
    t->Complete(false);
    EXPECT_EQ(r->anchoredPosition().x, 110);
    EXPECT_EQ(completes, 0);
    EXPECT_TRUE(t->IsComplete());
    EXPECT_TRUE(t->IsActive());  // no auto-kill
    Run(0.5);
    EXPECT_TRUE(t->IsActive());

    t->Restart();
    // The delay of 0.25 plus the duration of 1, so the tween ends on the last of these frames.
    Run(1.25);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(r->anchoredPosition().x, 110);
}

// An endless tween has no last loop to jump to, so Complete uses the end of the loop it is in. At
// 1.5 s that is the second one, running back from 100 to 0.
TEST_F(TweenTest, CompleteOfAnEndlessTweenFinishesTheCurrentLoop) {
    auto* r = NewRect();
    int completes = 0;
    auto t = tween::AnchorX(r, 100, 1)
                 ->SetEase(Ease::Linear)
                 ->SetLoops(-1, LoopType::Yoyo)
                 ->OnComplete([&] { ++completes; });
    Run(1.5);
    t->Complete();
    EXPECT_EQ(r->anchoredPosition().x, 0);  // the end of the way back
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t->IsActive());
}

TEST_F(TweenTest, TimeScaleZeroHoldsTweensUnlessTheyIgnoreIt) {
    auto* a = NewRect("a");
    auto* b = NewRect("b");
    int starts = 0;
    tween::AnchorX(a, 100, 1)->SetEase(Ease::Linear)->OnStart([&] { ++starts; });
    tween::AnchorX(b, 100, 1)->SetEase(Ease::Linear)->SetIgnoreTimeScale();
    Time::set_timeScale(0);
    // The held tween is not even started by frames of zero length, so its start callback has not
    // fired.
    Run(0.5);
    EXPECT_EQ(a->anchoredPosition().x, 0);
    EXPECT_EQ(starts, 0);
    EXPECT_FLOAT_EQ(b->anchoredPosition().x, 50);
    Time::set_timeScale(2);
    // At double speed 0.25 s count as 0.5 for the first tween, which reaches 50. The second
    // ignores the scale and goes from 0.5 to 0.75.
    Run(0.25);
    EXPECT_FLOAT_EQ(a->anchoredPosition().x, 50);
    EXPECT_FLOAT_EQ(b->anchoredPosition().x, 75);
}

// ---- callbacks acting on their own tween ----

TEST_F(TweenTest, StepCallbackKillsItsOwnTween) {
    auto* r = NewRect();
    int steps = 0, kills = 0, completes = 0;
    auto t = tween::AnchorX(r, 100, 1)->SetEase(Ease::Linear)->SetLoops(5);
    // The callback keeps a plain pointer. A handle stored inside the tween's own callback could
    // keep the tween alive through itself.
    Tween* raw = t.get();
    t->OnStepComplete([&, raw] {
         if (++steps == 2) raw->Kill();
     })
        ->OnKill([&] { ++kills; })
        ->OnComplete([&] { ++completes; });
    // Frames end at 0.75, 1.5 and 2.25, so the second loop ends at 2 within the third frame. The
    // kill must drop the 0.25 s left over: x stays at 100, where carrying on would show 25.
    Run(2.25, 0.75f);  // the second loop ends inside a frame
    Run(3);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(r->anchoredPosition().x, 100);
    EXPECT_FALSE(t->IsActive());
}

// Whether to auto-kill must be decided after the completion callback, as the callback may have
// restarted the tween. It ends at 1 s, starts over and has moved for 0.25 s when first checked,
// hence 25. The third completion does not restart it, and then it is killed.
TEST_F(TweenTest, CompleteCallbackRestartsItsOwnTween) {
    auto* r = NewRect();
    int runs = 0;
    auto t = tween::AnchorX(r, 100, 1)->SetEase(Ease::Linear);
    Tween* raw = t.get();
    t->OnComplete([&, raw] {
        if (++runs < 3) raw->Restart();
    });
    Run(1.25);
    EXPECT_EQ(runs, 1);
    EXPECT_FLOAT_EQ(r->anchoredPosition().x, 25);
    EXPECT_TRUE(t->IsActive());
    Run(5);
    EXPECT_EQ(runs, 3);
    EXPECT_FALSE(t->IsActive());
}

// The first tween ends on the second frame, and the one made there gets no time from that frame.
// After two more frames it stands at 25; counting the frame it was made in would give 37.5.
TEST_F(TweenTest, TweenMadeByACallbackStartsNextFrame) {
    auto* a = NewRect("a");
    auto* b = NewRect("b");
    tween::AnchorX(a, 100, 0.25f)->OnComplete([b] {
        tween::AnchorX(b, 100, 1)->SetEase(Ease::Linear);
    });
    Run(0.25);
    EXPECT_EQ(b->anchoredPosition().x, 0);
    EXPECT_EQ(tween::ActiveCount(), 1u);
    Run(0.25);
    EXPECT_FLOAT_EQ(b->anchoredPosition().x, 25);
}

// The update callback throws on every call. The exception must stop at the tween and go to the
// log, leaving movement and completion as they would be without it.
TEST_F(TweenTest, ThrowingCallbackIsLoggedAndTheTweenGoesOn) {
    LogCapture log;
    auto* r = NewRect();
    int completes = 0;
    tween::AnchorX(r, 100, 1)
        ->OnUpdate([] { throw std::runtime_error("bad update"); })
        ->OnComplete([&] { ++completes; });
    Run(1);
    EXPECT_TRUE(log.Contains(LogType::Exception, "bad update"));
    EXPECT_EQ(r->anchoredPosition().x, 100);
    EXPECT_EQ(completes, 1);
}

// ---- sequences ----

struct Event {
    std::string what;
    double at;
    // Compares the times exactly, which works because the frames are multiples of 0.125.
    bool operator==(const Event&) const = default;
};

void PrintTo(const Event& e, std::ostream* os) {
    *os << e.what << "@" << e.at;
}

TEST_F(TweenTest, SequencePlacesAppendJoinInsertIntervalsAndCallbacks) {
    std::vector<Event> events;
    // Builds a callback that records a name with the current engine time. The name is copied into
    // it, because the argument is gone by the time the callback fires.
    auto note = [&](std::string what) {
        return [this, &events, what] { events.push_back({what, engine.time().time}); };
    };
    // One rect per tween, so that overlapping moves do not write to the same position.
    RectTransform* r[4] = {NewRect("a"), NewRect("b"), NewRect("c"), NewRect("d")};
    auto make = [&](int i, float duration, const char* name) {
        return tween::AnchorX(r[i], 100, duration)
            ->SetEase(Ease::Linear)
            ->OnStart(note(std::string(name) + "+"))
            ->OnComplete(note(std::string(name) + "-"));
    };
    auto s = tween::NewSequence();
    // Append places a step at the current end, Join at the start of the last appended step, Insert
    // at a given time. C is inserted and ends at 0.75, before the end at 1.5, so it does not move
    // the place where D is appended.
    s->Append(make(0, 1, "A"))               // 0 .. 1
        ->Join(make(1, 0.5f, "B"))           // 0 .. 0.5
        ->AppendInterval(0.5f)               // end 1.5
        ->AppendCallback(note("cb"))         // 1.5
        ->Insert(0.25f, make(2, 0.5f, "C"))  // 0.25 .. 0.75
        ->Append(make(3, 0.5f, "D"))         // 1.5 .. 2
        ->InsertCallback(1, note("mid"));    // 1
    s->OnComplete(note("seq"));
    EXPECT_EQ(s->Duration(), 2);

    engine.Step(0.125f);
    EXPECT_EQ(tween::ActiveCount(), 1u);  // the held tweens don't run on their own
    // At 0.5 s A is halfway through its second. C started at 0.25 and lasts 0.5, so it is halfway
    // as well.
    Run(0.375);
    EXPECT_FLOAT_EQ(r[0]->anchoredPosition().x, 50);
    EXPECT_FLOAT_EQ(r[2]->anchoredPosition().x, 50);
    Run(0.875);
    EXPECT_EQ(r[3]->anchoredPosition().x, 0);  // not before its place
    Run(0.375);
    EXPECT_FLOAT_EQ(r[3]->anchoredPosition().x, 50);
    Run(0.5);
    // The first starts show 0.125 because they happen during the first frame, and time is read at
    // its end. Events that share a time come in the order they were added: A before B, A's end
    // before mid, cb before D. The sequence's own completion comes last.
    EXPECT_EQ(events, (std::vector<Event>{{"A+", 0.125},
                                          {"B+", 0.125},
                                          {"C+", 0.25},
                                          {"B-", 0.5},
                                          {"C-", 0.75},
                                          {"A-", 1},
                                          {"mid", 1},
                                          {"cb", 1.5},
                                          {"D+", 1.5},
                                          {"D-", 2},
                                          {"seq", 2}}));
    for (auto* rt : r)
        EXPECT_EQ(rt->anchoredPosition().x, 100);
    EXPECT_FALSE(s->IsActive());
}

TEST_F(TweenTest, PrependIntervalShiftsEverything) {
    auto* r = NewRect();
    auto s = tween::NewSequence();
    s->Append(tween::AnchorX(r, 100, 1)->SetEase(Ease::Linear))->PrependInterval(0.5f);
    EXPECT_EQ(s->Duration(), 1.5f);
    Run(0.5);
    EXPECT_EQ(r->anchoredPosition().x, 0);
    Run(0.5);
    EXPECT_FLOAT_EQ(r->anchoredPosition().x, 50);
}

// One way of looping a sequence of two moves, 0 to 100 and then 100 to 200, of 1 s each.
struct SequenceLoopCase {
    const char* name;
    LoopType type;
    // Times must rise from one sample to the next, since the test runs just the difference between
    // them.
    std::vector<std::pair<double, float>> samples;  // (time, x)
    float end;
    int callbacksAtZero;  // held callbacks fire only forwards
};

void PrintTo(const SequenceLoopCase& c, std::ostream* os) {
    *os << c.name;
}

class SequenceLoopTest : public TweenTest,
                         public ::testing::WithParamInterface<SequenceLoopCase> {};

// Two passes of 2 s end at 4, and running to 4.5 makes sure the end has been passed. In the yoyo
// case the second pass goes backwards: at 2.5 x has come back from 200 to 150, and at 3.5 it is
// 50.
TEST_P(SequenceLoopTest, WholeSequenceLoops) {
    const SequenceLoopCase& c = GetParam();
    auto* r = NewRect();
    int atZero = 0, completes = 0;
    auto s = tween::NewSequence();
    s->Append(tween::AnchorX(r, 100, 1)->SetEase(Ease::Linear))
        ->Append(tween::AnchorX(r, 200, 1)->SetEase(Ease::Linear))
        ->InsertCallback(0, [&] { ++atZero; });
    s->SetLoops(2, c.type)->OnComplete([&] { ++completes; });
    double now = 0;
    for (auto [at, x] : c.samples) {
        Run(at - now);
        now = at;
        EXPECT_FLOAT_EQ(r->anchoredPosition().x, x) << "at " << at;
    }
    Run(4.5 - now);
    EXPECT_EQ(r->anchoredPosition().x, c.end);
    EXPECT_EQ(atZero, c.callbacksAtZero);
    EXPECT_EQ(completes, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Loops, SequenceLoopTest,
    ::testing::Values(
        // The second move's start (100) is read once and kept for the second pass.
        SequenceLoopCase{
            "Restart", LoopType::Restart, {{1.5, 150}, {2.25, 25}, {3.5, 150}}, 200, 2},
        SequenceLoopCase{"Yoyo", LoopType::Yoyo, {{1.5, 150}, {2.5, 150}, {3.5, 50}}, 0, 1}),
    [](const auto& p) { return std::string(p.param.name); });

// The fade has no duration and sits at 1 s in a 2 s pass. At 2.5 the second pass is only 0.5 s in,
// so the alpha must be back at 1, and at 3.5 the fade has been applied again.
TEST_F(TweenTest, InstantStepOfALoopingSequenceIsUndoneOnTheNextPass) {
    auto* r = NewRect();
    auto* image = SceneObject::Create("i", nullptr, true)->AddComponent<Image>();
    auto s = tween::NewSequence();
    s->Append(tween::AnchorX(r, 100, 1))->Append(tween::Fade(image, 0, 0))->AppendInterval(1);
    s->SetLoops(2);
    Run(1.5);
    EXPECT_EQ(image->color().a, 0);
    Run(1);
    EXPECT_EQ(image->color().a, 1);
    Run(1);
    EXPECT_EQ(image->color().a, 0);
}

// A tween may belong to one sequence at most and must be added before it has run. A refused tween
// leaves the duration unchanged and logs an error.
TEST_F(TweenTest, SequenceRefusesTweensAlreadyRunningOrHeld) {
    LogCapture log;
    auto* r = NewRect();
    auto running = tween::AnchorX(r, 100, 1);
    engine.Step(0.125f);
    auto s = tween::NewSequence();
    s->Append(running);
    EXPECT_EQ(s->Duration(), 0);
    EXPECT_TRUE(log.Contains(LogType::Error, "sequence"));

    auto held = tween::AnchorY(r, 0, 1);
    s->Append(held);
    auto other = tween::NewSequence();
    // Clears the earlier error, so the check below can be met only by the message from the next
    // call.
    log.Clear();
    other->Append(held);
    EXPECT_EQ(other->Duration(), 0);
    EXPECT_TRUE(log.Contains(LogType::Error, "sequence"));
    // A sequence that held itself would have no finite length. It is refused and the duration
    // stays at the 1 s of the held tween.
    s->Append(s);  // itself
    EXPECT_EQ(s->Duration(), 1);

    // The outer sequence takes over the length of s at this point, so a later change to s would
    // leave the two out of step.
    other->Append(s);
    log.Clear();
    s->Append(tween::AnchorX(r, 5, 1));  // s is held now: its length is fixed
    EXPECT_EQ(s->Duration(), 1);
    EXPECT_EQ(other->Duration(), 1);
    EXPECT_TRUE(log.Contains(LogType::Error, "held"));
}

// ---- by target ----

TEST_F(TweenTest, CompleteAndKillByTarget) {
    auto* a = NewRect("a");
    auto* bObject = SceneObject::Create("b", nullptr, true);
    auto* image = bObject->AddComponent<Image>();
    auto* c = NewRect("c");
    int aCompletes = 0, imageCompletes = 0, imageKills = 0;
    tween::AnchorX(a, 100, 1)->OnComplete([&] { ++aCompletes; });
    tween::Scale(a, 2, 1)->OnComplete([&] { ++aCompletes; });
    tween::Fade(image, 0, 1)
        ->SetEase(Ease::Linear)
        ->OnComplete([&] { ++imageCompletes; })
        ->OnKill([&] { ++imageKills; });
    tween::AnchorX(c, 100, 1)->SetEase(Ease::Linear);
    Run(0.5);

    // Finds both tweens of the rect, whatever property they drive, and runs their completion
    // callbacks.
    tween::Complete(a);
    EXPECT_EQ(a->anchoredPosition().x, 100);
    EXPECT_EQ(a->localScale(), (Vector3{2, 2, 2}));
    EXPECT_EQ(aCompletes, 2);

    tween::Kill(bObject);  // a scene object matches the tweens of its components
    EXPECT_EQ(imageKills, 1);
    EXPECT_EQ(imageCompletes, 0);
    // Killing leaves the value where it was: halfway from 1 to 0.
    EXPECT_FLOAT_EQ(image->color().a, 0.5f);
    EXPECT_EQ(tween::ActiveCount(), 1u);

    // With true the tween jumps to its end before it is removed.
    tween::Kill(c, true);
    EXPECT_EQ(c->anchoredPosition().x, 100);
    EXPECT_EQ(tween::ActiveCount(), 0u);
}

// Removing a held tween must not disturb the others or the timing. After the kill at 0.5 a stays
// at 50 while b goes on to 75 and 100. The move of c is completed before its place at 1 s is
// reached, and the sequence still completes once.
TEST_F(TweenTest, KillByTargetReachesIntoSequences) {
    auto* a = NewRect("a");
    auto* b = NewRect("b");
    auto* c = NewRect("c");
    int completes = 0;
    auto s = tween::NewSequence();
    s->Append(tween::AnchorX(a, 100, 1)->SetEase(Ease::Linear))
        ->Join(tween::AnchorX(b, 100, 1)->SetEase(Ease::Linear))
        ->Append(tween::AnchorX(c, 100, 1)->SetEase(Ease::Linear));
    s->OnComplete([&] { ++completes; });
    Run(0.5);
    tween::Kill(a);
    tween::Complete(c);  // jumps to its end and leaves the sequence
    EXPECT_EQ(c->anchoredPosition().x, 100);
    Run(0.25);
    EXPECT_FLOAT_EQ(a->anchoredPosition().x, 50);
    EXPECT_FLOAT_EQ(b->anchoredPosition().x, 75);
    Run(1.25);
    EXPECT_FLOAT_EQ(a->anchoredPosition().x, 50);
    EXPECT_EQ(b->anchoredPosition().x, 100);
    EXPECT_EQ(c->anchoredPosition().x, 100);
    EXPECT_EQ(completes, 1);
}

// No frame has run, so neither tween has started, yet both must land on their ends. Each writes
// one axis and keeps the other, which gives (100, 100) also for the tween inside the sequence.
TEST_F(TweenTest, KillAllEndsEveryTween) {
    auto* a = NewRect("a");
    tween::AnchorX(a, 100, 1);
    tween::NewSequence()->Append(tween::AnchorY(a, 100, 1));
    tween::KillAll(true);
    EXPECT_EQ(a->anchoredPosition(), (Vector2{100, 100}));
    EXPECT_EQ(tween::ActiveCount(), 0u);
}

// The death of a target counts as a kill and not as a completion. In a sequence just the tween of
// the destroyed object drops out; the other reaches its end and the sequence completes.
TEST_F(TweenTest, DestroyedTargetEndsItsTweensQuietly) {
    LogCapture log;
    auto* a = NewRect("a");
    auto* b = NewRect("b");
    auto* c = NewRect("c");
    int kills = 0, completes = 0, seqCompletes = 0;
    auto lone =
        tween::AnchorX(a, 100, 1)->OnKill([&] { ++kills; })->OnComplete([&] { ++completes; });
    auto s = tween::NewSequence();
    s->Append(tween::AnchorX(b, 100, 1))->Join(tween::AnchorX(c, 100, 1));
    s->OnComplete([&] { ++seqCompletes; });
    Run(0.5);
    // From here on the pointer is dangling, so the checks below use the handle and the counters
    // instead.
    DestroyImmediate(a->gameObject());
    Destroy(b->gameObject());  // at the end of the next frame
    Run(0.25);
    EXPECT_FALSE(lone->IsActive());
    EXPECT_EQ(kills, 1);
    Run(1);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(seqCompletes, 1);
    EXPECT_EQ(c->anchoredPosition().x, 100);
    EXPECT_EQ(tween::ActiveCount(), 0u);
    // A destroyed target is ordinary in a running game, so nothing at all may be logged for it.
    EXPECT_TRUE(log.lines().empty());
}

// ---- shakes ----

std::vector<Vector2> ShakeSamples(Engine& engine, RectTransform* r, std::uint32_t seed) {
    // The seed has to be set before the first frame of the shake, because its random points are
    // drawn when it starts. The position is reset too, so two calls begin from the same state.
    tween::SetSeed(seed);
    r->set_anchoredPosition({100, 200});
    tween::ShakeAnchor(r, 1, 10, 10, 90, false, true)->SetEase(Ease::Linear);
    std::vector<Vector2> out;
    for (int i = 0; i < 40; ++i) {
        engine.Step(1.0f / 40);
        out.push_back(r->anchoredPosition() - Vector2{100, 200});
    }
    return out;
}

TEST_F(TweenTest, ShakeIsDeterministicPerSeedFadesAndReturnsToStart) {
    auto* r = NewRect();
    const auto first = ShakeSamples(engine, r, 42);
    const auto again = ShakeSamples(engine, r, 42);
    const auto other = ShakeSamples(engine, r, 43);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    EXPECT_EQ(first.back(), (Vector2{0, 0}));  // exactly back on the start

    float early = 0, late = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        const float m = first[i].magnitude();
        // No offset may be longer than the strength of 10; the small extra allows for float
        // rounding.
        EXPECT_LE(m, 10.001f);
        // Compares the largest offset of the first 8 samples with that of the last 8. The largest
        // is used because a single sample may pass close to the centre even in a strong shake.
        if (i < 8) early = std::max(early, m);
        if (i >= 32) late = std::max(late, m);
    }
    EXPECT_GT(early, 5);
    EXPECT_LT(late, early / 2);
}

// The strength is a single float, which limits the shake to z, so x and y must stay exactly 5 and
// 6. Nineteen frames of 1/20 stop at 0.95 s, before the end, and the twentieth puts the start
// angles back.
TEST_F(TweenTest, RotationShakeWithAFloatTurnsOnlyAroundZAndSnaps) {
    auto* t = SceneObject::Create("t")->transform();
    t->set_localEulerAngles({5, 6, 7});
    tween::ShakeRotation(t, 1, 20.0f, 8, 90, true, false)->SetEase(Ease::Linear);
    bool moved = false;
    for (int i = 0; i < 19; ++i) {
        engine.Step(1.0f / 20);
        const Vector3 e = t->localEulerAngles();
        EXPECT_EQ(e.x, 5);
        EXPECT_EQ(e.y, 6);
        EXPECT_EQ(e.z, std::round(e.z));
        // Without this flag a shake that never moved would pass all the checks in the loop.
        moved = moved || e.z != 7;
    }
    EXPECT_TRUE(moved);
    engine.Step(1.0f / 20);
    EXPECT_EQ(t->localEulerAngles(), (Vector3{5, 6, 7}));
}

// ---- text typing ----

struct TypeCase {
    const char* name;
    const char* text;
    bool rich;
    int shown;  // characters revealed at the sample
    const char* expected;
};

void PrintTo(const TypeCase& c, std::ostream* os) {
    *os << c.name;
}

class TypeTextTest : public TweenTest, public ::testing::WithParamInterface<TypeCase> {};

// Every case has 8 characters, so 1 s types one per 0.125 s; the sample falls halfway into the
// next one.
TEST_P(TypeTextTest, RevealsCharactersAndKeepsTagsWhole) {
    const TypeCase& c = GetParam();
    auto* text = SceneObject::Create("t", nullptr, true)->AddComponent<Text>();
    text->supportRichText = c.rich;
    // The old text must be gone as soon as typing starts, even while no character is shown yet.
    text->set_text("old");
    tween::Type(text, c.text, 1)->SetEase(Ease::Linear);
    // For 3 characters this runs 0.4375 s in 7 frames, which is 3.5 characters, so the result does
    // not hang on rounding at the edge between two of them.
    Run(c.shown * 0.125 + 0.0625, 0.0625f);
    EXPECT_EQ(text->text(), c.expected);
    Run(1);
    EXPECT_EQ(text->text(), c.text);
}

// Tags take no typing time and are kept whole: in TagsBeforeTheirText both tags are there after 2
// characters, though the space before them is not. Text that is no tag, or any tag with rich text
// off, is counted letter by letter, so "<b>abcde" shows "<b>a" after 4. A character of several
// bytes counts once and is never cut. A new row needs 8 counted characters to fit the timing.
INSTANTIATE_TEST_SUITE_P(
    Texts, TypeTextTest,
    ::testing::Values(TypeCase{"Plain", "abcdefgh", true, 3, "abc"},
                      TypeCase{"NothingYet", "abcdefgh", true, 0, ""},
                      TypeCase{"TagsWholeAndUncounted", "ab <color=#ff0000>cde</color>!!", true, 4,
                               "ab <color=#ff0000>c</color>"},
                      TypeCase{"TagsBeforeTheirText", "ab <b>cde</b>!!", true, 2, "ab<b></b>"},
                      TypeCase{"NestedTags", "<size=40><i>abcd</i></size>efgh", true, 5,
                               "<size=40><i>abcd</i></size>e"},
                      TypeCase{"NotATag", "a<bc>d<e", true, 4, "a<bc"},
                      TypeCase{"RichTextOff", "<b>abcde", false, 4, "<b>a"},
                      TypeCase{"MultiByteCharacters", "h\xC3\xA9llo w\xC3\xB6", true, 2,
                               "h\xC3\xA9"}),
    [](const auto& p) { return std::string(p.param.name); });

// What the player sees while a text types: the text element's shown characters grow one at a
// time from nothing to the whole, whatever looks like a tag. Typing and the element read tags
// and characters by the same rule, so nothing that the element shows appears all at once.
TEST_F(TweenTest, TypingShowsTheElementsVisibleTextOneCharacterAtATime) {
    struct Case {
        const char* name;
        const char* text;
    };
    // In BrokenUtf8 the literal is split because a hex escape takes in all hex digits that follow
    // it, and the b would become part of the escape.
    const Case cases[] = {
        {"BareColourIsText", "<color>Hello</color>"},
        {"ValuedBoldIsText", "<b=1>bold</b>"},
        {"ClosingWithValueIsText", "a</color=#fff>b"},
        {"QuadIsATag", "<quad size=20>ab"},
        {"NestedAngles", "<<b>x</b>>"},
        {"ColourTags", "<color=#ff0000>ab</color><size=30>c</size>"},
        {"BrokenUtf8",
         "a\xC3(\xE6\x97"
         "b\xF0"},
        {"MultiByte", "\xE6\x97\xA5<i>\xE6\x9C\xAC</i>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* text = SceneObject::Create("t", nullptr, true)->AddComponent<Text>();
        text->set_text(c.text);
        // The element itself says which text is visible, so the reference does not depend on how
        // typing reads tags. The text is cleared again before the tween starts.
        const std::string whole = text->visibleText();
        text->set_text("");
        tween::Type(text, c.text, 1)->SetEase(Ease::Linear);
        std::string before;
        // The limit of 100 frames is 2 s, twice the duration, so typing that never finishes fails
        // below instead of looping forever. The longest visible text has 20 characters, or 0.4 per
        // frame, so no frame has reason to show two new ones.
        for (int frame = 0; frame < 100 && text->text() != c.text; ++frame) {
            engine.Step(0.02f);
            const std::string seen = text->visibleText();
            ASSERT_EQ(whole.compare(0, seen.size(), seen), 0) << "not the start: " << seen;
            // Counts code points and not bytes, as one new character may add several bytes.
            ASSERT_LE(engine::CodePointCount(seen), engine::CodePointCount(before) + 1)
                << "after \"" << before << "\" came \"" << seen << "\" at once";
            before = seen;
        }
        EXPECT_EQ(text->text(), c.text);
        // Also makes sure the last frame seen showed everything, not merely a correct beginning.
        EXPECT_EQ(before, whole);
    }
}

// ---- cost ----

TEST_F(TweenTest, FramesMakeNoHeapAllocations) {
    // Without a working counter the difference would be 0 and the test would pass without checking
    // anything.
    if (!alloc_counter::Counting()) GTEST_SKIP() << "allocation counting is off under ASan";
    std::vector<RectTransform*> rects;
    for (int i = 0; i < 200; ++i)
        rects.push_back(NewRect());
    for (int i = 0; i < 150; ++i)
        tween::Anchor(rects[i], {100, 0}, 1)->SetLoops(-1, LoopType::Yoyo)->OnUpdate([] {});
    for (int i = 150; i < 190; ++i)
        tween::ShakeAnchor(rects[i], 1, 5)->SetLoops(-1);
    // Each sequence uses two neighbouring rects, so the 10 that remain make 5 sequences.
    for (int i = 190; i < 200; i += 2) {
        auto s = tween::NewSequence();
        s->Append(tween::AnchorX(rects[i], 50, 0.05f))
            ->Join(tween::Scale(rects[i + 1], 2, 0.05f))
            ->AppendCallback([] {})
            ->SetLoops(-1);
    }
    // Ticks the tweens directly, so allocations by the rest of an engine frame are not counted.
    Tweens& tweens = engine.tweens();
    tweens.Tick(0.01f, 0.01f);  // starts: shake points are drawn here
    tweens.Tick(0.01f, 0.01f);  // the held tweens leave the manager's list here
    const long before = alloc_counter::Allocations();
    // 300 ticks of 0.01 make 3 s, enough for the 1 s tweens to loop about three times and the 0.05
    // s sequences about sixty times. Loop ends and callbacks are therefore measured too, not just
    // plain movement.
    for (int i = 0; i < 300; ++i)
        tweens.Tick(0.01f, 0.01f);
    EXPECT_EQ(alloc_counter::Allocations() - before, 0);
}

}  // namespace

// Outside any fixture: the engine itself goes away here.
TEST(TweenLifetimeTest, HandlesOutliveTheEngineSafely) {
    // Declared outside the block, so the handle is still held after the engine and the rect are
    // gone.
    TweenPtr kept;
    {
        Engine engine;
        auto* r = SceneObject::Create("r", nullptr, true)->rectTransform();
        kept = tween::AnchorX(r, 100, 1);
        // Leaves the tween partly done, so the engine goes away with an active tween in it.
        engine.Step(0.25f);
    }
    EXPECT_FALSE(kept->IsActive());
    // Neither a target nor an engine is left for these calls to work on. There is no value to
    // compare; the test passes if they return without touching either.
    kept->Restart();
    kept->Complete();
    kept->Kill();
}

}  // namespace engine
