// The immediate-mode GUI: its OnGUI step, layout, the matrix, presses, scroll views, fields,
// toggles, windows and what a frame records.
#include "platform/engine/gui.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/engine/ui_fixture.h"
#include "tests/support/case_names.h"

namespace engine::ui_test {
namespace {

// Draws whatever the test gives it, each GUI pass.
class GuiHost : public Component {
  public:
    void OnGUI() override {
        if (draw) draw();
    }
    std::function<void()> draw;
};

class GuiTest : public UiTest {
  protected:
    GuiHost* Host(std::function<void()> draw) {
        auto* host = SceneObject::Create("GuiHost")->AddComponent<GuiHost>();
        host->draw = std::move(draw);
        return host;
    }
    // GUI points (origin top-left) to the input's screen points (origin bottom-left).
    Vector2 At(float x, float yFromTop) {
        return {x, static_cast<float>(engine.screen().height) - yFromTop};
    }
    void TapGui(float x, float y) { Tap(At(x, y)); }
    const GuiRecord* Only(std::string_view name) {
        auto found = engine.gui().Find(name);
        EXPECT_EQ(found.size(), 1u) << name;
        return found.empty() ? nullptr : found.front();
    }
    GuiSystem& gui() { return engine.gui(); }
    LogCapture logged;
};

Matrix Scale(float sx, float sy) {
    return Matrix::TRS({0, 0, 0}, {0, 0, 0}, {sx, sy, 1});
}

TEST_F(GuiTest, OnGuiRunsLayoutThenDrawingInTheOrderEnabled) {
    Names calls;
    GuiHost* a = Host([&] {
        calls.push_back(std::string("a.") +
                        (Gui::eventType() == GuiEventType::Layout ? "layout" : "draw"));
    });
    GuiHost* b = Host([&] {
        calls.push_back(std::string("b.") +
                        (Gui::eventType() == GuiEventType::Layout ? "layout" : "draw"));
    });
    Frame();
    EXPECT_EQ(calls, (Names{"a.layout", "b.layout", "a.draw", "b.draw"}));

    // Enabled again, a comes after b; a disabled one is left out.
    calls.clear();
    a->set_enabled(false);
    Frame();
    EXPECT_EQ(calls, (Names{"b.layout", "b.draw"}));
    a->set_enabled(true);
    calls.clear();
    Frame();
    EXPECT_EQ(calls, (Names{"b.layout", "a.layout", "b.draw", "a.draw"}));

    // A throwing step is logged and the others still draw.
    b->draw = [] { throw std::runtime_error("boom"); };
    calls.clear();
    Frame();
    EXPECT_EQ(calls, (Names{"a.layout", "a.draw"}));
    EXPECT_TRUE(logged.Contains(LogType::Exception, "boom"));
}

struct MatrixPressCase {
    std::string name;
    Vector2 press;  // screen pixels, origin top-left
    bool hits;
};

void PrintTo(const MatrixPressCase& c, std::ostream* os) {
    *os << c.name;
}

class GuiMatrixPress : public GuiTest, public ::testing::WithParamInterface<MatrixPressCase> {};

// The button sits at (10, 10, 100, 50) under a matrix scaling by (2, 3): on screen at
// (20, 30, 200, 150).
TEST_P(GuiMatrixPress, HitsFollowTheScaledRect) {
    int pressed = 0;
    Host([&] {
        const Matrix saved = Gui::matrix();
        Gui::set_matrix(Scale(2, 3));
        if (Gui::Button({10, 10, 100, 50}, "Scaled")) ++pressed;
        Gui::set_matrix(saved);
        Gui::Label({0, 500, 100, 20}, "After");  // drawn under the restored matrix
    });
    Frame();
    const GuiRecord* button = Only("Scaled");
    ASSERT_NE(button, nullptr);
    ExpectRectNear(button->rect, {20, 30, 200, 150});
    EXPECT_EQ(button->fontSize, gui().skin().button.fontSize * 3);
    ExpectRectNear(Only("After")->rect, {0, 500, 100, 20});

    TapGui(GetParam().press.x, GetParam().press.y);
    EXPECT_EQ(pressed, GetParam().hits ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, GuiMatrixPress,
                         ::testing::Values(
                             MatrixPressCase{
                                 "inside the scaled rect beyond the unscaled", {200, 160}, true},
                             MatrixPressCase{"near the scaled top left corner", {22, 32}, true},
                             MatrixPressCase{"inside the unscaled rect only", {15, 15}, false},
                             MatrixPressCase{"right of the scaled rect", {225, 100}, false},
                             MatrixPressCase{"below the scaled rect", {100, 185}, false}),
                         test_support::NamedBy<&MatrixPressCase::name>{});

TEST_F(GuiTest, APressReachesTheTopmostWindowOnly) {
    Names pressed;
    Rect a{0, 0, 300, 300}, b{100, 100, 300, 300};
    Host([&] {
        // A control outside the windows lies under both.
        if (Gui::Button({150, 150, 100, 40}, "Below")) pressed.push_back("below");
        a = Gui::Window(1, a, "A", [&](int) {
            if (Gui::Button({150, 150, 100, 40}, "Go")) pressed.push_back("a");
        });
        b = Gui::Window(2, b, "B", [&](int) {
            if (Gui::Button({50, 50, 100, 40}, "Go")) pressed.push_back("b");
        });
    });
    Frame();
    // Both buttons sit at (150, 150) on screen; B was opened last and lies on top.
    ExpectRectNear(Only("A/Go")->rect, {150, 150, 100, 40});
    ExpectRectNear(Only("B/Go")->rect, {150, 150, 100, 40});
    TapGui(160, 160);
    EXPECT_EQ(pressed, (Names{"b"}));

    // A press on A's visible part brings A to the front.
    TapGui(20, 50);
    pressed.clear();
    TapGui(160, 160);
    EXPECT_EQ(pressed, (Names{"a"}));
    EXPECT_EQ(gui().lastFrame().records.back().path, "A/Go");
}

TEST_F(GuiTest, APressOnTheGuiNeverReachesTheGameUiBelow) {
    auto* gameButton =
        ImageBox("Play", canvas, {0, 0, 640, 1136})->gameObject()->AddComponent<Button>();
    int gameClicks = 0, guiClicks = 0;
    gameButton->onClick.AddListener([&] { ++gameClicks; });
    Host([&] {
        if (Gui::Button({100, 100, 200, 60}, "Over")) ++guiClicks;
        Gui::Label({100, 300, 200, 60}, "Plain text");
    });
    Frame();

    TapGui(150, 120);
    EXPECT_EQ(guiClicks, 1);
    EXPECT_EQ(gameClicks, 0);
    // Pressed on the GUI and dragged off it: still the GUI's, and no click.
    Press(At(150, 120));
    MoveTo(At(500, 800));
    Release();
    EXPECT_EQ(guiClicks, 1);
    EXPECT_EQ(gameClicks, 0);
    // A plain label takes no press; beside the GUI the game gets the tap.
    TapGui(150, 320);
    TapGui(500, 800);
    EXPECT_EQ(gameClicks, 2);
    EXPECT_EQ(guiClicks, 1);
}

TEST_F(GuiTest, ScrollViewClipsOffsetsAndScrolls) {
    Vector2 scroll{0, 50};
    int pressed = 0;
    Host([&] {
        scroll = Gui::BeginScrollView({0, 100, 200, 100}, scroll, {0, 0, 180, 400});
        Gui::Label({0, 0, 180, 30}, "Top");
        if (Gui::Button({0, 60, 180, 30}, "Middle")) ++pressed;
        Gui::Label({0, 350, 180, 30}, "Low");
        Gui::EndScrollView();
    });
    Frame();
    // Content (0, y) shows at screen y 100 + y - 50, clipped to the view beside its bar.
    const GuiRecord* top = Only("ScrollView/Top");
    ExpectRectNear(top->rect, {0, 50, 180, 30});
    ExpectRectNear(top->clip, {0, 100, 200 - gui().skin().verticalScrollbar.fixedWidth, 100});
    EXPECT_FALSE(top->visible());
    EXPECT_TRUE(Only("Middle")->visible());
    EXPECT_FALSE(Only("Low")->visible());
    EXPECT_EQ(gui().Find("Middle", true).size(), 1u);

    TapGui(50, 115);  // on the Middle button
    EXPECT_EQ(pressed, 1);

    // The wheel scrolls by 20 points a step, in the view under the mouse.
    held().mousePosition = At(50, 150);
    gui().Scroll({0, 2});
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(scroll.y, 90);
    // A drag on the content moves it with the pointer; the press is no click.
    Press(At(50, 190));
    MoveTo(At(50, 160));
    MoveTo(At(50, 140));
    Release();
    EXPECT_FLOAT_EQ(scroll.y, 140);
    EXPECT_EQ(pressed, 1);
    // Never past the end of the content.
    gui().Scroll({0, 100});
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(scroll.y, 300);
    EXPECT_TRUE(Only("Low")->visible());

    // The bar's thumb, a quarter of the track, drags the content four times as far as the
    // pointer moves (300 points of scroll over 75 of free track).
    gui().Scroll({0, -100});
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(scroll.y, 0);
    const GuiRecord* thumb = nullptr;
    for (const auto& r : gui().lastFrame().records)
        if (r.kind == GuiControlKind::ScrollThumb) thumb = &r;
    ASSERT_NE(thumb, nullptr);
    ExpectRectNear(thumb->rect, {185, 100, 15, 25});
    Press(At(190, 110));
    MoveTo(At(190, 120));
    Release();
    EXPECT_FLOAT_EQ(scroll.y, 40);
    EXPECT_EQ(pressed, 1);
}

TEST_F(GuiTest, TextFieldTakesTypedTextWhileFocused) {
    std::string text = "ab";
    Host([&] { text = Gui::TextField({10, 10, 300, 40}, text); });
    Frame();
    gui().TypeText("ignored");
    Frame();
    EXPECT_EQ(text, "ab");
    EXPECT_FALSE(gui().wantsKeyboard());

    TapGui(20, 20);
    EXPECT_TRUE(gui().wantsKeyboard());
    EXPECT_TRUE(Only("TextField")->focused);
    gui().TypeText("c汉");
    Frame();
    EXPECT_EQ(text, "abc汉");
    gui().PressKey(GuiKey::Backspace);
    Frame();
    EXPECT_EQ(text, "abc");
    gui().TypeText("\n\td");  // control characters are not text
    Frame();
    EXPECT_EQ(text, "abcd");
    EXPECT_EQ(Only("TextField")->text, "abcd");

    // A press elsewhere takes the keyboard away.
    TapGui(500, 900);
    EXPECT_FALSE(gui().wantsKeyboard());
    gui().TypeText("x");
    gui().PressKey(GuiKey::Backspace);
    Frame();
    EXPECT_EQ(text, "abcd");
}

TEST_F(GuiTest, ToggleFlipsOnEachTapAndDisabledControlsIgnorePresses) {
    bool on = false;
    bool enabled = true;
    int pressed = 0;
    Host([&] {
        on = Gui::Toggle({10, 10, 200, 40}, on, GuiContent("Collapse", "Hide repeated messages."));
        Gui::set_enabled(enabled);
        if (Gui::Button({10, 100, 200, 40}, "Maybe")) ++pressed;
        Gui::set_enabled(true);
    });
    Frame();
    EXPECT_FALSE(Only("Collapse")->on);
    TapGui(20, 20);
    EXPECT_TRUE(on);
    EXPECT_TRUE(Only("Collapse")->on);
    EXPECT_EQ(Only("Collapse")->tooltip, "Hide repeated messages.");
    TapGui(20, 20);
    EXPECT_FALSE(on);

    enabled = false;
    Frame();
    EXPECT_FALSE(Only("Maybe")->enabled);
    EXPECT_TRUE(gui().Find("Maybe", true).empty());
    TapGui(20, 110);
    EXPECT_EQ(pressed, 0);
}

TEST_F(GuiTest, WindowsMoveWhenDraggedByTheirTitleStrip) {
    Rect rect{50, 50, 200, 150};
    float scale = 1;
    Host([&] {
        Gui::set_matrix(Scale(scale, scale));
        rect = Gui::Window(3, rect, "Mover", [](int) {});
    });
    Frame();
    ExpectRectNear(Only("Mover")->rect, {50, 50, 200, 150});

    Press(At(60, 60));  // the title strip
    MoveTo(At(70, 80));
    MoveTo(At(90, 100));
    Release();
    ExpectRectNear(rect, {80, 90, 200, 150});

    // Below the strip the window stays put unless its function marks a drag area.
    Press(At(150, 200));
    MoveTo(At(180, 220));
    Release();
    ExpectRectNear(rect, {80, 90, 200, 150});

    // Under a doubled matrix a screen pixel moves it half a point.
    scale = 2;
    Frame();
    Press(At(170, 190));
    MoveTo(At(190, 230));
    Release();
    ExpectRectNear(rect, {90, 110, 200, 150});
}

TEST_F(GuiTest, LayoutWindowRecordsPathsCaptionsAndRows) {
    Rect rect{0, 0, 640, 284};
    Vector2 scroll;
    bool collapse = false;
    Names pressed;
    gui().skin().toggle.fixedWidth = 200;
    Host([&] {
        rect = GuiLayout::Window(1, rect, "Console", [&](int) {
            scroll = GuiLayout::BeginScrollView(scroll);
            Gui::set_contentColor({1, 0, 0, 1});
            GuiLayout::Label("first line");
            Gui::set_contentColor(Color::White());
            GuiLayout::Label("second line");
            GuiLayout::EndScrollView();
            GuiLayout::BeginHorizontal();
            if (GuiLayout::Button(GuiContent("Clear", "Clear the contents of the console.")))
                pressed.push_back("clear");
            if (GuiLayout::Button(GuiContent("Close", "Hide Consolo."))) pressed.push_back("close");
            collapse =
                GuiLayout::Toggle(collapse, GuiContent("Collapse", "Hide repeated messages."),
                                  {GuiLayout::ExpandWidth(false)});
            GuiLayout::EndHorizontal();
            if (GuiLayout::Button("Fixed", {GuiLayout::Width(120), GuiLayout::Height(33)}))
                pressed.push_back("fixed");
        });
    });
    Frame();
    const GuiRecord* first = Only("Console/ScrollView/first line");
    const GuiRecord* second = Only("second line");
    const GuiRecord* clear = Only("Console/Clear");
    const GuiRecord* close = Only("Close");
    const GuiRecord* toggle = Only("Collapse");
    const GuiRecord* fixed = Only("Fixed");
    ASSERT_TRUE(first && second && clear && close && toggle && fixed);
    EXPECT_EQ(first->kind, GuiControlKind::Label);
    EXPECT_EQ(first->textColor, (Color{0.9f, 0, 0, 1}));
    EXPECT_EQ(second->textColor, gui().skin().label.normal.textColor);
    EXPECT_EQ(clear->tooltip, "Clear the contents of the console.");
    EXPECT_EQ(close->windowId, 1);
    // The list stacks from the top of the window's content; the row is below it.
    const RectOffset pad = gui().skin().window.padding;
    EXPECT_GE(first->rect.y, static_cast<float>(pad.top));
    EXPECT_GT(second->rect.y, first->rect.y + first->rect.height - 1);
    EXPECT_GT(clear->rect.y, second->rect.y + second->rect.height);
    // In the row, Clear and Close share what the fixed-width toggle leaves.
    EXPECT_FLOAT_EQ(toggle->rect.width, 200);
    EXPECT_NEAR(clear->rect.width, close->rect.width, 0.01f);
    EXPECT_NEAR(clear->rect.y, close->rect.y, 0.01f);
    EXPECT_LT(clear->rect.x + clear->rect.width, close->rect.x + 0.01f);
    EXPECT_LT(close->rect.x + close->rect.width, toggle->rect.x + 0.01f);
    EXPECT_NEAR(toggle->rect.x + toggle->rect.width,
                640 - static_cast<float>(pad.right + gui().skin().toggle.margin.right), 0.01f);
    // Fixed options win; the row and the fixed button stay inside the window.
    EXPECT_FLOAT_EQ(fixed->rect.width, 120);
    EXPECT_FLOAT_EQ(fixed->rect.height, 33);
    EXPECT_LE(fixed->rect.y + fixed->rect.height, 284 - static_cast<float>(pad.bottom) + 0.01f);

    // Found by caption, by path or by its path's end; pressed where they were laid out.
    EXPECT_EQ(gui().Find("Console/Collapse", true).size(), 1u);
    EXPECT_TRUE(gui().Shows("Hide Consolo."));
    EXPECT_FALSE(gui().Shows("Open"));
    const Vector2 at = gui().Find("Clear", true).front()->pressPoint();
    TapGui(at.x, at.y);
    const Vector2 t = gui().Find("Collapse", true).front()->pressPoint();
    TapGui(t.x, t.y);
    EXPECT_EQ(pressed, (Names{"clear"}));
    EXPECT_TRUE(collapse);
    EXPECT_TRUE(logged.lines().empty());
}

TEST_F(GuiTest, ALinePressedIntoALayoutListShowsAtOnceAndIsLaidOutNextFrame) {
    Names lines{"one"};
    Host([&] {
        GuiLayout::Window(1, {0, 0, 400, 300}, "List", [&](int) {
            for (const auto& line : lines)
                GuiLayout::Label(line);
            // Added in the drawing pass, after the labels: the list grows by one mid-pass.
            if (GuiLayout::Button("Add")) lines.push_back("line " + std::to_string(lines.size()));
            for (std::size_t i = 1; i < lines.size(); ++i)
                GuiLayout::Label(lines[i] + " again");
        });
    });
    Frame();
    const Vector2 add = Only("Add")->pressPoint();
    TapGui(add.x, add.y);
    const GuiRecord* again = Only("line 1 again");
    ASSERT_NE(again, nullptr);
    EXPECT_GT(again->rect.y, Only("Add")->rect.y);
    EXPECT_GT(again->rect.width, 300);
    EXPECT_TRUE(logged.lines().empty());
    Frame();
    EXPECT_GT(Only("line 1 again")->rect.y, Only("Add")->rect.y);
    EXPECT_TRUE(logged.lines().empty());
}

TEST_F(GuiTest, LayoutOutsideWindowsFillsTheScreenUnderTheMatrix) {
    int pressed = 0;
    Host([&] {
        Gui::set_matrix(Scale(2, 2));
        if (GuiLayout::Button("Wide")) ++pressed;
        GuiLayout::Label("Under");
    });
    Frame();
    // 320 GUI points across fill the 640 pixels, less the margins.
    const float margin = static_cast<float>(gui().skin().button.margin.left);
    ExpectRectNear(Only("Wide")->rect,
                   {2 * margin, 2 * margin, 640 - 4 * margin, Only("Wide")->rect.height});
    EXPECT_GT(Only("Under")->rect.y, Only("Wide")->rect.y + Only("Wide")->rect.height);
    TapGui(600, Only("Wide")->pressPoint().y);
    EXPECT_EQ(pressed, 1);
}

TEST_F(GuiTest, StylesCarryTheirTextureColourAndFontSize) {
    GuiStyle box = gui().skin().box;
    box.normal.background = CreateTexture(2, 2, {0, 0, 0.4f, 0.5f});
    GuiStyle label = gui().skin().label;
    label.fontSize = 15;
    label.alignment = TextAnchor::MiddleCenter;
    label.normal.textColor = Color::White();
    Host([&] {
        Gui::Box({0, 0, 200, 50}, box);
        Gui::Label({0, 0, 200, 50}, "Speed", label);
    });
    Frame();
    const auto& records = gui().lastFrame().records;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].kind, GuiControlKind::Box);
    EXPECT_TRUE(records[0].hasBackground);
    EXPECT_NEAR(records[0].background.b, 0.4f, 0.01f);
    EXPECT_NEAR(records[0].background.a, 0.5f, 0.01f);
    EXPECT_EQ(records[1].fontSize, 15);
    EXPECT_EQ(records[1].alignment, TextAnchor::MiddleCenter);
    EXPECT_EQ(records[1].textColor, Color::White());
    auto tex = CreateTexture(0, -3, Color::White());
    EXPECT_EQ(tex->width, 1);
    EXPECT_EQ(tex->pixels().size(), 4u);
}

}  // namespace
}  // namespace engine::ui_test
