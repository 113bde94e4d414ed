// The canvas scaler fitting a canvas to each screen.
#include "tests/engine/ui_fixture.h"

namespace engine::ui_test {
namespace {

// Resizes the screen and checks that the canvas covers it in world units, while its own rect is
// the screen size divided by the scale factor. One canvas and scaler serve all rows, and each row
// sets screen, mode and match before it runs a frame, so nothing of the previous row's scale may
// remain. The reference size isn't set here: the expected factors rest on a default of 640 x 1136.
TEST_F(UiTest, ScalerFitsTheCanvasToEachScreen) {
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    // A corner child shows that world units are screen pixels from the bottom-left.
    SceneObject* corner = SceneObject::Create("Corner", canvas, true);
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
    // Match 0 takes the width ratio, 1 the height ratio and 0.5 their geometric mean. For 1536 x
    // 2048 these are 1536/640 = 2.4, 2048/1136 = 1.80282 and the square root of their product,
    // 2.08009; a plain average would give 2.1014.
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
        EXPECT_NEAR(r.width, w / c->scaleFactor(), 1e-2f);
        EXPECT_NEAR(r.height, h / c->scaleFactor(), 1e-2f);
        ExpectRectNear(WorldRect(canvas), {0, 0, w, h});
        const float f = c->scaleFactor();
        // With factor 2 on 1280 x 2272, the 100 x 50 corner must start at 1080, 2172 and measure
        // 200 x 100.
        ExpectRectNear(WorldRect(corner), {w - 100 * f, h - 50 * f, 100 * f, 50 * f});
    }
}

}  // namespace
}  // namespace engine::ui_test
