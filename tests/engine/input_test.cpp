/*
 * Drives an Engine one frame at a time from a raw input snapshot and checks what the static Input
 * calls then report. Each test writes the wanted state through held(), runs Frame(), and reads the
 * result, so a change has to be followed by a frame before it is checked. Button edges, key edges
 * and touch phases come from comparing one frame's snapshot with the previous one's, which makes
 * the order of the frames in a test part of what it checks.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/input.h"

namespace engine {
namespace {

class InputTest : public ::testing::Test {
  protected:
    // What is written here stays in force over later frames, so a key or finger is lifted by
    // assigning a list without it.
    InputSnapshot& held() { return engine.input().manual().state; }
    void Frame() { engine.Step(0.016f); }
    // Looks up by finger id, since a touch's place in the list may change between frames. Gives
    // null once the finger is gone; look it up again after each Frame().
    const Touch* Find(int finger) {
        for (auto& t : engine.input().touches())
            if (t.fingerId == finger) return &t;
        return nullptr;
    }
    Engine engine;
};

TEST_F(InputTest, MouseButtonEdgesLastOneFrame) {
    struct Row {
        bool held, down, up;
    };
    // held: the source's state for the frame; down/up: what the frame reads.
    const std::vector<Row> frames = {
        {false, false, false}, {true, true, false},   {true, false, false},
        {false, false, true},  {false, false, false}, {true, true, false},
    };
    for (std::size_t i = 0; i < frames.size(); ++i) {
        held().mouseHeld = frames[i].held;
        Frame();
        // Names the failing row, as the expectations read the same for each.
        SCOPED_TRACE(i);
        EXPECT_EQ(Input::GetMouseButton(0), frames[i].held);
        EXPECT_EQ(Input::GetMouseButtonDown(0), frames[i].down);
        EXPECT_EQ(Input::GetMouseButtonUp(0), frames[i].up);
        // Only the primary button exists.
        EXPECT_FALSE(Input::GetMouseButton(1) || Input::GetMouseButtonDown(1) ||
                     Input::GetMouseButtonUp(2));
    }
}

TEST_F(InputTest, TouchPhasesFollowEachFingerById) {
    held().fingers = {{7, {10, 10}}};
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2{});

    // A second finger lands while the first stays; order in the list doesn't matter.
    held().fingers = {{3, {100, 50}}, {7, {10, 10}}};
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Find(7)->phase, TouchPhase::Stationary);
    EXPECT_EQ(Find(3)->phase, TouchPhase::Began);

    // Finger 7 goes from (10, 10) to (15, 12), hence the delta of (5, 2).
    held().fingers = {{3, {100, 50}}, {7, {15, 12}}};
    Frame();
    EXPECT_EQ(Find(7)->phase, TouchPhase::Moved);
    EXPECT_EQ(Find(7)->deltaPosition, (Vector2{5, 2}));
    EXPECT_EQ(Find(3)->phase, TouchPhase::Stationary);

    // Finger 7 lifts: reported once as ended where it was last, then gone.
    held().fingers = {{3, {100, 50}}};
    Frame();
    // One finger is held, yet two touches are reported: the lifted one still counts for this
    // frame.
    ASSERT_EQ(Input::touchCount(), 2);
    ASSERT_NE(Find(7), nullptr);
    EXPECT_EQ(Find(7)->phase, TouchPhase::Ended);
    EXPECT_EQ(Find(7)->position, (Vector2{15, 12}));
    Frame();
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Find(7), nullptr);

    // The same id pressed again is a new touch.
    held().fingers = {{3, {100, 50}}, {7, {40, 40}}};
    Frame();
    EXPECT_EQ(Find(7)->phase, TouchPhase::Began);
    // Continuing the old touch from (15, 12) would have given (25, 28).
    EXPECT_EQ(Find(7)->deltaPosition, Vector2{});
    EXPECT_THROW(Input::GetTouch(2), std::out_of_range);
}

TEST_F(InputTest, KeysHeldDownAndUp) {
    held().keysHeld = {KeyCode::Escape};
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));

    // Escape stays in the list, so only Space gets a down edge.
    held().keysHeld = {KeyCode::Escape, KeyCode::Space};
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));

    held().keysHeld = {KeyCode::Space};
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));
    Frame();
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));
}

TEST_F(InputTest, StateComesFromTheSourceSet) {
    held().acceleration = {0.5f, -0.5f, -0.7f};
    held().mousePosition = {12, 34};
    Frame();
    EXPECT_EQ(Input::acceleration(), (Vector3{0.5f, -0.5f, -0.7f}));
    EXPECT_EQ(Input::mousePosition(), (Vector2{12, 34}));

    struct Scripted : InputSource {
        InputSnapshot Poll() override {
            InputSnapshot s;
            s.mouseHeld = true;
            s.mousePosition = {1, 2};
            return s;
        }
    } scripted;
    // The engine polls the object through this pointer, so it must be replaced before the local
    // source goes out of scope.
    engine.input().SetSource(&scripted);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), (Vector2{1, 2}));

    // No source: nothing is held, so what was held is released.
    engine.input().SetSource(nullptr);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // Without a source the acceleration reads (0, 0, -1), not zero.
    EXPECT_EQ(Input::acceleration(), (Vector3{0, 0, -1}));
}

}  // namespace
}  // namespace engine
