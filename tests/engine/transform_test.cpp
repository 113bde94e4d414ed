// World placement as queries see it while the tree changes under them: whatever was asked
// before, a query answers what the object and its parents hold now. Each case asks first (so
// anything kept from the first answer would show), then changes the tree, then asks again
// and checks against the placement worked out from scratch along the parents.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/tween.h"
#include "tests/engine/ui_fixture.h"
#include "tests/support/case_names.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

// The allowed difference per component. Turning, scaling and inverting in floats leaves small
// errors, so exact comparison would fail on sound results.
constexpr float kNear = 1e-3f;

// Compares each axis separately, so a failure shows which one is off; the text names the query
// that gave the value.
void ExpectNear(Vector3 actual, Vector3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, kNear) << what;
    EXPECT_NEAR(actual.y, expected.y, kNear) << what;
    EXPECT_NEAR(actual.z, expected.z, kNear) << what;
}

// The local-to-world matrix of a plain transform, multiplied out along its parents.
Matrix FromScratch(const SceneObject* o) {
    const Transform* t = o->transform();
    Matrix local = Matrix::TRS(t->localPosition(), t->localEulerAngles(), t->localScale());
    // The parent's matrix stands on the left, so a point goes through the object's own placement
    // first and then outwards. For the fixture's leaf the offsets add up to x = 1 + 0 + 3 + 1 = 5
    // and y = 1 + 4 + 0 + 2 = 7. An object without a parent ends the recursion.
    return o->parent() ? FromScratch(o->parent()) * local : local;
}

// Adds the angles axis by axis up to the root. With one turned object in the chain the sum is just
// that object's angles, such as (30, 45, 0).
Vector3 EulerFromScratch(const SceneObject* o) {
    Vector3 e = o->transform()->localEulerAngles();
    return o->parent() ? EulerFromScratch(o->parent()) + e : e;
}

// Multiplies the scales axis by axis: a parent of (-1, 2, 1) under a grandparent of (0.5, 4, 1)
// gives (-0.5, 8, 1), with the mirrored sign kept.
Vector3 ScaleFromScratch(const SceneObject* o) {
    Vector3 s = o->transform()->localScale();
    return o->parent() ? Vector3::Scale(ScaleFromScratch(o->parent()), s) : s;
}

// Every world query of the object against the from-scratch answers.
void ExpectPlacedFromScratch(const SceneObject* o) {
    SCOPED_TRACE(o->name());
    const Transform* t = o->transform();
    // Built from local values alone, so it shares nothing with the world queries it is compared
    // against.
    const Matrix m = FromScratch(o);
    // The local origin taken through the matrix is the object's world position.
    ExpectNear(t->position(), m.MultiplyPoint({}), "position");
    ExpectNear(t->eulerAngles(), EulerFromScratch(o), "eulerAngles");
    ExpectNear(t->lossyScale(), ScaleFromScratch(o), "lossyScale");
    // A point away from the origin also feels turn and scale, which the position of the object
    // itself doesn't show. The inverse check below needs every scale along the chain to be other
    // than zero.
    ExpectNear(t->TransformPoint({1, 2, 3}), m.MultiplyPoint({1, 2, 3}), "TransformPoint");
    ExpectNear(t->InverseTransformPoint({7, -3, 2}), m.Inverse().MultiplyPoint({7, -3, 2}),
               "InverseTransformPoint");
}

// Asks every world question of the object and all under it.
void AskAll(const SceneObject* o) {
    // The answers are thrown away. Asking is the purpose: a value remembered here and not renewed
    // later would give a wrong answer after the change.
    const Transform* t = o->transform();
    (void)t->position();
    (void)t->eulerAngles();
    (void)t->lossyScale();
    (void)t->worldToLocalMatrix();
    for (const auto& child : o->children())
        AskAll(child.get());
}

// Reads the watched object's world position in its LateUpdate, after the frame's tweens.
class LatePositionProbe : public Component {
  public:
    // Adds one entry per frame, so the size of the list also tells how many frames have run. The
    // watched transform must be set before the first step, as it is used without a null check.
    void LateUpdate() override { seen.push_back(watched->position()); }
    Transform* watched = nullptr;
    std::vector<Vector3> seen;
};

class TransformTest : public test_support::EngineTest {
  public:
    // Public, because the lambdas in the parameter list are not members and need a way to step the
    // engine through the fixture pointer.
    void Advance(float seconds) { engine.Step(seconds); }

  protected:
    // grandparent (1, 2, 0) > parent (3, 0, 0) > child (0, 4, 0) > leaf (1, 1, 0)
    TransformTest() {
        // World positions to start with, from the top down: (1, 2), (4, 2), (4, 6) and (5, 7).
        // Nothing is turned or scaled, so the offsets simply add up.
        grandparent = SceneObject::Create("Grandparent");
        parent = SceneObject::Create("Parent", grandparent);
        child = SceneObject::Create("Child", parent);
        leaf = SceneObject::Create("Leaf", child);
        grandparent->transform()->set_localPosition({1, 2, 0});
        parent->transform()->set_localPosition({3, 0, 0});
        child->transform()->set_localPosition({0, 4, 0});
        leaf->transform()->set_localPosition({1, 1, 0});
        // Stands outside the chain as a new parent for the reparenting tests. Being moved, turned
        // and scaled, it makes keeping the local placement and keeping the world placement give
        // different results.
        other = SceneObject::Create("Other");
        other->transform()->set_localPosition({-5, 5, 0});
        other->transform()->set_localEulerAngles({0, 0, 30});
        other->transform()->set_localScale({2, 2, 1});
    }
    SceneObject* grandparent;
    SceneObject* parent;
    SceneObject* child;
    SceneObject* leaf;
    SceneObject* other;
};

TEST_F(TransformTest, TweenedParentMovesItsChildrenWithinTheSameFrame) {
    auto* probe = SceneObject::Create("Probe")->AddComponent<LatePositionProbe>();
    probe->watched = leaf->transform();
    // One frame before the tween starts, which gives the probe its first entry and has the leaf's
    // position asked once.
    Steps(1);
    ExpectNear(leaf->transform()->position(), {5, 7, 0}, "before");
    // The parent's x runs from 3 to 13. Halfway it is 8, so the leaf is at 1 + 8 + 0 + 1 = 10; at
    // the end it is at 1 + 13 + 0 + 1 = 15.
    tween::LocalMove(parent->transform(), {13, 0, 0}, 1.0f)->SetEase(Ease::Linear);
    engine.Step(0.5f);
    // One entry from the frame before and one from this frame. The later one must already show the
    // tween's move, not the place where the leaf stood a frame ago.
    ASSERT_EQ(probe->seen.size(), 2u);
    ExpectNear(probe->seen.back(), {10, 7, 0}, "in LateUpdate of the tween's frame");
    ExpectNear(leaf->transform()->position(), {10, 7, 0}, "after the frame");
    ExpectPlacedFromScratch(leaf);
    engine.Step(0.5f);
    ExpectNear(probe->seen.back(), {15, 7, 0}, "at the tween's end");
}

TEST_F(TransformTest, WorldMoveTweenOfAChildFollowsItsMovingParent) {
    AskAll(grandparent);
    // The child's world target is reached while its grandparent is tweened under it.
    tween::LocalMove(grandparent->transform(), {11, 2, 0}, 1.0f)->SetEase(Ease::Linear);
    // The target is in world space, so the local value depends on where the parents are at that
    // moment. With the grandparent at (11, 2) the parent is at (14, 2), and the child needs a
    // local position of (-14, -2) to reach the origin.
    tween::Move(child->transform(), {0, 0, 0}, 1.0f)->SetEase(Ease::Linear);
    // A single step covers the full second, so both tweens end in the same frame.
    engine.Step(1.0f);
    ExpectNear(child->transform()->position(), {0, 0, 0}, "child");
    ExpectNear(grandparent->transform()->position(), {11, 2, 0}, "grandparent");
    ExpectPlacedFromScratch(child);
    ExpectPlacedFromScratch(leaf);
}

// One way of disturbing the upper objects. The fixture is passed along for the changes that need
// time to run.
struct AncestorChange {
    std::string name;
    std::function<void(TransformTest*, SceneObject* grandparent, SceneObject* parent)> change;
};

// googletest finds this by the argument's type and prints the name when it reports a parameter,
// instead of the raw bytes.
void PrintTo(const AncestorChange& c, std::ostream* os) {
    *os << c.name;
}

class AncestorChangeTest : public TransformTest,
                           public ::testing::WithParamInterface<AncestorChange> {};

TEST_P(AncestorChangeTest, ReachesEveryObjectUnderIt) {
    AskAll(grandparent);
    // Nothing is asked between this change and the checks, so the first query after it has to
    // notice the change by itself.
    GetParam().change(this, grandparent, parent);
    for (SceneObject* o : {grandparent, parent, child, leaf})
        ExpectPlacedFromScratch(o);
    // And once more after a second change on top of the first, with everything asked between.
    AskAll(grandparent);
    // Replaces only the scale, so a turn or move from the first change stays and the two have to
    // combine. The leaf is checked because it depends on every object above it.
    grandparent->transform()->set_localScale({0.5f, 4, 1});
    ExpectPlacedFromScratch(leaf);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, AncestorChangeTest,
    ::testing::Values(
        AncestorChange{"grandparent scaled",
                       [](TransformTest*, SceneObject* g, SceneObject*) {
                           // The leaf is (4, 5) away from the grandparent, so it should land at (1
                           // + 8, 2 + 15) = (9, 17).
                           g->transform()->set_localScale({2, 3, 1});
                       }},
        AncestorChange{"grandparent turned",
                       [](TransformTest*, SceneObject* g, SceneObject*) {
                           g->transform()->set_localEulerAngles({0, 0, 90});
                       }},
        AncestorChange{"grandparent turned about x and y",
                       [](TransformTest*, SceneObject* g, SceneObject*) {
                           // Turns out of the plane, so z of the objects below changes too, which
                           // turns about z alone don't cause.
                           g->transform()->set_localEulerAngles({30, 45, 0});
                       }},
        AncestorChange{"grandparent moved in world space",
                       [](TransformTest*, SceneObject* g, SceneObject*) {
                           // The grandparent has no parent, so its world position and its local
                           // position are the same values.
                           g->transform()->set_position({-4, 9, 1});
                       }},
        AncestorChange{"parent scaled then grandparent turned",
                       [](TransformTest*, SceneObject* g, SceneObject* p) {
                           // Two changes at different levels with no query between them. The
                           // negative x mirrors what lies below, and the turn above then acts on
                           // the mirrored offsets.
                           p->transform()->set_localScale({-1, 2, 1});
                           g->transform()->set_localEulerAngles({0, 0, -45});
                       }},
        AncestorChange{
            "grandparent turned by a tween",
            [](TransformTest* test, SceneObject* g, SceneObject*) {
                tween::LocalRotate(g->transform(), {0, 0, 120}, 1.0f)->SetEase(Ease::Linear);
                // Stops halfway, at 60 degrees, so the checks run while the tween is still
                // unfinished.
                test->Advance(0.5f);
            }},
        AncestorChange{"grandparent scaled by a tween",
                       [](TransformTest* test, SceneObject* g, SceneObject*) {
                           tween::Scale(g->transform(), 3.0f, 1.0f)->SetEase(Ease::Linear);
                           // A quarter of the way from 1 to 3 is a scale of 1.5.
                           test->Advance(0.25f);
                       }}),
    test_support::NamedBy<&AncestorChange::name>());

TEST_F(TransformTest, ReparentingKeepingTheWorldPlacementChangesOnlyTheLocal) {
    AskAll(grandparent);
    AskAll(other);
    // Remembered before the move: (4, 6, 0) for the child and (5, 7, 0) for the leaf. The leaf
    // isn't reparented itself, but must stay put because its parent does.
    const Vector3 world = child->transform()->position();
    const Vector3 leafWorld = leaf->transform()->position();
    child->SetParent(other, true);
    ExpectNear(child->transform()->position(), world, "child's world position");
    ExpectNear(leaf->transform()->position(), leafWorld, "leaf's world position");
    ExpectNear(child->transform()->localPosition(),
               other->transform()->InverseTransformPoint(world), "child's local position");
    // The new parent is turned by 30 degrees, so the child has to take on a local turn that
    // cancels it.
    ExpectNear(child->transform()->eulerAngles(), {0, 0, 0}, "child's world turn");
    ExpectPlacedFromScratch(child);
    ExpectPlacedFromScratch(leaf);

    // To the root: the world placement stays again, and the local is the world.
    child->SetParent(nullptr, true);
    ExpectNear(child->transform()->position(), world, "at the root");
    ExpectNear(child->transform()->localPosition(), world, "local at the root");
    ExpectPlacedFromScratch(leaf);
}

TEST_F(TransformTest, ReparentingKeepingTheLocalPlacementMovesTheWorld) {
    AskAll(grandparent);
    AskAll(other);
    // With false, the local values stay as they are and take on a new meaning under the other
    // parent.
    child->SetParent(other, false);
    ExpectNear(child->transform()->localPosition(), {0, 4, 0}, "child's local position");
    ExpectNear(child->transform()->position(), other->transform()->TransformPoint({0, 4, 0}),
               "child's world position");
    // The child's own scale is 1, so its world scale is that of the new parent.
    ExpectNear(child->transform()->lossyScale(), {2, 2, 1}, "child's world scale");
    ExpectPlacedFromScratch(child);
    ExpectPlacedFromScratch(leaf);
    // The old parents' moves no longer reach it; the new one's do.
    AskAll(other);
    // Both the old and the new ancestors move. A leaf still tied to the old chain would be pulled
    // about 100 units away from the expected place.
    grandparent->transform()->set_localPosition({100, 100, 0});
    other->transform()->set_localPosition({0, 0, 0});
    ExpectPlacedFromScratch(leaf);
}

// ---- rects ----

using ui_test::Box;
using ui_test::ExpectRectNear;
using ui_test::ImageBox;
using ui_test::Names;
using ui_test::WorldRect;

// A cell inside a panel on a canvas, with boxes given as x, y, width and height. A frame is run
// before each test so that it starts from a settled canvas.
class RectPlacementTest : public ui_test::UiTest {
  protected:
    RectPlacementTest() {
        panel = Box("Panel", canvas, {0, 0, 200, 200});
        cell = ImageBox("Cell", panel, {10, 10, 50, 50})->gameObject();
        Frame();
    }
    SceneObject* panel;
    SceneObject* cell;
};

TEST_F(RectPlacementTest, RaycastAfterAMoveHitsTheMovedElement) {
    cell->AddComponent<ui_test::Recorder>(&log);
    // Asked before the move, so that the hit test and the world rect have both answered once for
    // the old place.
    ASSERT_EQ(HitNames({30, 30}), Names{"Cell"});
    ExpectRectNear(WorldRect(cell), {10, 10, 50, 50});
    // The panel goes from (0, 0) to (300, 400) and carries the cell from (10, 10) to (310, 410).
    // Its centre-side point (30, 30) becomes (330, 430).
    tween::Anchor(panel->rectTransform(), {300, 400}, 1.0f)->SetEase(Ease::Linear);
    engine.Step(1.0f);
    ExpectRectNear(WorldRect(cell), {310, 410, 50, 50});
    EXPECT_TRUE(HitNames({30, 30}).empty());
    EXPECT_EQ(HitNames({330, 430}), Names{"Cell"});
    EXPECT_TRUE(RectTransform::RectangleContainsScreenPoint(cell->rectTransform(), {330, 430}));
    EXPECT_FALSE(RectTransform::RectangleContainsScreenPoint(cell->rectTransform(), {30, 30}));
    // The hit test finds the cell at its new place; the tap checks that events are delivered there
    // as well, in order.
    Tap({330, 430});
    EXPECT_EQ(Take(), (Names{"Cell.down", "Cell.up", "Cell.click"}));
}

TEST_F(RectPlacementTest, ParentResizeReachesStretchedAndCorneredChildren) {
    // Fills the panel; a badge sits at its top-right corner.
    auto* fill = SceneObject::Create("Fill", panel, true);
    RectTransform* f = fill->rectTransform();
    // Anchors at opposite corners with no extra size make the rect exactly as large as its parent.
    f->set_anchorMin({0, 0});
    f->set_anchorMax({1, 1});
    f->set_sizeDelta({0, 0});
    auto* badge = SceneObject::Create("Badge", fill, true);
    RectTransform* b = badge->rectTransform();
    // Both anchors at one corner pin the badge there with a fixed size. Its centre lies on the
    // corner (200, 200), so it starts at 200 - 10 = 190 on both axes.
    b->set_anchorMin({1, 1});
    b->set_anchorMax({1, 1});
    b->set_sizeDelta({20, 20});
    badge->AddComponent<Image>();
    ExpectRectNear(WorldRect(fill), {0, 0, 200, 200});
    ExpectRectNear(WorldRect(badge), {190, 190, 20, 20});
    EXPECT_EQ(HitNames({200, 200}), Names{"Badge"});

    // Only the panel is changed. The badge is two levels down and moves because the fill between
    // them grows: 400 - 10 = 390 and 300 - 10 = 290.
    panel->rectTransform()->set_sizeDelta({400, 300});
    ExpectRectNear(WorldRect(fill), {0, 0, 400, 300});
    EXPECT_FLOAT_EQ(f->rect().width, 400);
    ExpectRectNear(WorldRect(badge), {390, 290, 20, 20});
    EXPECT_EQ(HitNames({400, 300}), Names{"Badge"});
    EXPECT_TRUE(HitNames({200, 200}).empty());

    // A pivot change moves the whole panel's contents, not its size.
    panel->rectTransform()->set_pivot({0.5f, 0.5f});
    ExpectRectNear(WorldRect(badge), {190, 140, 20, 20});
    // True picks the width, and the height stays 300. With the pivot in the middle, 100 wide runs
    // from -50 to 50.
    panel->rectTransform()->SetSizeWithCurrentAnchors(true, 100);
    ExpectRectNear(WorldRect(fill), {-50, -150, 100, 300});
}

TEST_F(RectPlacementTest, ScreenChangeRescalesTheCanvasContents) {
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {640, 1136};
    // Zero means that the width alone decides the scale: screen width divided by 640.
    scaler->matchWidthOrHeight = 0;
    Frame();
    ExpectRectNear(WorldRect(cell), {10, 10, 50, 50});
    engine.screen().width = 1280;
    engine.screen().height = 2272;
    // The new screen size is picked up in a frame. The width is now 1280 / 640 = 2 times the
    // reference, so the cell's position and size both double.
    Frame();
    ExpectRectNear(WorldRect(cell), {20, 20, 100, 100});
    // This point lies inside the doubled cell, which reaches from 20 to 120, but outside the old
    // one, which ended at 60.
    EXPECT_EQ(HitNames({100, 100}), Names{"Cell"});
}

}  // namespace
}  // namespace engine
