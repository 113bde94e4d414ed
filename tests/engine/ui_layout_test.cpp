// Layout groups, fitters and controlled children.
#include "tests/engine/ui_fixture.h"

namespace engine::ui_test {
namespace {

// Puts children under layout groups or fitters, lets the layout run and compares the resulting
// world rects with worked-out ones. The canvas has no scaler and the parents sit at its origin, so
// world units match the numbers in the tables. Layout runs within a frame or through a direct
// SetLayout call. In the table-driven tests each row builds its own parent and destroys it before
// the next row starts.
TEST_F(UiTest, LayoutGroupsPlaceTheirActiveChildren) {
    struct Row {
        const char* what;
        bool vertical;
        TextAnchor align;
        bool control, expandMain, expandCross;
        // In the centred row, three children and two gaps take 160 of the 270 inside, leaving 55
        // on each side, so the first starts at 10 + 55 = 65. Its y is 15 + (180 - 40) / 2 = 85.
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
        // The two arms have different pointer types with no conversion between them, so one is
        // cast to the shared base and the other then converts by itself.
        LayoutGroup* group = row.vertical
                                 ? static_cast<LayoutGroup*>(g->AddComponent<VerticalLayoutGroup>())
                                 : g->AddComponent<HorizontalLayoutGroup>();
        group->padding = {10, 20, 5, 15};
        group->spacing = 5;
        group->childAlignment = row.align;
        // With sizes controlled and expanded, a row's three children share 270 less two gaps of 5,
        // or 86.6667 each, and the second starts at 10 + 86.6667 + 5 = 101.6667.
        group->childControlWidth = group->childControlHeight = row.control;
        // Expanding without control widens the slot, not the child. In the lower-right row each
        // slot is 86.6667 wide and the 50-wide child sits at its right end, so the first starts at
        // 10 + 86.6667 - 50 = 46.6667.
        group->childForceExpandWidth = row.vertical ? row.expandCross : row.expandMain;
        group->childForceExpandHeight = row.vertical ? row.expandMain : row.expandCross;
        std::vector<SceneObject*> children;
        // They start at 500, 500, outside the group, so a child the layout failed to move can't
        // pass.
        for (int i = 0; i < 4; ++i)
            children.push_back(Box("Child", g, {500, 500, 50, 40}));
        children[1]->SetActive(false);  // left out
        // Takes the inactive child out of the list alone, to keep the indices in step with the
        // expected rects. It stays in the group, where it must use up neither a slot nor a gap.
        children.erase(children.begin() + 1);
        Frame();
        for (std::size_t i = 0; i < children.size(); ++i) {
            SCOPED_TRACE(i);
            ExpectRectNear(WorldRect(children[i]), row.expected[i]);
        }
        // Destroyed at once, so the next row's group is laid out without this one around.
        DestroyImmediate(g);
    }
}

TEST_F(UiTest, ControlledTextChildrenTakeTheirWrappedHeight) {
    SceneObject* g = Box("Column", canvas, {0, 0, 200, 300});
    auto* group = g->AddComponent<VerticalLayoutGroup>();
    group->spacing = 10;
    group->childControlWidth = group->childControlHeight = true;
    group->childForceExpandWidth = true;
    // Each child keeps its preferred height instead of taking a share of the spare height.
    group->childForceExpandHeight = false;
    // Starts 10 wide, room for one character a line at this font size. The group must set the
    // width before it asks for the height, or "abc" would count as three lines.
    Text* shortText = Box("Short", g, {0, 0, 10, 10})->AddComponent<Text>();
    shortText->fontSize = 20;
    shortText->set_text("abc");
    Text* longText = Box("Long", g, {0, 0, 10, 10})->AddComponent<Text>();
    longText->fontSize = 20;
    longText->set_text(std::string(30, 'x'));  // 300 wide: two lines at 200
    group->SetLayout();
    // Stacked from the top: 300 - 20 = 280 for the short text, then 280 - 10 - 40 = 230 for the
    // long one.
    ExpectRectNear(WorldRect(shortText->gameObject()), {0, 280, 200, 20});
    ExpectRectNear(WorldRect(longText->gameObject()), {0, 230, 200, 40});
}

TEST_F(UiTest, AspectRatioFitterSizesByMode) {
    using Mode = AspectRatioFitter::AspectMode;
    struct Row {
        Mode mode;
        float ratio;
        // Fitting ratio 4 into 400 x 200 is bound by the width: 400 / 4 = 100 high, centred at y
        // 50. Enveloping with ratio 1 grows to 400 x 400, so it sticks out by 100 below and above.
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
        // Made without Box, which would pin it to the bottom-left corner. The expected rects rely
        // on the default centred anchors and pivot and the default 100 x 100 size.
        SceneObject* child = SceneObject::Create("Child", parent, true);
        auto* fitter = child->AddComponent<AspectRatioFitter>();
        fitter->aspectMode = row.mode;
        fitter->aspectRatio = row.ratio;
        Frame();
        ExpectRectNear(WorldRect(child), row.expected);
        DestroyImmediate(parent);
    }
}

}  // namespace
}  // namespace engine::ui_test
