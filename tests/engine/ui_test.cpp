/*
 * Tests the engine's UI from canvas scaling and raycasts through pointer events, bound calls,
 * layout and graphics to the scroll view. Each test gets its own Engine, a canvas and an
 * EventSystem from the fixture, builds objects on that canvas with explicit rects, and then either
 * asks a component directly or plays input. Input is played by editing the manual input snapshot
 * and stepping a frame, so a change has no effect until the next frame runs. Small handler
 * components write what reaches them to a shared log, which a test reads and empties between
 * steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/registry.h"
#include "platform/engine/template.h"
#include "platform/engine/transform.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/layout.h"
#include "platform/engine/ui/mask.h"
#include "platform/engine/ui/scroll_rect.h"
#include "platform/engine/ui/selectable.h"
#include "platform/engine/ui/ui_types.h"

namespace engine {
namespace {

using Names = std::vector<std::string>;

// Notes each pointer event it gets as "<object>.<event>".
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
  public:
    // The log is borrowed and must outlive the component's events. Tests pass the fixture's log,
    // so several objects write to one list and the order between them can be checked.
    explicit Recorder(Names* log) : log_(log) {}
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    void OnPointerClick(PointerEventData&) override { Note("click"); }
    void OnBeginDrag(PointerEventData&) override { Note("beginDrag"); }
    void OnDrag(PointerEventData&) override { Note("drag"); }
    void OnEndDrag(PointerEventData&) override { Note("endDrag"); }

  private:
    // name() gives the object's name, so a press on the box "D" is noted as "D.down".
    void Note(const char* what) { log_->push_back(name() + "." + what); }
    Names* log_;
};

// Only presses and clicks: no drag handler.
class Pressable : public Component,
                  public IPointerDownHandler,
                  public IPointerUpHandler,
                  public IPointerClickHandler {
  public:
    // Because it takes no drags, a drag that begins on it is offered to its ancestors, and a press
    // that wanders off and comes back can still click.
    explicit Pressable(Names* log) : log_(log) {}
    void OnPointerDown(PointerEventData&) override { log_->push_back(name() + ".down"); }
    void OnPointerUp(PointerEventData&) override { log_->push_back(name() + ".up"); }
    void OnPointerClick(PointerEventData&) override { log_->push_back(name() + ".click"); }

  private:
    Names* log_;
};

// Only drags, like a scroll view.
class DragOnly : public Component,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
  public:
    // Without a press handler it takes no part in the press itself: a press on a child stays with
    // the child until the drag begins.
    explicit DragOnly(Names* log) : log_(log) {}
    void OnBeginDrag(PointerEventData&) override { log_->push_back(name() + ".beginDrag"); }
    void OnDrag(PointerEventData&) override { log_->push_back(name() + ".drag"); }
    void OnEndDrag(PointerEventData&) override { log_->push_back(name() + ".endDrag"); }

  private:
    Names* log_;
};

// Handlers a button binds by name.
class Menu : public Component {
    ENGINE_TYPE(Menu, Component)
  public:
    // Bindings find a method by the text given here, not by its C++ name, so the texts must match
    // the "handler" values used in the tests.
    static void Describe(ClassBuilder<Menu>& c) {
        c.handler("Btn_Start", &Menu::Btn_Start).handler("Btn_Level", &Menu::Btn_Level);
    }
    void Btn_Start() { calls.push_back("start"); }
    // The number comes from the binding: 3 when bound with "arg": 3, 0 when a button's call has no
    // argument, and 1 when a toggle passes on its true.
    void Btn_Level(int n) { calls.push_back("level " + std::to_string(n)); }
    Names calls;
};

// Has no handlers; sits first on the target so the call must look past it.
class Bystander : public Component {
    // Registered like Menu but without a Describe, so a search for a handler finds none here and
    // has to go on to the next component.
    ENGINE_TYPE(Bystander, Component)
};

// Resolves {"ref": "a/b"} from a root, as the template loader does.
class PathContext : public BindContext {
  public:
    explicit PathContext(SceneObject* root) : root_(root) {}
    SceneObject* ResolveObject(const Json& ref) override {
        // The checks run left to right, so the key is read only once it is known to exist and hold
        // a string. Anything else resolves to null.
        if (!ref.is_object() || !ref.contains("ref") || !ref["ref"].is_string()) return nullptr;
        std::string path = ref["ref"].get<std::string>();
        // An empty path means the root itself, which is how a binding targets the object it starts
        // from; "Panel/Logic" goes down two levels.
        return path.empty() ? root_ : root_->Find(path);
    }
    // The bindings tested here name objects and no assets, so null is enough.
    std::shared_ptr<Asset> ResolveAsset(const Json&, AssetType) override { return nullptr; }

  private:
    SceneObject* root_;
};

// Turns down every point, to show that a graphic's filter can refuse a hit that lies inside its
// rect.
class RejectAll : public RaycastFilter {
  public:
    bool IsRaycastLocationValid(Vector2) const override { return false; }
};

// A UI object whose rect sits at r (from the parent rect's bottom-left corner).
SceneObject* Box(const std::string& name, SceneObject* parent, Rect r) {
    // The last argument is true for objects that need a rectTransform(), as the lines below do.
    // The EventSystem is made without it.
    auto* o = SceneObject::Create(name, parent, true);
    RectTransform* rt = o->rectTransform();
    // With both anchors and the pivot in bottom-left corners, anchoredPosition is the offset from
    // the parent's corner and sizeDelta is the size itself. Anchors set apart would add the span
    // between them to the size. The pivot also makes turns and scales work about that corner,
    // which the raycast rows rely on.
    rt->set_anchorMin({0, 0});
    rt->set_anchorMax({0, 0});
    rt->set_pivot({0, 0});
    rt->set_anchoredPosition({r.x, r.y});
    rt->set_sizeDelta({r.width, r.height});
    return o;
}

// Returns the image, not the object. Go through gameObject() to add children or more components.
Image* ImageBox(const std::string& name, SceneObject* parent, Rect r) {
    return Box(name, parent, r)->AddComponent<Image>();
}

Rect WorldRect(SceneObject* o) {
    Vector3 c[4];
    o->rectTransform()->GetWorldCorners(c);
    // Corner 0 is the bottom-left and corner 2 the top-right, so this holds for upright rects and
    // not for turned ones.
    return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}

// The tolerance leaves room for expected values written to four decimals, such as 86.6667 for 260
// / 3.
void ExpectRectNear(Rect actual, Rect expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

class UiTest : public ::testing::Test {
  protected:
    // The engine member is already built when this body runs, so objects can be made here. Types
    // are registered first because tests look up fields and handlers by type name.
    UiTest() {
        RegisterUiTypes();
        TypeRegistry::Get().Register<Menu>();
        TypeRegistry::Get().Register<Bystander>();
        canvas = MakeCanvas("Canvas", 0);
        system = SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
    }

    // Each canvas is a root object without a scaler, so tests can give rects and pointer positions
    // in the same units.
    SceneObject* MakeCanvas(const std::string& name, int order) {
        auto* o = SceneObject::Create(name, nullptr, true);
        o->AddComponent<Canvas>()->sortingOrder = order;
        return o;
    }
    // Keeps the raycast's order, topmost first, so an expected list reads from front to back.
    Names HitNames(Vector2 p) {
        Names out;
        for (auto& hit : RaycastAll(p))
            out.push_back(hit.gameObject->name());
        return out;
    }
    // Swapping empties the log, so each check covers just the events since the one before.
    Names Take() {
        Names out;
        out.swap(log);
        return out;
    }
    // A reference to the live snapshot: what a test sets stays set over later frames until it is
    // changed.
    InputSnapshot& held() { return engine.input().manual().state; }
    // A fixed step of 16 ms, so 120 frames make 1.92 seconds whatever the machine's speed.
    void Frame() { engine.Step(0.016f); }
    // Position and button change before the same frame, so the press is seen at p and not where
    // the pointer was before.
    void Press(Vector2 p) {
        held().mouseHeld = true;
        held().mousePosition = p;
        Frame();
    }
    // The button is left as it was, so after Press this is a move with the button held and may
    // become a drag.
    void MoveTo(Vector2 p) {
        held().mousePosition = p;
        Frame();
    }
    // The position is kept, so the release happens wherever the last Press or MoveTo put the
    // pointer.
    void Release() {
        held().mouseHeld = false;
        Frame();
    }
    // Press and release need a frame each. With both set before one frame, the button would never
    // be seen held.
    void Tap(Vector2 p) {
        Press(p);
        Release();
    }

    Engine engine;
    Names log;
    // Tests that destroy objects destroy children of this canvas and leave the canvas itself in
    // place.
    SceneObject* canvas = nullptr;
    EventSystem* system = nullptr;
};

// ---- canvas and scaler ----

TEST_F(UiTest, ScalerFitsTheCanvasToEachScreen) {
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    // A corner child shows that world units are screen pixels from the bottom-left.
    SceneObject* corner = SceneObject::Create("Corner", canvas, true);
    // Anchors and pivot at the top right pin this box to that corner, so its world rect shows both
    // the canvas's size and its scale.
    RectTransform* crt = corner->rectTransform();
    crt->set_anchorMin({1, 1});
    crt->set_anchorMax({1, 1});
    crt->set_pivot({1, 1});
    crt->set_sizeDelta({100, 50});
    struct Row {
        int width, height;
        CanvasScaler::ScaleMode mode;
        float match, factor;
    };
    const auto kWithScreen = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    // The expected factors come from a 640 x 1136 reference. Match 0 takes the width's ratio, 1
    // the height's, and values between blend them as powers: for 1536 x 2048 the ratios are 2.4
    // and 1.80282, and match 0.5 gives the square root of their product, 2.08009, not the mean.
    // ConstantPixelSize ignores the screen and stays at 1.
    const std::vector<Row> rows = {
        {640, 1136, kWithScreen, 0, 1},
        {640, 1136, kWithScreen, 1, 1},
        {1280, 2272, kWithScreen, 0.5f, 2},
        {1080, 1920, kWithScreen, 0, 1.6875f},
        {1080, 1920, kWithScreen, 1, 1.69014f},
        {1080, 1920, kWithScreen, 0.5f, 1.68882f},
        {1536, 2048, kWithScreen, 0, 2.4f},
        {1536, 2048, kWithScreen, 1, 1.80282f},
        {1536, 2048, kWithScreen, 0.5f, 2.08009f},
        {320, 1136, kWithScreen, 0.5f, 0.70711f},
        {1536, 2048, CanvasScaler::ScaleMode::ConstantPixelSize, 0.5f, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height) + " match " +
                     std::to_string(row.match));
        engine.screen().width = row.width;
        engine.screen().height = row.height;
        scaler->uiScaleMode = row.mode;
        scaler->matchWidthOrHeight = row.match;
        Frame();  // the canvas notices the change itself
        auto* c = canvas->GetComponent<Canvas>();
        EXPECT_NEAR(c->scaleFactor(), row.factor, 1e-4f);
        const float w = static_cast<float>(row.width), h = static_cast<float>(row.height);
        Rect r = canvas->rectTransform()->rect();
        // The canvas's own rect is in scaled units: 1080 pixels at factor 1.6875 are 640 units. In
        // world units it is the whole screen.
        EXPECT_NEAR(r.width, w / c->scaleFactor(), 1e-2f);
        EXPECT_NEAR(r.height, h / c->scaleFactor(), 1e-2f);
        ExpectRectNear(WorldRect(canvas), {0, 0, w, h});
        const float f = c->scaleFactor();
        // At 1280 x 2272 the factor is 2, so the 100 x 50 box covers 200 x 100 pixels starting at
        // (1080, 2172).
        ExpectRectNear(WorldRect(corner), {w - 100 * f, h - 50 * f, 100 * f, 50 * f});
    }
}

// ---- raycast ----

TEST_F(UiTest, RaycastPutsLaterSiblingsAndHigherCanvasesOnTop) {
    Image* a = ImageBox("A", canvas, {0, 0, 200, 200});
    ImageBox("B", canvas, {100, 100, 200, 200});
    ImageBox("C", a->gameObject(), {150, 150, 10, 10});  // A's child, below B
    // The point lies inside A, B and C at once, so the lists below differ by order alone.
    const Vector2 p{155, 155};
    EXPECT_EQ(HitNames(p), (Names{"B", "C", "A"}));

    // Top and Low cover the point with a full-size image each, one above the fixture canvas's
    // order of 0 and one below.
    SceneObject* top = MakeCanvas("Top", 5);
    ImageBox("T", top, {0, 0, 640, 1136});
    SceneObject* low = MakeCanvas("Low", -1);
    ImageBox("L", low, {0, 0, 640, 1136});
    EXPECT_EQ(HitNames(p), (Names{"T", "B", "C", "A", "L"}));

    // The order is changed on a canvas already in use, so the next raycast has to sort by the new
    // value.
    top->GetComponent<Canvas>()->sortingOrder = -5;
    EXPECT_EQ(HitNames(p), (Names{"B", "C", "A", "L", "T"}));
    // Equal orders: the canvas enabled later is on top.
    low->GetComponent<Canvas>()->sortingOrder = 0;
    EXPECT_EQ(HitNames(p), (Names{"L", "B", "C", "A", "T"}));
    // Enabling the canvas again makes it the latest of the two at order 0, so its graphics move
    // ahead of L. T stays last at -5.
    canvas->SetActive(false);
    canvas->SetActive(true);
    EXPECT_EQ(HitNames(p), (Names{"B", "C", "A", "L", "T"}));
    // The whole branch moves: A and its child C now come after B among the canvas's children.
    a->gameObject()->SetAsLastSibling();
    EXPECT_EQ(HitNames(p), (Names{"C", "A", "B", "L", "T"}));
}

TEST_F(UiTest, RaycastCountsOnlyGraphicsThatTakeHits) {
    // Images hold a plain pointer to this filter, so it is declared outside the loop and outlives
    // each row's target.
    RejectAll rejectAll;
    struct Row {
        const char* what;
        std::function<void(Image*)> change;
        bool hit;
    };
    const std::vector<Row> rows = {
        {"as made", [](Image*) {}, true},
        {"raycastTarget off", [](Image* i) { i->set_raycastTarget(false); }, false},
        {"disabled", [](Image* i) { i->set_enabled(false); }, false},
        {"object inactive", [](Image* i) { i->gameObject()->SetActive(false); }, false},
        {"parent inactive", [](Image* i) { i->gameObject()->parent()->SetActive(false); }, false},
        {"filter says no", [&](Image* i) { i->set_raycastFilter(&rejectAll); }, false},
        {"moved away",
         [](Image* i) {
             i->rectTransform()->set_anchoredPosition({300, 300});
         },
         false},
        {"transparent", [](Image* i) { i->set_alpha(0); }, true},
        {"in a transparent group",
         [](Image* i) { i->gameObject()->parent()->AddComponent<CanvasGroup>()->alpha = 0; }, true},
        {"in a group blocking no raycasts",
         [](Image* i) {
             i->gameObject()->parent()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
         },
         false},
        {"canvas disabled", [&](Image*) { canvas->GetComponent<Canvas>()->set_enabled(false); },
         false},
        {"flattened in depth",
         [](Image* i) {
             // Flattening z leaves the rect's x and y alone but makes the full 3D matrix singular.
             // A hit test that inverted that matrix would lose this hit.
             i->rectTransform()->set_localScale({1, 1, 0});
         },
         true},
        {"scaled to nothing",
         [](Image* i) {
             // The rect collapses onto its pivot at (10, 10), so no point can be inside it.
             i->rectTransform()->set_localScale({0, 0, 1});
         },
         false},
        // Turned a quarter about its bottom-left corner (10, 10), it now spans x -40..10.
        {"turned away",
         [](Image* i) {
             i->rectTransform()->set_localEulerAngles({0, 0, 90});
         },
         false},
        {"turned onto the point",
         [](Image* i) {
             // The same quarter turn as above, but about (30, 10): the rect now spans x -20..30
             // and y 10..60 and covers (20, 20).
             i->rectTransform()->set_localEulerAngles({0, 0, 90});
             i->rectTransform()->set_anchoredPosition({30, 10});
         },
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The "canvas disabled" row changes an object that outlives the row, so this puts it back.
        // The other rows change only things under the panel.
        canvas->GetComponent<Canvas>()->set_enabled(true);
        // A parent made for the row lets it switch the parent off or add a group without touching
        // the shared canvas.
        SceneObject* panel = Box("Panel", canvas, {0, 0, 640, 1136});
        Image* target = ImageBox("Target", panel, {10, 10, 50, 50});
        row.change(target);
        // The untouched target spans 10..60 both ways, so (20, 20) is inside it and a miss must
        // come from the row's change.
        EXPECT_EQ(HitNames({20, 20}), row.hit ? Names{"Target"} : Names{});
        // Destroyed at once, since a target from an earlier row would still lie under the point in
        // the next.
        DestroyImmediate(panel);
    }
}

TEST_F(UiTest, MasksClipTheHitsOfTheirChildren) {
    SceneObject* clip = Box("Clip", canvas, {100, 100, 100, 100});
    clip->AddComponent<RectMask2D>();
    // Relative to Clip at (100, 100) this spans 0..300 in the world, well past the clip on every
    // side, so a miss at (50, 50) is the clip's doing.
    ImageBox("Inside", clip, {-100, -100, 300, 300});
    EXPECT_EQ(HitNames({50, 50}), Names{});
    EXPECT_EQ(HitNames({150, 150}), Names{"Inside"});

    // A mask clips to its graphic's rect; the graphic takes hits by its own raycastTarget.
    Image* shape = ImageBox("Shape", canvas, {300, 300, 100, 100});
    // With its own hits off, Shape can act as a mask without showing up in the results.
    shape->set_raycastTarget(false);
    shape->gameObject()->AddComponent<Mask>()->showMaskGraphic = false;
    // Masked spans 200..500 in the world and Shape 300..400, so (250, 250) is in the child but
    // outside the mask.
    ImageBox("Masked", shape->gameObject(), {-100, -100, 300, 300});
    EXPECT_EQ(HitNames({250, 250}), Names{});
    EXPECT_EQ(HitNames({350, 350}), Names{"Masked"});
    // Shape is hit again although showMaskGraphic is still false, and it comes after its child,
    // which lies on top.
    shape->set_raycastTarget(true);
    EXPECT_EQ(HitNames({350, 350}), (Names{"Masked", "Shape"}));
    // Without its graphic a mask clips nothing.
    shape->set_enabled(false);
    EXPECT_EQ(HitNames({250, 250}), Names{"Masked"});
}

TEST_F(UiTest, GroupThatBlocksNoRaycastsLetsHitsThroughUnlessAGroupBelowIgnoresIt) {
    ImageBox("Below", canvas, {0, 0, 640, 1136});
    SceneObject* veil = Box("Veil", canvas, {0, 0, 640, 1136});
    veil->AddComponent<Image>();
    // The group covers Veil and everything under it, so both Veil and Island let the point through
    // to Below.
    veil->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    SceneObject* island = Box("Island", veil, {0, 0, 100, 100});
    island->AddComponent<Image>();
    EXPECT_EQ(HitNames({50, 50}), Names{"Below"});
    auto* own = island->AddComponent<CanvasGroup>();
    // Island's group cuts it loose from Veil's, and its own blocksRaycasts is still at its
    // default. Veil itself remains out of the result.
    own->ignoreParentGroups = true;
    EXPECT_EQ(HitNames({50, 50}), (Names{"Island", "Below"}));
    // Ignoring the parents leaves Island's own setting in force, so it can still opt out itself.
    own->blocksRaycasts = false;
    EXPECT_EQ(HitNames({50, 50}), Names{"Below"});
}

TEST_F(UiTest, RaycastOverAThousandGraphicsIsCheap) {
    // Ten panels of ten rows of ten images, as deep as a busy screen.
    for (int p = 0; p < 10; ++p) {
        SceneObject* panel = Box("Panel", canvas, {0, 0, 640, 1136});
        for (int r = 0; r < 10; ++r) {
            SceneObject* row = Box("Row", panel, {0, static_cast<float>(100 * r), 640, 100});
            for (int i = 0; i < 10; ++i)
                ImageBox("Cell" + std::to_string(p), row, {static_cast<float>(60 * i), 0, 50, 50});
        }
    }
    std::vector<RaycastResult> hits;
    // Row 3 starts at y 300 and column 2 at x 120, and a cell is 50 x 50, so the point hits one
    // cell in each of the ten panels.
    RaycastAll({125, 325}, &hits);
    // Stops the test on a wrong count, as front() on an empty list would be undefined.
    ASSERT_EQ(hits.size(), 10u);
    EXPECT_EQ(hits.front().gameObject->name(), "Cell9");

    // The best of several batches, so other work on the machine doesn't count.
    double ms = 1e9;
    for (int batch = 0; batch < 50; ++batch) {
        auto start = std::chrono::steady_clock::now();
        // The x positions run from 0 to 570 in steps of 30, so the timing covers the row's width
        // and not one lucky cell.
        for (int i = 0; i < 20; ++i)
            RaycastAll({static_cast<float>(30 * i), 325}, &hits);
        std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        ms = std::min(ms, spent.count() / 20);
    }
    // Comes before the skip, which leaves the test, so the figure is recorded in every kind of
    // build.
    RecordProperty("raycast_ms", std::to_string(ms));
#if defined(__SANITIZE_ADDRESS__) || defined(__OPTIMIZE__) == 0
    GTEST_SKIP() << "timing is only meaningful in an optimised build (" << ms << " ms)";
#else
    // A guard against a walk gone quadratic, with room for a busy machine; the benchmark
    // keeps the real figure.
    EXPECT_LT(ms, 1.0) << "one raycast over 1,000 graphics";
#endif
}

// ---- pointer events ----

TEST_F(UiTest, InputMaskSwallowsTapsLikeAFinger) {
    // The overlay's image has no handler and neither does anything above it, yet it must stop the
    // tap: the topmost graphic decides who gets the event, not the topmost handler.
    auto* button =
        ImageBox("Play", canvas, {100, 100, 200, 80})->gameObject()->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    SceneObject* maskCanvas = MakeCanvas("Overlay", 10);
    Image* inputMask = ImageBox("InputMask", maskCanvas, {0, 0, 640, 1136});

    Tap({150, 120});
    EXPECT_EQ(clicks, 0);
    // A finger is an id and a position. Being in the list means it is down, and leaving the list
    // is its release.
    held().fingers = {{4, {150, 120}}};
    Frame();
    EXPECT_TRUE(system->IsPointerOverGameObject(4));
    held().fingers.clear();
    Frame();
    EXPECT_EQ(clicks, 0);

    // With the overlay's image gone the same mouse tap and the same finger tap each count one
    // click.
    inputMask->gameObject()->SetActive(false);
    Tap({150, 120});
    EXPECT_EQ(clicks, 1);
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
    // The label lies over part of A, so a press there hits it first and climbs to the nearest
    // ancestor that handles presses.
    ImageBox("Label", a, {10, 10, 50, 50});  // no handler: events bubble to A
    SceneObject* b = Box("B", canvas, {200, 0, 100, 100});
    b->AddComponent<Image>();
    b->AddComponent<Pressable>(&log);

    Press({50, 50});
    Release();
    EXPECT_EQ(Take(), (Names{"A.down", "A.up", "A.click"}));

    // The release is over B, so A gets its up as the pressed object but no click, and B, which saw
    // no press, gets nothing.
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

    // The first move covers 50 pixels, past the threshold, so beginDrag and the first drag come in
    // the same frame. The second move gives the other drag. The release sends up before endDrag,
    // sends no click, and Other hears nothing although the pointer is over it.
    Press({50, 50});
    MoveTo({100, 50});
    MoveTo({350, 50});  // over Other
    MoveTo({350, 50});  // no movement, no drag event
    Release();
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
    // The default threshold is 10 pixels and has to be exceeded: moving exactly 10 is still a
    // click. Once a drag has begun, the click is dropped.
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
    // The new threshold applies to the next press: a move of 20 pixels, a drag before, is now a
    // click.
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

    // The press starts in Item, whose only ancestor with drag handlers is List. When the drag
    // begins, Item gets its up early because the pointer now belongs to List, so the release
    // brings Item neither a second up nor a click.
    Press({20, 20});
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
    // Disabling the latest one brings back the earlier one, which was enabled all along.
    second->set_enabled(false);
    EXPECT_EQ(EventSystem::current(), system);
    // Deactivating the object counts the same as disabling the component, so no event system is
    // left.
    system->gameObject()->SetActive(false);
    EXPECT_EQ(EventSystem::current(), nullptr);

    // With none, taps reach nothing.
    SceneObject* a = Box("A", canvas, {0, 0, 100, 100});
    a->AddComponent<Image>();
    a->AddComponent<Pressable>(&log);
    Tap({50, 50});
    EXPECT_EQ(Take(), Names{});
    // The first system is still inactive, so these events come through the second one.
    second->set_enabled(true);
    Tap({50, 50});
    EXPECT_EQ(Take(), (Names{"A.down", "A.up", "A.click"}));
}

// ---- bound calls ----

TEST_F(UiTest, ButtonCallsHandlersBoundByName) {
    SceneObject* root = Box("Root", canvas, {0, 0, 640, 1136});
    // Logic sits two levels below Root, so the path "Panel/Logic" has to be followed through
    // Panel.
    SceneObject* logic = SceneObject::Create("Logic", Box("Panel", root, {0, 0, 640, 1136}), true);
    logic->AddComponent<Bystander>();
    auto* menu = logic->AddComponent<Menu>();
    // A second Menu, on the root, gets the call whose target is the empty path. Keeping it apart
    // shows that each call goes to its own target.
    auto* rootMenu = root->AddComponent<Menu>();
    SceneObject* start = Box("Start", root->Find("Panel"), {100, 100, 200, 80});
    start->AddComponent<Image>();
    auto* button = start->AddComponent<Button>();

    PathContext ctx(root);
    // Goes through the registered field, so the setter under test is the one that turns JSON into
    // calls.
    const FieldInfo* field = TypeRegistry::Get().Find("Button")->FindField("onClick");
    ASSERT_NE(field, nullptr);
    std::string error;
    ASSERT_TRUE(field->set(*button, Json::parse(R"([
        {"target": "Panel/Logic", "handler": "Btn_Start"},
        {"target": "Panel/Logic", "handler": "Btn_Level", "arg": 3},
        {"target": "", "handler": "Btn_Level"}
    ])"),
                           ctx, &error))
        << error;
    // Checked with an assert because the next line indexes the list.
    ASSERT_EQ(button->onClick.persistentCalls().size(), 3u);
    const PersistentCall& second = button->onClick.persistentCalls()[1];
    EXPECT_EQ(second.target.get(), logic);
    EXPECT_EQ(second.handler, "Btn_Level");
    // The argument is a variant, and std::get throws unless it holds an int, so this also checks
    // the type that 3 was read as.
    EXPECT_EQ(std::get<int>(second.arg), 3);

    // Listeners added in code run after the calls bound by name, as the order below shows.
    button->onClick.AddListener([&] { menu->calls.push_back("listener"); });
    Tap({150, 120});
    EXPECT_EQ(menu->calls, (Names{"start", "level 3", "listener"}));
    EXPECT_EQ(rootMenu->calls, Names{"level 0"});  // no argument bound, none passed

    // Nothing is called while the button or a group above it can't be interacted with.
    menu->calls.clear();
    // Each of the two switches is tried while the other allows clicks, so either one alone has to
    // be enough to stop the tap.
    button->interactable = false;
    Tap({150, 120});
    button->interactable = true;
    auto* group = root->AddComponent<CanvasGroup>();
    group->interactable = false;
    Tap({150, 120});
    EXPECT_EQ(menu->calls, Names{});
    group->interactable = true;
    Tap({150, 120});
    // Start, level and the listener again; the fourth entry goes to the root's Menu.
    EXPECT_EQ(menu->calls.size(), 3u);

    // A handler nobody has is logged, and the other calls still run.
    LogCapture capture;
    button->onClick.AddPersistentCall({logic, "Btn_Missing", {}});
    // Drops the listener added in code and leaves the calls bound by name, so "listener" is
    // missing below.
    button->onClick.RemoveAllListeners();
    menu->calls.clear();
    // Invoke calls the handlers directly, without a pointer or the interactable checks.
    button->onClick.Invoke();
    EXPECT_EQ(menu->calls, (Names{"start", "level 3"}));
    EXPECT_TRUE(capture.Contains(LogType::Error, "Btn_Missing"));
}

TEST_F(UiTest, BadBindingsAreRefusedWithAReason) {
    SceneObject* root = Box("Root", canvas, {0, 0, 10, 10});
    auto* button = root->AddComponent<Button>();
    PathContext ctx(root);
    const FieldInfo* field = TypeRegistry::Get().Find("Button")->FindField("onClick");
    struct Row {
        const char* json;
        const char* reason;
    };
    // In order: a single object where a list is needed, a path that leads nowhere, a missing
    // handler, a missing target, and an argument of 1.5, which is not a kind a call can carry.
    const std::vector<Row> rows = {
        {R"({"target": "", "handler": "Btn_Start"})", "list"},
        {R"([{"target": "Nowhere", "handler": "Btn_Start"}])", "Nowhere"},
        {R"([{"target": ""}])", "handler"},
        {R"([{"handler": "Btn_Start"}])", "target"},
        {R"([{"target": "", "handler": "Btn_Start", "arg": 1.5}])", "arg"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.json);
        std::string error;
        EXPECT_FALSE(field->set(*button, Json::parse(row.json), ctx, &error));
        // Looks for one telling word, so the message can be reworded as long as it still names
        // what is wrong.
        EXPECT_NE(error.find(row.reason), std::string::npos) << error;
    }
}

TEST_F(UiTest, TogglesPassTheirValueAndKeepOneOnInAGroup) {
    SceneObject* holder = SceneObject::Create("Holder", canvas, true);
    auto* group = holder->AddComponent<ToggleGroup>();
    auto* menu = holder->AddComponent<Menu>();
    // The toggles sit on the canvas, not under the group's object: they belong to the group
    // through set_group, not through the hierarchy.
    auto makeToggle = [&](const std::string& name, float x) {
        SceneObject* o = Box(name, canvas, {x, 0, 100, 100});
        o->AddComponent<Image>();
        auto* t = o->AddComponent<Toggle>();
        t->set_group(group);
        t->onValueChanged.AddListener(
            [&log = log, name](bool on) { log.push_back(name + (on ? " on" : " off")); });
        return t;
    };
    // First covers x 0..100 and Second x 200..300, so the taps at 250 reach Second.
    Toggle* first = makeToggle("First", 0);
    Toggle* second = makeToggle("Second", 200);
    first->set_isOn(true);
    // Bound without an argument, the handler gets the toggle's value.
    second->onValueChanged.AddPersistentCall({holder, "Btn_Level", {}});
    // Throws away the event from switching First on, so the next check starts with an empty log.
    Take();

    Tap({250, 50});
    // The toggle being replaced reports first, then the new one, so listeners hear the off before
    // the on.
    EXPECT_EQ(Take(), (Names{"First off", "Second on"}));
    EXPECT_EQ(menu->calls, Names{"level 1"});
    Tap({250, 50});  // the last one on stays on
    EXPECT_TRUE(second->isOn());
    EXPECT_EQ(Take(), Names{});
    // Without this the group keeps its last toggle on. With it the same tap may leave the group
    // with none on.
    group->allowSwitchOff = true;
    Tap({250, 50});
    EXPECT_EQ(Take(), Names{"Second off"});
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(UiTest, InputFieldCutsToItsLimitAndReportsTheEdit) {
    SceneObject* o = Box("Name", canvas, {0, 0, 300, 60});
    auto* field = o->AddComponent<InputField>();
    Text* shown = Box("Text", o, {0, 0, 300, 60})->AddComponent<Text>();
    Text* placeholder = Box("Placeholder", o, {0, 0, 300, 60})->AddComponent<Text>();
    field->textComponent = shown;
    field->placeholder = placeholder;
    field->characterLimit = 5;
    Names changed, ended;
    field->onValueChanged.AddListener([&](const std::string& t) { changed.push_back(t); });
    field->onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });
    // The field is still empty, so after a frame the placeholder has to be showing.
    Frame();
    EXPECT_TRUE(placeholder->enabled());

    EXPECT_TRUE(field->SetTextAndSubmit("h\xC3\xA9llo world"));  // the limit counts characters
    // The two escaped bytes form one UTF-8 character, so this is five characters in six bytes. A
    // limit counted in bytes would lose the last letter.
    EXPECT_EQ(field->text(), "h\xC3\xA9llo");
    EXPECT_EQ(shown->text(), "h\xC3\xA9llo");
    EXPECT_FALSE(placeholder->enabled());
    EXPECT_EQ(changed, Names{"h\xC3\xA9llo"});
    EXPECT_EQ(ended, Names{"h\xC3\xA9llo"});

    // Submitting the same text again changes nothing but still ends the edit.
    EXPECT_TRUE(field->SetTextAndSubmit("h\xC3\xA9llo"));
    EXPECT_EQ(changed.size(), 1u);
    EXPECT_EQ(ended.size(), 2u);

    // A read-only field refuses the text and reports that by returning false. No edit ends, so the
    // count of ended edits stays at 2.
    field->readOnly = true;
    EXPECT_FALSE(field->SetTextAndSubmit("other"));
    EXPECT_EQ(field->text(), "h\xC3\xA9llo");
    EXPECT_EQ(ended.size(), 2u);
}

// ---- layout ----

TEST_F(UiTest, LayoutGroupsPlaceTheirActiveChildren) {
    // The row cases work out as follows. Three children and two gaps take 3 * 50 + 2 * 5 = 160, so
    // centring leaves 110, half of it before the first: 10 + 55 = 65. When expanded, each slot is
    // (270 - 10) / 3 = 86.6667 wide, and a 50-wide child aligned right in the first starts at 10 +
    // 86.6667 - 50 = 46.6667. In columns the slots are (180 - 10) / 3 = 56.6667 high and run from
    // the top down.
    struct Row {
        const char* what;
        bool vertical;
        TextAnchor align;
        bool control, expandMain, expandCross;
        std::vector<Rect> expected;  // world rects of the three active children
    };
    // Group 300 x 200 at the origin, padding left 10 right 20 top 5 bottom 15, spacing 5;
    // children 50 x 40. Inner size 270 x 180.
    const std::vector<Row> rows = {
        {"row, upper left",
         false,
         TextAnchor::UpperLeft,
         false,
         false,
         false,
         {{10, 155, 50, 40}, {65, 155, 50, 40}, {120, 155, 50, 40}}},
        {"row, middle centre",
         false,
         TextAnchor::MiddleCenter,
         false,
         false,
         false,
         {{65, 85, 50, 40}, {120, 85, 50, 40}, {175, 85, 50, 40}}},
        {"row, sizes controlled and expanded",
         false,
         TextAnchor::UpperLeft,
         true,
         true,
         true,
         {{10, 15, 86.6667f, 180}, {101.6667f, 15, 86.6667f, 180}, {193.3333f, 15, 86.6667f, 180}}},
        {"row, expanded slots, lower right",
         false,
         TextAnchor::LowerRight,
         false,
         true,
         false,
         {{46.6667f, 15, 50, 40}, {138.3333f, 15, 50, 40}, {230, 15, 50, 40}}},
        {"column, upper left",
         true,
         TextAnchor::UpperLeft,
         false,
         false,
         false,
         {{10, 155, 50, 40}, {10, 110, 50, 40}, {10, 65, 50, 40}}},
        {"column, sizes controlled and expanded",
         true,
         TextAnchor::MiddleCenter,
         true,
         true,
         true,
         {{10, 138.3333f, 270, 56.6667f}, {10, 76.6667f, 270, 56.6667f}, {10, 15, 270, 56.6667f}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SceneObject* g = Box("Group", canvas, {0, 0, 300, 200});
        // The cast gives both branches a common pointer type, which the conditional needs.
        LayoutGroup* group = row.vertical
                                 ? static_cast<LayoutGroup*>(g->AddComponent<VerticalLayoutGroup>())
                                 : g->AddComponent<HorizontalLayoutGroup>();
        group->padding = {10, 20, 5, 15};
        group->spacing = 5;
        group->childAlignment = row.align;
        group->childControlWidth = group->childControlHeight = row.control;
        // The table speaks of main and cross axis. Width is the main axis of a row but the cross
        // axis of a column, so the two flags swap.
        group->childForceExpandWidth = row.vertical ? row.expandCross : row.expandMain;
        group->childForceExpandHeight = row.vertical ? row.expandMain : row.expandCross;
        std::vector<SceneObject*> children;
        for (int i = 0; i < 4; ++i)
            children.push_back(Box("Child", g, {500, 500, 50, 40}));
        // The second child is switched off but stays in the group, so the layout has to close the
        // gap. It leaves the list so that the indexes match the expected rects.
        children[1]->SetActive(false);  // left out
        children.erase(children.begin() + 1);
        Frame();
        for (std::size_t i = 0; i < children.size(); ++i) {
            SCOPED_TRACE(i);
            ExpectRectNear(WorldRect(children[i]), row.expected[i]);
        }
        DestroyImmediate(g);
    }
}

TEST_F(UiTest, ControlledTextChildrenTakeTheirWrappedHeight) {
    SceneObject* g = Box("Column", canvas, {0, 0, 200, 300});
    auto* group = g->AddComponent<VerticalLayoutGroup>();
    group->spacing = 10;
    group->childControlWidth = group->childControlHeight = true;
    group->childForceExpandWidth = true;
    group->childForceExpandHeight = false;
    // The texts start 10 wide, where the long one would wrap to one character a line. Its height
    // is right only if the group sets the width to 200 before it measures.
    Text* shortText = Box("Short", g, {0, 0, 10, 10})->AddComponent<Text>();
    shortText->fontSize = 20;
    shortText->set_text("abc");
    Text* longText = Box("Long", g, {0, 0, 10, 10})->AddComponent<Text>();
    longText->fontSize = 20;
    longText->set_text(std::string(30, 'x'));  // 300 wide: two lines at 200
    // Runs the layout at once, without a frame.
    group->SetLayout();
    // The column fills from the top at 300: 20 for the short text puts it at 280, then a gap of 10
    // and 40 for the two lines put the long one at 230.
    ExpectRectNear(WorldRect(shortText->gameObject()), {0, 280, 200, 20});
    ExpectRectNear(WorldRect(longText->gameObject()), {0, 230, 200, 40});
}

TEST_F(UiTest, AspectRatioFitterSizesByMode) {
    using Mode = AspectRatioFitter::AspectMode;
    // Width 100 at ratio 2 gives height 50, and height 100 gives width 200. Fitting takes the
    // largest size inside 400 x 200: 200 x 200 for ratio 1, 400 x 100 for ratio 4. Enveloping
    // takes the smallest that covers it, 400 x 400, which hangs 100 below and above.
    struct Row {
        Mode mode;
        float ratio;
        Rect expected;
    };
    // Parent 400 x 200; the child starts 100 x 100 in the parent's middle.
    const std::vector<Row> rows = {
        {Mode::None, 2, {150, 50, 100, 100}},
        {Mode::WidthControlsHeight, 2, {150, 75, 100, 50}},
        {Mode::HeightControlsWidth, 2, {100, 50, 200, 100}},
        {Mode::FitInParent, 1, {100, 0, 200, 200}},
        {Mode::FitInParent, 4, {0, 50, 400, 100}},
        {Mode::EnvelopeParent, 1, {0, -100, 400, 400}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.mode));
        SceneObject* parent = Box("Parent", canvas, {0, 0, 400, 200});
        // Made without Box, whose corner anchors would keep the child from starting in the
        // parent's middle.
        SceneObject* child = SceneObject::Create("Child", parent, true);
        auto* fitter = child->AddComponent<AspectRatioFitter>();
        fitter->aspectMode = row.mode;
        fitter->aspectRatio = row.ratio;
        Frame();
        ExpectRectNear(WorldRect(child), row.expected);
        DestroyImmediate(parent);
    }
}

// ---- graphics ----

TEST_F(UiTest, FilledImageCoversItsShare) {
    using M = Image::FillMethod;
    // The origin's meaning depends on the method: 0 and 1 are left and right for Horizontal,
    // bottom and top for Vertical, while for Radial360 0 is the bottom and 2 the top. At 0.99 the
    // open sliver is 3.6 degrees wide; (51, 10) lies about 1.4 degrees to the right of straight
    // down and so falls in it. Amount 0 holds not even the edge, and amount 1 still ends at the
    // rect.
    struct Row {
        M method;
        int origin;
        float amount;
        bool clockwise;
        Vector2 point;
        bool inside;
    };
    // A 100 x 100 image with its pivot at the bottom-left, so local points are 0..100.
    const std::vector<Row> rows = {
        {M::Horizontal, 0, 0.3f, true, {20, 50}, true},
        {M::Horizontal, 0, 0.3f, true, {40, 50}, false},
        {M::Horizontal, 1, 0.3f, true, {80, 50}, true},
        {M::Horizontal, 1, 0.3f, true, {60, 50}, false},
        {M::Vertical, 0, 0.5f, true, {50, 40}, true},
        {M::Vertical, 0, 0.5f, true, {50, 60}, false},
        {M::Vertical, 1, 0.25f, true, {50, 90}, true},
        {M::Vertical, 1, 0.25f, true, {50, 70}, false},
        // From the bottom, clockwise a quarter covers the bottom-left quadrant.
        {M::Radial360, 0, 0.25f, true, {25, 25}, true},
        {M::Radial360, 0, 0.25f, true, {75, 25}, false},
        {M::Radial360, 0, 0.25f, true, {25, 75}, false},
        {M::Radial360, 0, 0.25f, false, {75, 25}, true},
        {M::Radial360, 0, 0.25f, false, {25, 25}, false},
        {M::Radial360, 2, 0.5f, true, {75, 50}, true},
        {M::Radial360, 2, 0.5f, true, {25, 50}, false},
        // The last sliver left open lies just past the start, on the side the fill ends.
        {M::Radial360, 0, 0.99f, true, {51, 10}, false},
        {M::Radial360, 0, 0.99f, true, {49, 10}, true},
        // From the bottom-left corner, clockwise from straight up.
        {M::Radial90, 0, 0.5f, true, {20, 80}, true},
        {M::Radial90, 0, 0.5f, true, {80, 20}, false},
        {M::Radial90, 0, 0.5f, false, {80, 20}, true},
        // From the bottom side's middle, clockwise from the left.
        {M::Radial180, 0, 0.5f, true, {20, 30}, true},
        {M::Radial180, 0, 0.5f, true, {80, 30}, false},
        {M::Radial180, 1, 0.5f, true, {80, 20}, true},
        {M::Radial180, 1, 0.5f, true, {80, 80}, false},
        {M::Horizontal, 0, 0, true, {0, 50}, false},
        {M::Radial360, 0, 1, true, {99, 99}, true},
        {M::Radial360, 0, 1, true, {101, 50}, false},
    };
    Image* image = ImageBox("Fill", canvas, {0, 0, 100, 100});
    image->type = Image::Type::Filled;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(static_cast<int>(row.method)) + " origin " +
                     std::to_string(row.origin) + " amount " + std::to_string(row.amount) + " at " +
                     std::to_string(row.point.x) + "," + std::to_string(row.point.y));
        // One image serves all rows, so each sets all four fill fields and nothing carries over.
        image->fillMethod = row.method;
        image->fillOrigin = row.origin;
        image->fillAmount = row.amount;
        image->fillClockwise = row.clockwise;
        EXPECT_EQ(image->IsInsideFill(row.point), row.inside);
    }
    image->type = Image::Type::Simple;  // fill settings don't matter then
    EXPECT_TRUE(image->IsInsideFill({1, 1}));
    // Hits use the whole rect, whatever the fill.
    image->type = Image::Type::Filled;
    EXPECT_EQ(HitNames({99, 99}), Names{"Fill"});
}

TEST_F(UiTest, ImageKeepsTheSpriteAspectAndNativeSize) {
    auto sprite = std::make_shared<Sprite>();
    sprite->rect = {0, 0, 200, 100};
    Image* image = ImageBox("Pic", canvas, {0, 0, 100, 100});
    image->sprite = sprite;
    EXPECT_EQ(image->drawnRect(), (Rect{0, 0, 100, 100}));
    // The 200 x 100 sprite fits the 100 x 100 rect at 100 x 50. The pivot shares out the 50 left
    // over: at 0 the picture sits at the bottom.
    image->preserveAspect = true;
    EXPECT_EQ(image->drawnRect(), (Rect{0, 0, 100, 50}));
    // Local coordinates start at the pivot, so the rect is now -50..50, and the spare height is
    // split evenly, giving y -25..25.
    image->rectTransform()->set_pivot({0.5f, 0.5f});
    EXPECT_EQ(image->drawnRect(), (Rect{-50, -25, 100, 50}));
    // Inside the rect but above the drawn strip, so the fill test has to go by what is drawn.
    EXPECT_FALSE(image->IsInsideFill({0, 40}));
    image->SetNativeSize();
    EXPECT_EQ(image->rectTransform()->rect().size(), (Vector2{200, 100}));
}

TEST_F(UiTest, TextMeasuresVisibleCharactersAndWrappedLines) {
    // The preferred width ignores wrapping: "aaa bbb ccc" is 110 wide even in a rect of 80. The
    // height does depend on the rect: at 80 "ccc" moves to a second line, at 110 it just fits, and
    // ten characters at 30 wide break three to a line into four lines. A rect width of 0 means no
    // wrapping. Known tags count for nothing, an unknown one like <x> is ordinary text, and line
    // spacing scales every line, so two lines at 1.5 are 60 high.
    struct Row {
        const char* text;
        bool rich;
        float rectWidth;
        bool wrap;
        float lineSpacing;
        float width, height;
    };
    // Font size 20: a character is 10 wide (a full-width one 20), a line 20 high.
    const std::vector<Row> rows = {
        {"Hello", true, 0, true, 1, 50, 20},
        {"<b>Hi</b> <color=#ff0000>there</color>", true, 0, true, 1, 80, 20},
        {"<b>Hi</b> <color=#ff0000>there</color>", false, 0, true, 1, 380, 20},
        {"<size=40>Big</size><i></i>", true, 0, true, 1, 30, 20},
        {"a<x>b", true, 0, true, 1, 50, 20},
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", true, 0, true, 1, 60, 20},
        {"one\ntwo three", true, 0, true, 1, 90, 40},
        {"aaa bbb ccc", true, 80, true, 1, 110, 40},
        {"aaa bbb ccc", true, 80, false, 1, 110, 20},
        {"aaa bbb ccc", true, 110, true, 1, 110, 20},
        {"xxxxxxxxxx", true, 30, true, 1, 100, 80},
        {"\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5", true, 40, true, 1, 60, 40},
        {"a\nb", true, 0, true, 1.5f, 10, 60},
        {"", true, 100, true, 1, 0, 0},
    };
    Text* text = Box("Label", canvas, {0, 0, 0, 100})->AddComponent<Text>();
    text->fontSize = 20;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        text->set_text(row.text);
        text->supportRichText = row.rich;
        text->wrap = row.wrap;
        text->lineSpacing = row.lineSpacing;
        text->rectTransform()->set_sizeDelta({row.rectWidth, 100});
        EXPECT_FLOAT_EQ(text->preferredWidth(), row.width);
        EXPECT_FLOAT_EQ(text->preferredHeight(), row.height);
    }
    text->set_text("<b>Play</b> now");
    text->supportRichText = true;
    EXPECT_EQ(text->visibleText(), "Play now");
}

// A colour in a template is any HTML colour text, the names included, the same texts a
// rich-text colour tag and the game's colour helpers take; anything else is refused, logged,
// and leaves the element's colour as it was.
TEST_F(UiTest, TemplateColoursAreHtmlColourTexts) {
    struct Row {
        const char* color;
        bool read;
        Color expected;
    };
    // Names match in any case. The refused rows have five digits, digits that aren't hex, an
    // unknown name and no text, and each expects white, the colour an Image starts with.
    const Row rows[] = {
        {"#FF000080", true, {1, 0, 0, 128 / 255.f}},
        {"#00ff00", true, {0, 1, 0, 1}},
        {"teal", true, {0, 128 / 255.f, 128 / 255.f, 1}},
        {"Olive", true, {128 / 255.f, 128 / 255.f, 0, 1}},
        {"LIGHTBLUE", true, {173 / 255.f, 216 / 255.f, 230 / 255.f, 1}},
        {"#12345", false, {1, 1, 1, 1}},
        {"#GG0000", false, {1, 1, 1, 1}},
        {"reddish", false, {1, 1, 1, 1}},
        {"", false, {1, 1, 1, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.color);
        // Made anew for each row, so an error from an earlier row can't count for this one.
        LogCapture logged;
        // The inner pairs become one object and the braces around them a list, so this is a
        // template with a single component.
        const Json tree = {{"name", "Swatch"},
                           {"components", {{{"type", "Image"}, {"color", row.color}}}}};
        SceneObject* made = InstantiateFromJson(tree, canvas);
        // A bad colour must not cost the whole object: it has to be made in the refused rows too.
        ASSERT_TRUE(made);
        EXPECT_EQ(made->GetComponent<Image>()->color(), row.expected);
        EXPECT_EQ(logged.Contains("expected a colour like #RRGGBB"), !row.read);
    }
}

// ---- scroll view ----

TEST_F(UiTest, ScrollRectDragMovesContentWithinBounds) {
    SceneObject* view = Box("View", canvas, {100, 100, 200, 200});
    view->AddComponent<Image>();
    view->AddComponent<RectMask2D>();
    auto* scroll = view->AddComponent<ScrollRect>();
    SceneObject* content = SceneObject::Create("Content", view, true);
    RectTransform* crt = content->rectTransform();
    // With anchors and pivot at the top left, anchoredPosition.y is how far the content has been
    // scrolled: 0 at the top and 600 - 200 = 400 at the end.
    crt->set_anchorMin({0, 1});
    crt->set_anchorMax({0, 1});
    crt->set_pivot({0, 1});
    crt->set_sizeDelta({200, 600});  // top at the view's top, hanging 400 below
    scroll->content = crt;
    scroll->horizontal = false;
    scroll->movementType = ScrollRect::MovementType::Clamped;
    std::vector<float> reported;
    scroll->onValueChanged.AddListener([&](Vector2 v) { reported.push_back(v.y); });
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);

    Press({200, 200});
    // The drag is measured from here and not from the press, so the content hasn't moved yet.
    MoveTo({210, 215});  // past the threshold: the drag starts here
    MoveTo({260, 315});  // 100 up (and sideways, which is locked)
    EXPECT_EQ(crt->anchoredPosition(), (Vector2{0, 100}));
    // The normalized position is 1 at the top and 0 at the end: 1 - 100 / 400 = 0.75.
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.75f);
    // 700 above the drag's start, where the content has only 400 to give.
    MoveTo({260, 915});  // far past the end: clamped
    EXPECT_EQ(crt->anchoredPosition(), (Vector2{0, 400}));
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
    Release();
    // Two reports for two changes of position: starting the drag and letting go move nothing and
    // report nothing.
    EXPECT_EQ(reported, (std::vector<float>{0.75f, 0}));

    scroll->set_verticalNormalizedPosition(0.5f);
    EXPECT_EQ(crt->anchoredPosition(), (Vector2{0, 200}));

    // Elastic: pulled past the top it gives less than the pull, then springs back.
    scroll->movementType = ScrollRect::MovementType::Elastic;
    // Back to the top first. From the middle, a pull of 100 would stay within bounds and meet no
    // resistance.
    scroll->set_verticalNormalizedPosition(1);
    Press({200, 250});
    MoveTo({200, 230});
    MoveTo({200, 130});  // 100 down, past the top
    float y = crt->anchoredPosition().y;
    // Below 0 shows the content left its bounds, and above -100 that it followed less than the
    // whole pull.
    EXPECT_LT(y, 0);
    EXPECT_GT(y, -100);
    Release();
    for (int i = 0; i < 120; ++i)
        Frame();
    EXPECT_NEAR(crt->anchoredPosition().y, 0, 0.01f);
}

}  // namespace
}  // namespace engine
