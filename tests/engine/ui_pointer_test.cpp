// Presses, clicks and drags as the event system delivers them.
#include "tests/engine/ui_fixture.h"

namespace engine::ui_test {
namespace {

// Feeds mouse and finger input to the event system frame by frame and checks which objects get
// press, click and drag events, and in what order. Handlers write to the fixture's shared log, so
// one list shows the order across objects, and Take() empties it between gestures. Each gesture
// ends with a release, or the next press would find the pointer still down.
TEST_F(UiTest, InputMaskSwallowsTapsLikeAFinger) {
    auto* button =
        ImageBox("Play", canvas, {100, 100, 200, 80})->gameObject()->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    SceneObject* maskCanvas = MakeCanvas("Overlay", 10);
    // Covers the button's whole area from a canvas of higher order. It has no handler, yet being
    // hit first is enough to keep the tap from the button.
    Image* inputMask = ImageBox("InputMask", maskCanvas, {0, 0, 640, 1136});

    Tap({150, 120});
    EXPECT_EQ(clicks, 0);
    held().fingers = {{4, {150, 120}}};
    Frame();
    // Asked while finger 4 is still down; the query goes by the finger's id.
    EXPECT_TRUE(system->IsPointerOverGameObject(4));
    held().fingers.clear();
    Frame();
    EXPECT_EQ(clicks, 0);

    inputMask->gameObject()->SetActive(false);
    Tap({150, 120});
    EXPECT_EQ(clicks, 1);
    // The same tap by finger, now with the mask gone, must click just as the mouse did.
    held().fingers = {{4, {150, 120}}};
    Frame();
    held().fingers.clear();
    Frame();
    EXPECT_EQ(clicks, 2);
}

TEST_F(UiTest, ClickNeedsTheReleaseOverThePressedObject) {
    SceneObject* a = Box("A", canvas, {0, 0, 100, 100});
    a->AddComponent<Image>();
    a->AddComponent<Pressable>(&log);
    ImageBox("Label", a, {10, 10, 50, 50});  // no handler: events bubble to A
    SceneObject* b = Box("B", canvas, {200, 0, 100, 100});
    b->AddComponent<Image>();
    b->AddComponent<Pressable>(&log);

    Press({50, 50});
    Release();
    EXPECT_EQ(Take(), (Names{"A.down", "A.up", "A.click"}));

    // The label has no handler, so A takes the press. The release is over B, which gets nothing as
    // it wasn't pressed, and A gets its up without a click.
    Press({20, 20});  // on the label
    MoveTo({250, 50});
    Release();
    EXPECT_EQ(Take(), (Names{"A.down", "A.up"}));

    // Away and back: with no drag handler there is no drag, so the click still counts.
    Press({50, 50});
    MoveTo({250, 50});
    MoveTo({60, 60});
    Release();
    EXPECT_EQ(Take(), (Names{"A.down", "A.up", "A.click"}));

    // Two fingers at once, each with its own press.
    held().fingers = {{1, {50, 50}}, {2, {250, 50}}};
    Frame();
    // Finger 1 is gone while finger 2 stays down, so A's up and click come a frame before B's.
    held().fingers = {{2, {250, 50}}};
    Frame();
    held().fingers.clear();
    Frame();
    EXPECT_EQ(Take(), (Names{"A.down", "B.down", "A.up", "A.click", "B.up", "B.click"}));
}

TEST_F(UiTest, DragStaysWithThePressedObjectWhereverThePointerGoes) {
    SceneObject* d = Box("D", canvas, {0, 0, 100, 100});
    d->AddComponent<Image>();
    d->AddComponent<Recorder>(&log);
    SceneObject* other = Box("Other", canvas, {300, 0, 100, 100});
    other->AddComponent<Image>();
    other->AddComponent<Recorder>(&log);

    Press({50, 50});
    // A move of 50 passes the threshold, and this one frame brings both beginDrag and the first
    // drag.
    MoveTo({100, 50});
    MoveTo({350, 50});  // over Other
    MoveTo({350, 50});  // no movement, no drag event
    Release();
    // After a drag there is no click, and up comes before endDrag. Other logs nothing, though the
    // pointer was released over it.
    EXPECT_EQ(Take(), (Names{"D.down", "D.beginDrag", "D.drag", "D.drag", "D.up", "D.endDrag"}));
}

TEST_F(UiTest, DragBeginsOnlyOncePastTheThreshold) {
    SceneObject* d = Box("D", canvas, {0, 0, 100, 100});
    d->AddComponent<Image>();
    d->AddComponent<Recorder>(&log);
    struct Row {
        float dx;
        Names events;
    };
    // The distance must exceed the default threshold: 10 pixels still click and 11 start a drag.
    const std::vector<Row> rows = {
        {9, {"D.down", "D.up", "D.click"}},
        {10, {"D.down", "D.up", "D.click"}},
        {11, {"D.down", "D.beginDrag", "D.drag", "D.up", "D.endDrag"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dx);
        Press({40, 40});
        MoveTo({40 + row.dx, 40});
        Release();
        EXPECT_EQ(Take(), row.events);
    }
    // Raised to 30, so a move of 20, which would have been a drag before, is a click.
    system->pixelDragThreshold = 30;
    Press({40, 40});
    MoveTo({60, 40});
    Release();
    EXPECT_EQ(Take(), (Names{"D.down", "D.up", "D.click"}));
}

TEST_F(UiTest, DraggingFromAnItemHandsThePointerToTheScrollingParent) {
    SceneObject* list = Box("List", canvas, {0, 0, 300, 300});
    list->AddComponent<Image>();
    list->AddComponent<DragOnly>(&log);
    SceneObject* item = Box("Item", list, {0, 0, 300, 50});
    item->AddComponent<Image>();
    item->AddComponent<Pressable>(&log);

    Press({20, 20});
    // Item can't handle drags, so the drag goes to List. Item gets its up right then, between
    // beginDrag and the first drag, and no click follows.
    MoveTo({20, 60});
    MoveTo({20, 80});
    Release();
    EXPECT_EQ(Take(), (Names{"Item.down", "List.beginDrag", "Item.up", "List.drag", "List.drag",
                             "List.endDrag"}));
}

TEST_F(UiTest, EventSystemCurrentIsTheLatestEnabled) {
    EXPECT_EQ(EventSystem::current(), system);
    auto* second = SceneObject::Create("Second")->AddComponent<EventSystem>();
    EXPECT_EQ(EventSystem::current(), second);
    // Disabling the newest falls back to the earlier one that is still enabled.
    second->set_enabled(false);
    EXPECT_EQ(EventSystem::current(), system);
    // Deactivating the object counts as disabling its event system, so none is left.
    system->gameObject()->SetActive(false);
    EXPECT_EQ(EventSystem::current(), nullptr);

    // With none, taps reach nothing.
    SceneObject* a = Box("A", canvas, {0, 0, 100, 100});
    a->AddComponent<Image>();
    a->AddComponent<Pressable>(&log);
    Tap({50, 50});
    EXPECT_EQ(Take(), Names{});
    // Enabled again, Second becomes current and taps work, although the first system's object is
    // still inactive.
    second->set_enabled(true);
    Tap({50, 50});
    EXPECT_EQ(Take(), (Names{"A.down", "A.up", "A.click"}));
}

}  // namespace
}  // namespace engine::ui_test
