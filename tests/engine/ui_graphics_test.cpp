// Images and texts: fills, aspect, measuring, template colours.
#include "tests/engine/ui_fixture.h"

namespace engine::ui_test {
namespace {

TEST_F(UiTest, FilledImageCoversItsShare) {
    using M = Image::FillMethod;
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
    image->preserveAspect = true;
    EXPECT_EQ(image->drawnRect(), (Rect{0, 0, 100, 50}));
    image->rectTransform()->set_pivot({0.5f, 0.5f});
    EXPECT_EQ(image->drawnRect(), (Rect{-50, -25, 100, 50}));
    EXPECT_FALSE(image->IsInsideFill({0, 40}));
    image->SetNativeSize();
    EXPECT_EQ(image->rectTransform()->rect().size(), (Vector2{200, 100}));
}

TEST_F(UiTest, TextMeasuresVisibleCharactersAndWrappedLines) {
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
        LogCapture logged;
        const Json tree = {{"name", "Swatch"},
                           {"components", {{{"type", "Image"}, {"color", row.color}}}}};
        SceneObject* made = InstantiateFromJson(tree, canvas);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->GetComponent<Image>()->color(), row.expected);
        EXPECT_EQ(logged.Contains("expected a colour like #RRGGBB"), !row.read);
    }
}

}  // namespace
}  // namespace engine::ui_test
