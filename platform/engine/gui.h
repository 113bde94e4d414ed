// The immediate-mode GUI: controls drawn by code each frame from a component's OnGUI step,
// over the game's own UI.
//
// Coordinates are GUI points: origin top-left of the screen, y down, one point a screen
// pixel under the identity matrix. The GUI matrix (Gui::matrix) maps GUI points to screen
// pixels; drawing and hit tests both go through it, so a scaled matrix scales what is drawn
// and where it can be pressed.
//
// A frame of the GUI (run by the engine after LateUpdate):
//   1. layout pass: every OnGUI step runs with Gui::eventType() == Layout; GuiLayout calls
//      collect their sizes, nothing is drawn and no control answers input;
//   2. the groups are sized (vertical groups stack, horizontal groups share their width
//      among the entries that expand);
//   3. input and drawing pass (eventType() == Repaint): every OnGUI step runs again; the
//      controls take this frame's pointer, wheel and typed text and are recorded.
// Code in OnGUI must therefore draw the same controls in both passes; state it changes on a
// press changes only in the second pass, since only that pass answers input. Layout controls
// a press adds during the second pass go after the last laid-out one of their group until
// the next frame lays them out; a control of another kind than laid out there is drawn at its
// own size at the top-left of its window or view, with a warning.
//
// Input: the pointer is the primary mouse button (or, without it, the first touch). A press
// that lands on a window or a control of the frame before belongs to the GUI until it is
// released: the game's event system never sees it. A press on a text field focuses it;
// typed text and editing keys go to the focused field (Gui::system().TypeText / PressKey,
// fed by the window or by a test). Buttons and toggles act on release inside the control
// they were pressed on; a press inside a scroll view that moves further than the drag
// threshold scrolls the view instead. A window is dragged by its title strip (the window
// style's padding.top) and by the areas its function marks with Gui::DragWindow.
//
// Every drawn control is recorded with its kind, texts, screen rect (after the matrix, in
// pixels, origin top-left), colours, enabled state and a path ("Console/ScrollView/Clear"):
// window title, then scroll views and pushed path names, then the caption. Headless tests
// and input scripts read GuiSystem::lastFrame() to find controls and press them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/asset.h"
#include "platform/engine/math.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/layout.h"

namespace engine {

class Component;

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

// A caption: text and an optional tooltip (shown nowhere by itself; recorded).
struct GuiContent {
    GuiContent() = default;
    GuiContent(std::string caption, std::string tip = {})
        : text(std::move(caption)), tooltip(std::move(tip)) {}
    GuiContent(const char* caption) : text(caption ? caption : "") {}
    std::string text;
    std::string tooltip;
};

// A picture of one colour, w x h pixels (at least 1 x 1), for style backgrounds.
std::shared_ptr<Texture2D> CreateTexture(int width, int height, Color color);

struct GuiStyleState {
    // None draws no background.
    std::shared_ptr<Texture2D> background;
    Color textColor = Color::Black();
};

class GuiStyle {
  public:
    std::string name;
    GuiStyleState normal;
    GuiStyleState onNormal;  // a toggle that is on
    int fontSize = 14;       // points
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = false;
    // A control's size in GuiLayout: the fixed size when set (above 0), else the content's.
    float fixedWidth = 0;
    float fixedHeight = 0;
    RectOffset padding;  // inside the control, around its text
    RectOffset margin;   // between neighbouring controls in GuiLayout

    // The size of the content drawn in this style (text at fontSize: see Text's metrics),
    // padding included, fixed sizes winning.
    Vector2 CalcSize(const GuiContent& content) const;
    // The height of the content at that width (word wrap honoured), padding included.
    float CalcHeight(const GuiContent& content, float width) const;
};

// The styles controls draw with by default. Changes last for the run (every OnGUI sees
// them), as game code changes the shared skin.
class GuiSkin {
  public:
    GuiSkin();  // the default look
    GuiStyle box;
    GuiStyle button;
    GuiStyle toggle;
    GuiStyle label;
    GuiStyle textField;
    GuiStyle window;
    GuiStyle scrollView;
    GuiStyle horizontalScrollbar;
    GuiStyle horizontalScrollbarThumb;
    GuiStyle verticalScrollbar;
    GuiStyle verticalScrollbarThumb;
};

// Options for GuiLayout controls.
struct GuiLayoutOption {
    enum class Kind { Width, Height, MinWidth, MinHeight, ExpandWidth, ExpandHeight };
    Kind kind;
    float value;
};

enum class GuiEventType { Layout, Repaint };

// The field's caret stays at the end of its text: Backspace takes the last character, Return
// and Escape give the keyboard up.
enum class GuiKey { Backspace, Return, Escape };

enum class GuiControlKind {
    Window,
    Box,
    Label,
    Button,
    Toggle,
    TextField,
    ScrollView,
    Scrollbar,  // a scroll view's bar (the thumb is recorded as its own Box-like entry)
    ScrollThumb,
};
const char* GuiControlKindName(GuiControlKind kind);

// One drawn control of a frame.
struct GuiRecord {
    GuiControlKind kind = GuiControlKind::Box;
    std::string text;                   // caption, label text, field text or window title
    std::string tooltip;                // the caption's tooltip
    std::string path;                   // "Window title/ScrollView/.../caption"
    int windowId = -1;                  // the window it is in, -1 for none
    Rect rect;                          // screen pixels, origin top-left, after the matrix
    Rect clip;                          // the part of the screen it may draw in (scroll views clip)
    Rect content;                       // where its text goes: the rect inside the style's padding
    Color textColor;                    // the style's text colour times the content colour
    Color background = Color::Clear();  // the style's background colour, times the GUI colour
    bool hasBackground = false;
    int fontSize = 14;  // in screen pixels (after the matrix's vertical scale)
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = false;
    bool enabled = true;
    bool on = false;       // a toggle's value
    bool focused = false;  // a text field with the keyboard
    // Whether any of it is on screen and inside its clip.
    bool visible() const;
    // The centre of its visible part, where a press reaches it (screen pixels, top-left).
    Vector2 pressPoint() const;
};

struct GuiFrame {
    std::int64_t frameCount = 0;
    std::vector<GuiRecord> records;  // in drawing order: later ones lie over earlier ones
};

// The GUI of one engine run (Engine::gui()).
class GuiSystem {
  public:
    GuiSystem();
    ~GuiSystem();
    GuiSystem(const GuiSystem&) = delete;
    GuiSystem& operator=(const GuiSystem&) = delete;

    GuiSkin& skin();

    // What the last finished GUI frame drew.
    const GuiFrame& lastFrame() const;
    // Controls of the last frame whose path or caption is the name, or whose path ends in
    // "/" + name; the top-most first. Only interactive, visible ones when interactive is set.
    std::vector<const GuiRecord*> Find(std::string_view captionOrPath,
                                       bool interactiveOnly = false) const;
    // Whether any control of the last frame shows that caption (or text) on screen.
    bool Shows(std::string_view caption) const;

    // Keyboard input for the focused text field, taken by the next frame.
    void TypeText(std::string utf8);
    void PressKey(GuiKey key);
    // Wheel steps (positive y scrolls down the content) at the pointer, for the next frame.
    void Scroll(Vector2 steps);
    // A text field has the keyboard: typed keys are the GUI's, not the game's.
    bool wantsKeyboard() const;
    // The pointer (-1 the mouse, else a finger id) pressed on the GUI and not yet released
    // a frame ago: the game's event system passes it over.
    bool holdsPointer(int pointerId) const;
    // A window or a control other than a plain label of the last frame lies at that screen
    // point (pixels, origin bottom-left, as the input gives them).
    bool IsOverGui(Vector2 screenPointBottomLeft) const;

    // For the engine.
    void BeginFrame();  // after input is polled, before the event system runs
    void Run();         // after LateUpdate: both passes over the OnGUI components
    void Enlist(Component* component);
    void Unlist(Component* component);

    struct State;
    State& state() { return *state_; }

  private:
    std::unique_ptr<State> state_;
};

// The controls, at explicit rects in GUI points.
class Gui {
  public:
    static GuiSystem& system();
    static GuiSkin& skin();
    static GuiEventType eventType();

    // Maps GUI points to screen pixels; save it, set a scale, restore it.
    static Matrix matrix();
    static void set_matrix(const Matrix& m);
    // Multiplies the text colour of what is drawn next (coloured labels).
    static Color contentColor();
    static void set_contentColor(Color c);
    // Multiplies background colours.
    static Color backgroundColor();
    static void set_backgroundColor(Color c);
    // Disabled controls draw greyed and answer no input.
    static bool enabled();
    static void set_enabled(bool value);

    static void Box(Rect rect, const GuiContent& content);
    static void Box(Rect rect, const GuiContent& content, const GuiStyle& style);
    static void Box(Rect rect, const GuiStyle& style);
    static void Label(Rect rect, const GuiContent& content);
    static void Label(Rect rect, const GuiContent& content, const GuiStyle& style);
    // True in the frame the press that began on it is released on it.
    static bool Button(Rect rect, const GuiContent& content);
    static bool Button(Rect rect, const GuiContent& content, const GuiStyle& style);
    // The value, flipped in the frame it is pressed.
    static bool Toggle(Rect rect, bool value, const GuiContent& content);
    static bool Toggle(Rect rect, bool value, const GuiContent& content, const GuiStyle& style);
    // The text, edited when the field has the keyboard.
    static std::string TextField(Rect rect, const std::string& text);
    static std::string TextField(Rect rect, const std::string& text, const GuiStyle& style);

    // A scroll view over position (the view's rect) showing viewRect's content, offset by
    // scrollPosition (clamped to the content); answers the scrolled position. Controls
    // between it and EndScrollView are placed in viewRect's coordinates and clipped.
    static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect);
    static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
                                   bool alwaysShowHorizontal, bool alwaysShowVertical);
    static void EndScrollView();

    // A window: fn(id) draws its content in window coordinates (origin at its top-left);
    // GuiLayout calls in it are laid out inside the style's padding. Answers the rect, moved
    // when dragged. Windows lie over all controls outside windows; the one pressed last lies
    // over the others. A window opened inside another is refused (logged).
    static Rect Window(int id, Rect rect, const GuiContent& title,
                       const std::function<void(int)>& fn);
    static Rect Window(int id, Rect rect, const GuiContent& title,
                       const std::function<void(int)>& fn, const GuiStyle& style);
    // Inside a window function: a press in this area (window coordinates) drags the window.
    static void DragWindow(Rect area);
    static void DragWindow();  // the whole window

    // Path names of the controls drawn until the matching PopPath ("Page/Button").
    static void PushPath(std::string name);
    static void PopPath();
};

// Controls placed by automatic layout, one after another in the current group (a window's
// content, a scroll view's content or a horizontal row; outside all of them, down from the
// screen's top-left).
class GuiLayout {
  public:
    static GuiLayoutOption Width(float w) { return {GuiLayoutOption::Kind::Width, w}; }
    static GuiLayoutOption Height(float h) { return {GuiLayoutOption::Kind::Height, h}; }
    static GuiLayoutOption MinWidth(float w) { return {GuiLayoutOption::Kind::MinWidth, w}; }
    static GuiLayoutOption MinHeight(float h) { return {GuiLayoutOption::Kind::MinHeight, h}; }
    static GuiLayoutOption ExpandWidth(bool e) {
        return {GuiLayoutOption::Kind::ExpandWidth, e ? 1.0f : 0.0f};
    }
    static GuiLayoutOption ExpandHeight(bool e) {
        return {GuiLayoutOption::Kind::ExpandHeight, e ? 1.0f : 0.0f};
    }
    using Options = std::vector<GuiLayoutOption>;

    static void Label(const GuiContent& content, const Options& options = {});
    static void Label(const GuiContent& content, const GuiStyle& style,
                      const Options& options = {});
    static void Box(const GuiContent& content, const Options& options = {});
    static bool Button(const GuiContent& content, const Options& options = {});
    static bool Button(const GuiContent& content, const GuiStyle& style,
                       const Options& options = {});
    static bool Toggle(bool value, const GuiContent& content, const Options& options = {});
    static std::string TextField(const std::string& text, const Options& options = {});

    static void BeginHorizontal(const Options& options = {});
    static void EndHorizontal();
    static void BeginVertical(const Options& options = {});
    static void EndVertical();
    // A scroll view filling the rest of the group; its content stacks vertically.
    static Vector2 BeginScrollView(Vector2 scrollPosition, const Options& options = {});
    static void EndScrollView();
    static void FlexibleSpace();
    static void Space(float pixels);

    // A window whose content is laid out automatically (vertically) inside rect, drawn in the
    // skin's window style (Gui::Window does the same with any style).
    static Rect Window(int id, Rect rect, const GuiContent& title,
                       const std::function<void(int)>& fn);
};

}  // namespace engine
