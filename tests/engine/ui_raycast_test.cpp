// Which graphics a screen point hits, and in what order.
#include "tests/engine/ui_fixture.h"

namespace engine::ui_test {
namespace {

TEST_F(UiTest, RaycastPutsLaterSiblingsAndHigherCanvasesOnTop) {
    Image* a = ImageBox("A", canvas, {0, 0, 200, 200});
    ImageBox("B", canvas, {100, 100, 200, 200});
    ImageBox("C", a->gameObject(), {150, 150, 10, 10});  // A's child, below B
    // B is a later sibling than A, so it lies over A and over everything inside A. C is A's child,
    // so it lies over A but stays under B.
    const Vector2 p{155, 155};
    EXPECT_EQ(HitNames(p), (Names{"B", "C", "A"}));

    SceneObject* top = MakeCanvas("Top", 5);
    ImageBox("T", top, {0, 0, 640, 1136});
    SceneObject* low = MakeCanvas("Low", -1);
    ImageBox("L", low, {0, 0, 640, 1136});
    EXPECT_EQ(HitNames(p), (Names{"T", "B", "C", "A", "L"}));

    // Falling from 5 to -5 takes Top below Low at -1, so the same graphics come back with T last.
    top->GetComponent<Canvas>()->sortingOrder = -5;
    EXPECT_EQ(HitNames(p), (Names{"B", "C", "A", "L", "T"}));
    // Equal orders: the canvas enabled later is on top.
    low->GetComponent<Canvas>()->sortingOrder = 0;
    EXPECT_EQ(HitNames(p), (Names{"L", "B", "C", "A", "T"}));
    // Turning the canvas off and on enables it after Low. Both have order 0, so its graphics now
    // come before L.
    canvas->SetActive(false);
    canvas->SetActive(true);
    EXPECT_EQ(HitNames(p), (Names{"B", "C", "A", "L", "T"}));
    // Reordering A takes its child C along, so both pass B while the order between the two stays
    // the same.
    a->gameObject()->SetAsLastSibling();
    EXPECT_EQ(HitNames(p), (Names{"C", "A", "B", "L", "T"}));
}

TEST_F(UiTest, RaycastCountsOnlyGraphicsThatTakeHits) {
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
             // A zero z scale makes the full 3D transform impossible to invert, yet the rect still
             // covers x and y 10..60, so the point must still hit.
             i->rectTransform()->set_localScale({1, 1, 0});
         },
         true},
        {"scaled to nothing",
         [](Image* i) {
             // With x and y at zero the rect shrinks to its pivot at (10, 10), which leaves no
             // area to hit.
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
             // Turned about (30, 10), the rect spans x -20..30 and y 10..60, which takes in the
             // point (20, 20).
             i->rectTransform()->set_localEulerAngles({0, 0, 90});
             i->rectTransform()->set_anchoredPosition({30, 10});
         },
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // One row disables the shared canvas, and destroying the panel doesn't undo that, so it is
        // enabled again before each row.
        canvas->GetComponent<Canvas>()->set_enabled(true);
        SceneObject* panel = Box("Panel", canvas, {0, 0, 640, 1136});
        Image* target = ImageBox("Target", panel, {10, 10, 50, 50});
        row.change(target);
        EXPECT_EQ(HitNames({20, 20}), row.hit ? Names{"Target"} : Names{});
        // A target left behind would be hit in the next row as well, so the panel and everything
        // changed under it go at once.
        DestroyImmediate(panel);
    }
}

TEST_F(UiTest, MasksClipTheHitsOfTheirChildren) {
    SceneObject* clip = Box("Clip", canvas, {100, 100, 100, 100});
    clip->AddComponent<RectMask2D>();
    // Inside spans 0..300 in the world but its clip only 100..200, so (50, 50) lies in the image
    // and is still refused.
    ImageBox("Inside", clip, {-100, -100, 300, 300});
    EXPECT_EQ(HitNames({50, 50}), Names{});
    EXPECT_EQ(HitNames({150, 150}), Names{"Inside"});

    // A mask clips to its graphic's rect; the graphic takes hits by its own raycastTarget.
    Image* shape = ImageBox("Shape", canvas, {300, 300, 100, 100});
    shape->set_raycastTarget(false);
    // Hiding the mask's graphic stops neither the clipping nor its hits: Shape is hit below as
    // soon as raycastTarget is on again.
    shape->gameObject()->AddComponent<Mask>()->showMaskGraphic = false;
    ImageBox("Masked", shape->gameObject(), {-100, -100, 300, 300});
    EXPECT_EQ(HitNames({250, 250}), Names{});
    EXPECT_EQ(HitNames({350, 350}), Names{"Masked"});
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
    // This group shuts out Veil's own image and Island's too, since Island has no group of its own
    // yet.
    veil->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    SceneObject* island = Box("Island", veil, {0, 0, 100, 100});
    island->AddComponent<Image>();
    EXPECT_EQ(HitNames({50, 50}), Names{"Below"});
    auto* own = island->AddComponent<CanvasGroup>();
    // Island now answers to its own group, which blocks raycasts by default. Veil stays out of the
    // result.
    own->ignoreParentGroups = true;
    EXPECT_EQ(HitNames({50, 50}), (Names{"Island", "Below"}));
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
    // The point falls in row 3 (y 300..350) and column 2 (x 120..170) of each panel, so it hits
    // one cell per panel, with the last panel's on top.
    RaycastAll({125, 325}, &hits);
    ASSERT_EQ(hits.size(), 10u);
    EXPECT_EQ(hits.front().gameObject->name(), "Cell9");

    // The best of several batches, so other work on the machine doesn't count.
    double ms = 1e9;
    for (int batch = 0; batch < 50; ++batch) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 20; ++i)
            RaycastAll({static_cast<float>(30 * i), 325}, &hits);
        std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        ms = std::min(ms, spent.count() / 20);
    }
    // Recorded before the skip below, so builds that don't check the limit still report their
    // figure.
    RecordProperty("raycast_ms", std::to_string(ms));
#if defined(__SANITIZE_ADDRESS__) || defined(__OPTIMIZE__) == 0
    GTEST_SKIP() << "timing is only meaningful in an optimised build (" << ms << " ms)";
#else
    // A guard against a walk gone quadratic, with room for a busy machine; the benchmark
    // keeps the real figure.
    EXPECT_LT(ms, 1.0) << "one raycast over 1,000 graphics";
#endif
}

}  // namespace
}  // namespace engine::ui_test
