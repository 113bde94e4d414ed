// The scroll view dragging its content within bounds.
#include "tests/engine/ui_fixture.h"

namespace engine::ui_test {
namespace {

TEST_F(UiTest, ScrollRectDragMovesContentWithinBounds) {
    SceneObject* view = Box("View", canvas, {100, 100, 200, 200});
    view->AddComponent<Image>();
    view->AddComponent<RectMask2D>();
    auto* scroll = view->AddComponent<ScrollRect>();
    SceneObject* content = SceneObject::Create("Content", view, true);
    RectTransform* crt = content->rectTransform();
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
    MoveTo({210, 215});  // past the threshold: the drag starts here
    MoveTo({260, 315});  // 100 up (and sideways, which is locked)
    EXPECT_EQ(crt->anchoredPosition(), (Vector2{0, 100}));
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.75f);
    MoveTo({260, 915});  // far past the end: clamped
    EXPECT_EQ(crt->anchoredPosition(), (Vector2{0, 400}));
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
    Release();
    EXPECT_EQ(reported, (std::vector<float>{0.75f, 0}));

    scroll->set_verticalNormalizedPosition(0.5f);
    EXPECT_EQ(crt->anchoredPosition(), (Vector2{0, 200}));

    // Elastic: pulled past the top it gives less than the pull, then springs back.
    scroll->movementType = ScrollRect::MovementType::Elastic;
    scroll->set_verticalNormalizedPosition(1);
    Press({200, 250});
    MoveTo({200, 230});
    MoveTo({200, 130});  // 100 down, past the top
    float y = crt->anchoredPosition().y;
    EXPECT_LT(y, 0);
    EXPECT_GT(y, -100);
    Release();
    for (int i = 0; i < 120; ++i)
        Frame();
    EXPECT_NEAR(crt->anchoredPosition().y, 0, 0.01f);
}

}  // namespace
}  // namespace engine::ui_test
