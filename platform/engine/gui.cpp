/*
 * An immediate-mode GUI: components declare their controls anew in OnGUI, and a press comes back
 * as a return value. In each frame BeginFrame first settles what the GUI's pointer does, judged
 * against the records of the last frame drawn. Run then makes two passes over the listed
 * components: the layout pass builds trees of entries, which Measure and Place turn into
 * rectangles, and the drawing pass reads them back in the same order and writes records. Controls
 * have no objects of their own, so what lasts between frames (the pressed control, the focus, the
 * scroll view being dragged) is kept in GuiSystem::State as path keys. Code that opens controls
 * must therefore open the same ones in the same order in both passes.
 */
#include "platform/engine/gui.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <map>

#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/scene_object.h"

namespace engine {
namespace {

// A press that moves further than this (screen pixels) inside a scroll view scrolls it.
constexpr float kDragThreshold = 10.0f;
// One wheel step, in GUI points.
constexpr float kWheelStep = 20.0f;

Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Rectangles that do not meet give zero width or height, not a negative size, so visible() and
// Contains can work on the result as it is.
Rect Intersect(Rect a, Rect b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width);
    const float y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Shrinks a rectangle by a style's padding. Padding larger than the rectangle leaves a size of 0,
// though the corner still moves in by the left and top amounts.
Rect Inset(Rect r, const RectOffset& o) {
    return {r.x + static_cast<float>(o.left), r.y + static_cast<float>(o.top),
            std::max(0.0f, r.width - static_cast<float>(o.left + o.right)),
            std::max(0.0f, r.height - static_cast<float>(o.top + o.bottom))};
}

// Width of a line of text at a font size, by the engine's text metrics: half the size for a
// narrow character, the whole size for a wide one.
float LineWidth(std::string_view line, int fontSize) {
    float w = 0;
    bool inTag = false;
    for (std::size_t i = 0; i < line.size();) {
        const auto c = static_cast<unsigned char>(line[i]);
        // The UTF-8 lead byte gives the length of the character, so the loop steps over whole
        // characters and counts each once.
        std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // Rich-text tags take no room.
        if (c == '<' && line.find('>', i) != std::string_view::npos) inTag = true;
        // Characters of three or four bytes count as wide. At size 16 the text "Hi" is 8 + 8 = 16
        // units, and a single three-byte character is 16 too. A '<' with no '>' after it opens no
        // tag and is counted as text.
        if (!inTag) w += static_cast<float>(fontSize) * (len >= 3 ? 1.0f : 0.5f);
        if (c == '>') inTag = false;
        i += len;
    }
    return w;
}

// Rounded up to whole units: size 13 gives 16.25, so 17.
float LineHeight(int fontSize) {
    return std::ceil(static_cast<float>(fontSize) * 1.25f);
}

// The colour of a one-colour (or any) texture's first pixel; clear without one.
bool BackgroundColor(const std::shared_ptr<Texture2D>& tex, Color* out) {
    // Without a texture, or with fewer than four bytes of pixels, the answer is false and out is
    // left untouched, so a caller must test the result before it reads the colour.
    if (!tex) return false;
    const std::vector<std::uint8_t>& px = tex->pixels();
    if (px.size() < 4) return false;
    *out = {px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, px[3] / 255.0f};
    return true;
}

// Puts a slash after each part: {"Shop", "Items"} and "Buy" give "Shop/Items/Buy". With no parts
// the result is just the last name.
std::string Join(const std::vector<std::string>& parts, const std::string& last) {
    std::string out;
    for (const auto& p : parts) {
        out += p;
        out += '/';
    }
    return out + last;
}

// Steps back over UTF-8 continuation bytes (binary 10xxxxxx) to the lead byte and erases from
// there, so one Backspace takes a whole character and never leaves half of one behind.
void DropLastCodePoint(std::string& s) {
    if (s.empty()) return;
    std::size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        --i;
    s.erase(i);
}

}  // namespace

// Makes a texture filled with one colour. A width or height below 1 is raised to 1, so there is at
// least one pixel for BackgroundColor to read.
std::shared_ptr<Texture2D> CreateTexture(int width, int height, Color color) {
    auto t = std::make_shared<Texture2D>();
    t->name = "GUI texture";
    t->width = std::max(1, width);
    t->height = std::max(1, height);
    // Clamps first, then rounds to nearest by adding a half before the cast: 0.5 becomes 127.5 +
    // 0.5 = 128.
    auto byte = [](float v) { return static_cast<std::uint8_t>(Clamp01(v) * 255.0f + 0.5f); };
    std::vector<std::uint8_t> px(static_cast<std::size_t>(t->width) *
                                 static_cast<std::size_t>(t->height) * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = byte(color.r);
        px[i + 1] = byte(color.g);
        px[i + 2] = byte(color.b);
        px[i + 3] = byte(color.a);
    }
    t->SetPixels(std::move(px));
    return t;
}

// ---- styles ----

Vector2 GuiStyle::CalcSize(const GuiContent& content) const {
    // The widest line sets the width and the number of lines sets the height. Empty text still
    // counts as one line, so an empty control keeps the height of a line.
    float w = 0;
    int lines = 0;
    std::string_view text = content.text;
    std::size_t start = 0;
    while (true) {
        // On the last line end is npos, and end - start is then a huge count that substr cuts to
        // the rest of the text.
        std::size_t end = text.find('\n', start);
        w = std::max(w, LineWidth(text.substr(start, end - start), fontSize));
        ++lines;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    Vector2 size{w + static_cast<float>(padding.left + padding.right),
                 LineHeight(fontSize) * static_cast<float>(lines) +
                     static_cast<float>(padding.top + padding.bottom)};
    // A fixed size replaces the measured one whole, padding included.
    if (fixedWidth > 0) size.x = fixedWidth;
    if (fixedHeight > 0) size.y = fixedHeight;
    return size;
}

// The height the text needs at a given width. Only a style that wraps depends on the width; the
// others fall back to CalcSize.
float GuiStyle::CalcHeight(const GuiContent& content, float width) const {
    if (fixedHeight > 0) return fixedHeight;
    if (!wordWrap) return CalcSize(content).y;
    // Kept at 1 or more, since it divides the line width below and padding may use up the whole
    // width.
    const float inner = std::max(1.0f, width - static_cast<float>(padding.left + padding.right));
    int lines = 0;
    std::string_view text = content.text;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find('\n', start);
        const float w = LineWidth(text.substr(start, end - start), fontSize);
        lines += std::max(1, static_cast<int>(std::ceil(w / inner)));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return LineHeight(fontSize) * static_cast<float>(lines) +
           static_cast<float>(padding.top + padding.bottom);
}

// Builds the default look. The on state starts as a copy of the normal one, so a style needs a
// further line, as the toggle has, only where the two differ.
GuiSkin::GuiSkin() {
    auto make = [](const char* name, Color bg, Color text, TextAnchor align, RectOffset padding,
                   RectOffset margin) {
        GuiStyle s;
        s.name = name;
        // A clear colour makes no texture at all. Record then leaves hasBackground false, and for
        // a label that means presses pass through it to the game.
        if (bg.a > 0) s.normal.background = CreateTexture(1, 1, bg);
        s.normal.textColor = text;
        s.onNormal = s.normal;
        s.alignment = align;
        s.padding = padding;
        s.margin = margin;
        return s;
    };
    const Color light{0.9f, 0.9f, 0.9f, 1};
    box = make("box", {0.1f, 0.1f, 0.1f, 0.8f}, light, TextAnchor::UpperCenter, {4, 4, 4, 4},
               {4, 4, 4, 4});
    button = make("button", {0.3f, 0.3f, 0.32f, 1}, light, TextAnchor::MiddleCenter, {6, 6, 3, 3},
                  {4, 4, 4, 4});
    toggle =
        make("toggle", Color::Clear(), light, TextAnchor::MiddleLeft, {20, 2, 2, 2}, {4, 4, 4, 4});
    toggle.onNormal.textColor = Color::White();
    label = make("label", Color::Clear(), light, TextAnchor::UpperLeft, {2, 2, 3, 3}, {4, 4, 4, 4});
    textField = make("textfield", {0.05f, 0.05f, 0.05f, 1}, light, TextAnchor::MiddleLeft,
                     {3, 3, 3, 3}, {4, 4, 4, 4});
    window = make("window", {0.2f, 0.2f, 0.22f, 0.92f}, light, TextAnchor::UpperCenter,
                  {8, 8, 24, 8}, {0, 0, 0, 0});
    scrollView = make("scrollview", Color::Clear(), light, TextAnchor::UpperLeft, {0, 0, 0, 0},
                      {0, 0, 0, 0});
    horizontalScrollbar = make("horizontalscrollbar", {0.15f, 0.15f, 0.15f, 1}, light,
                               TextAnchor::UpperLeft, {0, 0, 0, 0}, {0, 0, 0, 0});
    horizontalScrollbar.fixedHeight = 15;
    horizontalScrollbarThumb = make("horizontalscrollbarthumb", {0.5f, 0.5f, 0.5f, 1}, light,
                                    TextAnchor::UpperLeft, {0, 0, 0, 0}, {0, 0, 0, 0});
    horizontalScrollbarThumb.fixedHeight = 15;
    verticalScrollbar = make("verticalscrollbar", {0.15f, 0.15f, 0.15f, 1}, light,
                             TextAnchor::UpperLeft, {0, 0, 0, 0}, {0, 0, 0, 0});
    verticalScrollbar.fixedWidth = 15;
    verticalScrollbarThumb = make("verticalscrollbarthumb", {0.5f, 0.5f, 0.5f, 1}, light,
                                  TextAnchor::UpperLeft, {0, 0, 0, 0}, {0, 0, 0, 0});
    verticalScrollbarThumb.fixedWidth = 15;
}

const char* GuiControlKindName(GuiControlKind kind) {
    switch (kind) {
        case GuiControlKind::Window:
            return "Window";
        case GuiControlKind::Box:
            return "Box";
        case GuiControlKind::Label:
            return "Label";
        case GuiControlKind::Button:
            return "Button";
        case GuiControlKind::Toggle:
            return "Toggle";
        case GuiControlKind::TextField:
            return "TextField";
        case GuiControlKind::ScrollView:
            return "ScrollView";
        case GuiControlKind::Scrollbar:
            return "Scrollbar";
        case GuiControlKind::ScrollThumb:
            return "ScrollThumb";
    }
    return "?";
}

bool GuiRecord::visible() const {
    const Rect v = Intersect(rect, clip);
    return v.width > 0 && v.height > 0;
}

// The middle of the part that shows, not of the whole control: a button half scrolled out of its
// view is still pressed where it can be hit.
Vector2 GuiRecord::pressPoint() const {
    return Intersect(rect, clip).center();
}

namespace {

// The kinds Find returns when asked for interactive controls only. Scroll thumbs take presses too
// but are not among them.
bool Interactive(GuiControlKind k) {
    return k == GuiControlKind::Button || k == GuiControlKind::Toggle ||
           k == GuiControlKind::TextField;
}

// Whether a press there lands on the GUI: anything drawn but a plain label.
bool TakesPress(const GuiRecord& r) {
    return r.kind != GuiControlKind::Label || r.hasBackground;
}

// ---- automatic layout ----

struct Entry {
    enum class Kind { Control, Vertical, Horizontal, ScrollView, Space, Flexible };
    Kind kind = Kind::Control;
    Vector2 natural;  // content size, margins excluded
    bool fixedW = false, fixedH = false;
    // By default an entry fills its container's width and keeps its own height.
    bool expandW = true, expandH = false;
    // Lower bounds on the natural size, applied in both Measure and PlaceChildren, so the two must
    // treat them alike.
    float minW = 0, minH = 0;
    RectOffset margin;
    Rect rect;  // placed, in the coordinates of the container it is drawn in
    std::vector<std::unique_ptr<Entry>> children;
    // A scroll view's content (a vertical group in the view's own coordinates).
    std::unique_ptr<Entry> content;
    bool vbar = false, hbar = false;
    // A root outside windows: the screen in GUI points, under the matrix its first entry met.
    bool screenRoot = false;
    // Screen pixels per GUI point. Run divides the screen size by it: a 640 pixel wide screen at
    // scale 2 is laid out as 320 points.
    Vector2 screenScale{1, 1};
};

// Options apply in the order given, so a later one overrides an earlier one that sets the same
// field. A fixed width or height also turns off stretching on that axis.
void ApplyOptions(Entry& e, const GuiLayout::Options& options) {
    using K = GuiLayoutOption::Kind;
    for (const auto& o : options) {
        switch (o.kind) {
            case K::Width:
                e.natural.x = o.value;
                e.fixedW = true;
                e.expandW = false;
                break;
            case K::Height:
                e.natural.y = o.value;
                e.fixedH = true;
                e.expandH = false;
                break;
            case K::MinWidth:
                e.minW = o.value;
                break;
            case K::MinHeight:
                e.minH = o.value;
                break;
            case K::ExpandWidth:
                e.expandW = o.value != 0;
                break;
            case K::ExpandHeight:
                e.expandH = o.value != 0;
                break;
        }
    }
}

bool IsGroup(const Entry& e) {
    return e.kind == Entry::Kind::Vertical || e.kind == Entry::Kind::Horizontal;
}

// Sizes groups from their children, innermost first.
void Measure(Entry& e, float vbarWidth) {
    if (e.kind == Entry::Kind::ScrollView) {
        // The content is measured for its own sake and does not size the view: the view keeps the
        // natural size it was given and gets its room by expanding.
        if (e.content) Measure(*e.content, vbarWidth);
        return;
    }
    if (!IsGroup(e)) return;
    const bool horizontal = e.kind == Entry::Kind::Horizontal;
    float along = 0, across = 0;
    int prevMargin = 0;
    bool first = true;
    for (auto& c : e.children) {
        Measure(*c, vbarWidth);
        const float w = std::max(c->natural.x, c->minW);
        const float h = std::max(c->natural.y, c->minH);
        if (horizontal) {
            // Neighbouring margins overlap instead of adding up: the gap is the larger of the two.
            // Two entries 20 and 30 high with margins of 4 need 4 + 20 + 4 + 30 + 4 = 62, not 66.
            along += w + static_cast<float>(first ? c->margin.left
                                                  : std::max(prevMargin, c->margin.left));
            prevMargin = c->margin.right;
            across = std::max(across, h + static_cast<float>(c->margin.top + c->margin.bottom));
        } else {
            along +=
                h + static_cast<float>(first ? c->margin.top : std::max(prevMargin, c->margin.top));
            prevMargin = c->margin.bottom;
            across = std::max(across, w + static_cast<float>(c->margin.left + c->margin.right));
        }
        first = false;
    }
    along += static_cast<float>(prevMargin);
    // A size set by an option, or by the window for its root, wins over what the children need.
    if (!e.fixedW) e.natural.x = horizontal ? along : across;
    if (!e.fixedH) e.natural.y = horizontal ? across : along;
}

void Place(Entry& e, Rect r, float vbarWidth, float hbarHeight);

// Places the children along the group's axis in two steps: it adds up what they need, then walks
// them again and hands each expanding one an equal share of what is left. The gaps must follow the
// same margin rule as Measure, or a group would not fit the size measured for it.
void PlaceChildren(Entry& e, float vbarWidth, float hbarHeight) {
    const bool horizontal = e.kind == Entry::Kind::Horizontal;
    const Rect r = e.rect;
    // Sizes along the group's axis, then the free space shared by the expanding entries.
    float used = 0;
    int expanding = 0;
    int prevMargin = 0;
    bool first = true;
    std::vector<float> gaps;
    for (auto& c : e.children) {
        const int lead = horizontal ? c->margin.left : c->margin.top;
        const float gap = static_cast<float>(first ? lead : std::max(prevMargin, lead));
        gaps.push_back(gap);
        used +=
            gap + (horizontal ? std::max(c->natural.x, c->minW) : std::max(c->natural.y, c->minH));
        prevMargin = horizontal ? c->margin.right : c->margin.bottom;
        if (horizontal ? c->expandW : c->expandH) ++expanding;
        first = false;
    }
    used += static_cast<float>(prevMargin);
    // With 300 of room, 100 used and two expanding children, each gets 100 more. When the children
    // need more than there is, the free space is 0 and they run past the end; they are not shrunk
    // along this axis.
    const float free = std::max(0.0f, (horizontal ? r.width : r.height) - used);
    const float share = expanding > 0 ? free / static_cast<float>(expanding) : 0;
    float at = horizontal ? r.x : r.y;
    for (std::size_t i = 0; i < e.children.size(); ++i) {
        Entry& c = *e.children[i];
        at += gaps[i];
        Rect cr;
        if (horizontal) {
            float w = std::max(c.natural.x, c.minW) + (c.expandW ? share : 0);
            const float room = r.height - static_cast<float>(c.margin.top + c.margin.bottom);
            // Across the axis an entry either fills the room or keeps its size cut to the room. A
            // fixed height overrides both on the next line and may stick out.
            float h = c.expandH ? room : std::min(std::max(c.natural.y, c.minH), room);
            if (c.fixedH) h = c.natural.y;
            cr = {at, r.y + static_cast<float>(c.margin.top), w, std::max(0.0f, h)};
            at += w;
        } else {
            float h = std::max(c.natural.y, c.minH) + (c.expandH ? share : 0);
            const float room = r.width - static_cast<float>(c.margin.left + c.margin.right);
            float w = c.expandW ? room : std::min(std::max(c.natural.x, c.minW), room);
            if (c.fixedW) w = c.natural.x;
            cr = {r.x + static_cast<float>(c.margin.left), at, std::max(0.0f, w), h};
            at += h;
        }
        Place(c, cr, vbarWidth, hbarHeight);
    }
}

// Sets an entry's rectangle and works down through its children. Sizes must have been measured
// first. Nested groups stay in the coordinates of the same container; a scroll view's content
// starts afresh at 0, 0.
void Place(Entry& e, Rect r, float vbarWidth, float hbarHeight) {
    e.rect = r;
    if (IsGroup(e)) {
        PlaceChildren(e, vbarWidth, hbarHeight);
    } else if (e.kind == Entry::Kind::ScrollView && e.content) {
        Entry& content = *e.content;
        // Decided before the content's width, because the vertical bar takes room from it. A view
        // of 200 by 100 with content 300 high and a bar of 15 lays its content out at 185 by 300.
        e.vbar = content.natural.y > r.height;
        const float width = r.width - (e.vbar ? vbarWidth : 0);
        e.hbar = content.natural.x > width + 0.5f && content.fixedW;
        // The content is never shorter than the view, so flexible space inside a short list still
        // has room to push against.
        const float height = std::max(content.natural.y, r.height - (e.hbar ? hbarHeight : 0));
        Place(content, {0, 0, content.fixedW ? content.natural.x : width, height}, vbarWidth,
              hbarHeight);
    }
}

}  // namespace

// ---- the GUI's state ----

struct GuiSystem::State {
    GuiSkin skin;
    GuiFrame last;
    std::vector<GuiRecord> rootRecords;
    // Keyed by window id and kept apart from the root records until the end of Run, so that
    // stacking order and drawing order can differ.
    std::map<int, std::vector<GuiRecord>> windowRecords;
    std::vector<int> windowOrder;  // back to front

    struct Listed {
        Ref<Component> ref;
        bool live = true;  // false once counted in dead
    };
    std::vector<Listed> listed;
    // Marks the slot as a gap instead of erasing it: erasing would shift the later entries and
    // make their guiSlot_ wrong, and Run may be walking the list at that moment. The component, if
    // it still exists, forgets its slot.
    void Drop(std::size_t i) {
        if (!listed[i].live) return;
        if (Component* c = listed[i].ref.get()) c->guiSlot_ = static_cast<std::size_t>(-1);
        listed[i].live = false;
        listed[i].ref.reset();
        ++dead;
    }
    std::size_t dead = 0;

    // Per call of a component's OnGUI.
    GuiEventType pass = GuiEventType::Layout;
    Matrix matrix;
    Color contentColor = Color::White();
    Color backgroundColor = Color::White();
    bool enabled = true;
    struct Frame {       // a coordinate frame: a window's or a scroll view's content
        Vector2 offset;  // added to local points to reach GUI points
        Rect clip;       // screen pixels
    };
    std::vector<Frame> frames;
    std::vector<std::string> path;
    std::vector<std::size_t> pathMarks;  // path sizes at each BeginScrollView / PushPath
    int window = -1;
    std::string windowTitle;
    // Cleared at the start of each pass, so the same control gets the same number as long as the
    // drawing order holds.
    std::map<std::string, int> seen;  // path keys drawn so far this pass

    // Layout: the roots of this frame (one per OnGUI call, one per layout window), built in
    // the layout pass and read back in the same order in the drawing pass.
    std::vector<std::unique_ptr<Entry>> roots;
    // Index of the next root to hand out. Both passes start it at 0, and the drawing pass finds
    // its tree by this count alone.
    std::size_t rootCursor = 0;
    struct Cursor {
        Entry* group;
        std::size_t next;
    };
    std::vector<Cursor> cursors;
    // Set when the drawing pass asks for something the layout pass did not prepare; Run turns it
    // into one warning per frame.
    bool layoutMismatch = false;

    // Pointer.
    int pointerId = -2;  // the pointer the GUI holds; -2 none
    std::vector<int> claimed;
    Vector2 pointer;  // GUI screen pixels, origin top-left
    Vector2 pressAt;
    Vector2 delta;
    bool down = false, up = false, held = false;
    int pressLayer = -1;    // the window pressed, -1 outside windows
    std::string hot;        // the control the press began on
    std::string hotScroll;  // the scroll view the press began in
    std::string focus;      // the text field with the keyboard
    std::string scrolling;  // the scroll view being dragged
    int dragWindow = -2;    // the window being dragged
    Vector2 pendingWheel;
    std::string wheelTarget;
    Vector2 wheelAmount;
    // Typed text and editing keys in the order they came.
    struct Edit {
        bool isKey = false;
        GuiKey key = GuiKey::Backspace;
        std::string text;
    };
    std::vector<Edit> edits;
    // Resolved at the end of the drawing pass of the press frame.
    std::string downControl, downScroll;
    // These candidates are overwritten as drawing goes on, so the last one hit stands at the end
    // of the pass, when Run moves them into the lasting fields.
    int downDragWindow = -2;
    bool downOnField = false;
    std::vector<std::pair<std::string, float>> wheelCandidates;

    // Puts the drawing state back to its defaults before each OnGUI, so a matrix, tint or disabled
    // flag that one component leaves behind does not reach the next. It also pushes the screen's
    // own frame, without which frames.back() would have nothing to return.
    void ResetCall() {
        matrix = Matrix{};
        contentColor = Color::White();
        backgroundColor = Color::White();
        enabled = true;
        frames.clear();
        const ScreenState& s = Engine::Get().screen();
        frames.push_back(
            {{0, 0}, {0, 0, static_cast<float>(s.width), static_cast<float>(s.height)}});
        path.clear();
        pathMarks.clear();
        window = -1;
        windowTitle.clear();
        cursors.clear();
    }

    // GUI points to screen pixels.
    Rect ToScreen(Rect local) const {
        // The frame offset is added in GUI points, before the matrix. With an offset of 10, 20 and
        // a scale of 2, the local rectangle 5, 5, 30, 10 becomes 30, 50, 60, 20 on the screen.
        // Taking the minimum and the absolute size keeps the result positive under a mirrored
        // scale.
        const Vector2 off = frames.back().offset;
        const Vector3 a = matrix.MultiplyPoint({local.x + off.x, local.y + off.y, 0});
        const Vector3 b = matrix.MultiplyPoint(
            {local.x + off.x + local.width, local.y + off.y + local.height, 0});
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    }
    // Screen pixels per GUI point on each axis. Callers divide by it to turn pointer movement into
    // points, so a scale near 0 is answered as 1.
    Vector2 Scale() const {
        const Vector3 v = matrix.MultiplyVector({1, 1, 0});
        return {std::fabs(v.x) > 1e-6f ? std::fabs(v.x) : 1,
                std::fabs(v.y) > 1e-6f ? std::fabs(v.y) : 1};
    }
    Rect Clip() const { return frames.back().clip; }
    // True only while the GUI holds a pointer, and only for controls of the window that was
    // pressed, so a control under another window does not react. The clip test leaves out parts
    // scrolled out of view.
    bool Hit(Rect screen) const {
        return pointerId != -2 && window == pressLayer && screen.Contains(pointer) &&
               Clip().Contains(pointer);
    }
    // Tells equal paths apart by drawing order: the first "Shop/Buy" keeps its name, the second
    // becomes "Shop/Buy#1". Each call counts one up, so it must be called exactly once per control
    // in a drawing pass.
    std::string Key(const std::string& p) {
        const int n = seen[p]++;
        return n == 0 ? p : p + "#" + std::to_string(n);
    }
    // Window ids must be 0 or more, since a negative value here means outside any window.
    std::vector<GuiRecord>& Records() { return window >= 0 ? windowRecords[window] : rootRecords; }

    // Writes one control's record with everything resolved to screen pixels and final colours, so
    // a reader needs no GUI state. The returned reference holds only until the next record goes
    // into the same list, as that may move the storage.
    GuiRecord& Record(GuiControlKind kind, Rect local, const GuiContent& content,
                      const GuiStyle& style, bool on, const std::string& pathName) {
        GuiRecord r;
        r.kind = kind;
        r.text = content.text;
        r.tooltip = content.tooltip;
        r.path = pathName;
        r.windowId = window;
        r.rect = ToScreen(local);
        r.clip = Clip();
        r.content = ToScreen(Inset(local, style.padding));
        const GuiStyleState& st = on ? style.onNormal : style.normal;
        r.textColor = Multiply(st.textColor, contentColor);
        Color bg;
        if (BackgroundColor(st.background, &bg)) {
            r.hasBackground = true;
            r.background = Multiply(bg, backgroundColor);
        }
        // A disabled control is drawn at half its alpha.
        if (!enabled) {
            r.textColor.a *= 0.5f;
            r.background.a *= 0.5f;
        }
        // Text follows the vertical scale: size 12 under a scale of 2 is recorded as 24, and the
        // result is never below 1.
        r.fontSize = std::max(
            1, static_cast<int>(std::lround(static_cast<float>(style.fontSize) * Scale().y)));
        r.fontStyle = style.fontStyle;
        r.alignment = style.alignment;
        r.wordWrap = style.wordWrap;
        r.enabled = enabled;
        r.on = on;
        auto& list = Records();
        list.push_back(std::move(r));
        return list.back();
    }

    // An interactive control of the drawing pass: takes part in this frame's press.
    // Answers whether it was released on, having been pressed on.
    bool Control(const std::string& key, Rect screen) {
        // Layout passes and disabled controls take no part. A press only leaves a candidate here;
        // Run makes it hot after the pass, so the answer can be true at the earliest in a later
        // frame, when the pointer is released over the same key.
        if (pass != GuiEventType::Repaint || !enabled) return false;
        const bool hit = Hit(screen);
        if (down && hit) {
            downControl = key;
            // Remembers the innermost open scroll view, so that BeginFrame can turn the press into
            // scrolling once the pointer moves far enough.
            downScroll = scrollStack.empty() ? std::string() : scrollStack.back();
            downOnField = false;
        }
        return up && hit && hot == key;
    }
    std::vector<std::string> scrollStack;  // keys of the scroll views open
};

GuiSystem::GuiSystem() : state_(std::make_unique<State>()) {}
GuiSystem::~GuiSystem() = default;

GuiSkin& GuiSystem::skin() {
    return state_->skin;
}

const GuiFrame& GuiSystem::lastFrame() const {
    return state_->last;
}

// Walks the records from the top-most down, so the first result is the one a press would meet
// first. A name matches the whole path, the caption, or the end of the path after a slash: "Buy"
// finds "Shop/Buy" but not "Shop/Rebuy". The pointers lead into the last frame and do not outlast
// the next Run.
std::vector<const GuiRecord*> GuiSystem::Find(std::string_view name, bool interactiveOnly) const {
    std::vector<const GuiRecord*> out;
    const auto& records = state_->last.records;
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        const GuiRecord& r = *it;
        if (interactiveOnly && (!Interactive(r.kind) || !r.visible() || !r.enabled)) continue;
        const bool match = r.path == name || r.text == name ||
                           (r.path.size() > name.size() && r.path.ends_with(name) &&
                            r.path[r.path.size() - name.size() - 1] == '/');
        if (match) out.push_back(&r);
    }
    return out;
}

bool GuiSystem::Shows(std::string_view caption) const {
    for (const GuiRecord& r : state_->last.records)
        if (r.visible() && (r.text == caption || r.tooltip == caption)) return true;
    return false;
}

// Queued until the next Run, where the focused text field takes it. Run empties the queue at its
// end, so text typed with no field focused is lost.
void GuiSystem::TypeText(std::string utf8) {
    state_->edits.push_back({false, GuiKey::Backspace, std::move(utf8)});
}

void GuiSystem::PressKey(GuiKey key) {
    state_->edits.push_back({true, key, {}});
}

// Steps add up until the next Run, which gives their sum to one scroll view.
void GuiSystem::Scroll(Vector2 steps) {
    state_->pendingWheel = state_->pendingWheel + steps;
}

bool GuiSystem::wantsKeyboard() const {
    return !state_->focus.empty();
}

// Covers every pointer that landed on the GUI, including further fingers that press no control.
bool GuiSystem::holdsPointer(int pointerId) const {
    const auto& c = state_->claimed;
    return std::find(c.begin(), c.end(), pointerId) != c.end();
}

// Takes a point with the origin at the bottom left and flips it, as records count from the top. On
// a screen 1136 high, y = 1000 becomes 136. It reads the last finished frame, because the current
// one is not drawn yet when input is handled.
bool GuiSystem::IsOverGui(Vector2 p) const {
    const float h = static_cast<float>(Engine::Get().screen().height);
    const Vector2 at{p.x, h - p.y};
    for (const GuiRecord& r : state_->last.records)
        if (TakesPress(r) && r.rect.Contains(at) && r.clip.Contains(at)) return true;
    return false;
}

// Turns the input snapshots into the press, drag or release that this frame's drawing pass will
// see. It must run before Run, which uses down, up and delta and then lets a released pointer go.
void GuiSystem::BeginFrame() {
    State& s = *state_;
    const Input& in = Engine::Get().input();
    const InputSnapshot& now = in.current();
    const InputSnapshot& before = in.previous();
    const float h = static_cast<float>(Engine::Get().screen().height);
    auto topLeft = [h](Vector2 p) { return Vector2{p.x, h - p.y}; };

    // A pointer the GUI took stays its own through the frame it is released in, so the game
    // sees neither its press nor its release.
    auto heldIn = [](const InputSnapshot& snap, int id) {
        if (id == -1) return snap.mouseHeld;
        for (const auto& f : snap.fingers)
            if (f.id == id) return true;
        return false;
    };
    // Judged by the previous snapshot, not the current one: a pointer just released was still held
    // there, so it stays claimed for this one frame more and is dropped in the next.
    std::vector<int> stillHeld;
    for (int id : s.claimed)
        if (heldIn(before, id)) stillHeld.push_back(id);
    s.claimed.swap(stillHeld);

    s.down = s.up = false;
    s.delta = {};
    // The primary pointer: the mouse, else the first touch.
    int id = -2;
    Vector2 at;
    bool pressed = false, released = false, held = false;
    // The mouse also counts in the frame after it was held, otherwise its release would never be
    // seen.
    if (now.mouseHeld || before.mouseHeld) {
        id = -1;
        at = topLeft(now.mousePosition);
        pressed = now.mouseHeld && !before.mouseHeld;
        released = !now.mouseHeld;
        held = now.mouseHeld;
    } else if (!in.touches().empty()) {
        const Touch& t = in.touches().front();
        id = t.fingerId;
        at = topLeft(t.position);
        pressed = t.phase == TouchPhase::Began;
        released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        held = !released;
    }
    if (s.pointerId != -2 && s.pointerId == id) {
        // Movement since the last frame, in screen pixels. Scroll views, thumbs and dragged
        // windows all move by it.
        s.delta = at - s.pointer;
        s.pointer = at;
        s.held = held;
        s.up = released;
    } else if (s.pointerId != -2) {
        // The pointer the GUI held went without a release it could see.
        s.up = true;
        s.held = false;
    }
    // Only one pointer works the controls at a time; while one is held, a further press can do no
    // more than be claimed below.
    if (pressed && s.pointerId == -2) {
        const Vector2 bottomLeft{at.x, h - at.y};
        if (IsOverGui(bottomLeft)) {
            s.pointerId = id;
            s.pointer = s.pressAt = at;
            s.down = true;
            s.held = true;
            s.claimed.push_back(id);
            // The top-most window under the press takes it and comes to the front.
            s.pressLayer = -1;
            // The window is looked up in the last frame's records from the top down. Hit later
            // compares each control's window with this layer.
            for (auto it = s.last.records.rbegin(); it != s.last.records.rend(); ++it) {
                if (it->kind == GuiControlKind::Window && it->rect.Contains(at)) {
                    s.pressLayer = it->windowId;
                    break;
                }
            }
            if (s.pressLayer >= 0) {
                auto& order = s.windowOrder;
                // Removed before it is added again, so each id stands in the order once. The end
                // of the list is the front, and Run stacks this same frame by it.
                order.erase(std::remove(order.begin(), order.end(), s.pressLayer), order.end());
                order.push_back(s.pressLayer);
            }
        } else {
            s.focus.clear();  // a press elsewhere takes the keyboard from the field
        }
    }
    // Other fingers that land on the GUI are kept from the game too.
    for (const Touch& t : in.touches()) {
        if (t.phase != TouchPhase::Began || t.fingerId == s.pointerId) continue;
        if (IsOverGui(t.position)) s.claimed.push_back(t.fingerId);
    }
    // A press inside a scroll view that travels far enough scrolls it instead.
    if (s.held && !s.down && !s.hot.empty() && !s.hotScroll.empty() &&
        (s.pointer - s.pressAt).magnitude() > kDragThreshold) {
        // Clearing the hot control is what keeps the later release from counting as a click. The
        // distance must exceed the threshold: a move of 6 across and 8 down is exactly 10 and
        // still a press.
        s.scrolling = s.hotScroll;
        s.hot.clear();
    }
}

// Adds a component to the end of the drawing order. One already known to have no GUI step is
// refused, so it costs nothing in later frames.
void GuiSystem::Enlist(Component* component) {
    if (!component || (component->unusedSteps_ & Component::kGuiStep)) return;
    State& s = *state_;
    // Enabled again: it moves to the end of the order.
    Unlist(component);
    component->guiSlot_ = s.listed.size();
    s.listed.push_back({component, true});
}

// The slot is checked against the component itself, because an index alone could be out of range
// or belong to another entry.
void GuiSystem::Unlist(Component* component) {
    State& s = *state_;
    if (component && component->guiSlot_ < s.listed.size() &&
        s.listed[component->guiSlot_].ref.get() == component)
        s.Drop(component->guiSlot_);
}

// Draws the GUI for this frame: sweeps the list, runs both passes, settles the press and the
// wheel, and stacks the records into the new last frame.
void GuiSystem::Run() {
    State& s = *state_;
    // Gaps (components gone, disabled for good or without a GUI step) are swept out once
    // they are half the list, so a list of none is soon empty.
    if (s.dead * 2 >= s.listed.size() && s.dead > 0) {
        std::vector<State::Listed> kept;
        for (auto& entry : s.listed) {
            Component* c = entry.live ? entry.ref.get() : nullptr;
            if (!c) continue;
            // The order is kept and the slots are renumbered to match. With ten entries, five gaps
            // start a sweep and four do not.
            c->guiSlot_ = kept.size();
            kept.push_back(entry);
        }
        s.listed.swap(kept);
        s.dead = 0;
    }
    if (s.listed.empty()) {  // nothing draws a GUI: the common case, kept cheap
        // Old records must go, or IsOverGui would still hold presses back from the game for a GUI
        // that is no longer there.
        if (!s.last.records.empty()) s.last.records.clear();
        s.last.frameCount = Time::frameCount();
        s.edits.clear();
        s.pendingWheel = {};
        // A pointer still held stays with the GUI until BeginFrame sees it end.
        if (s.up || !s.held) s.pointerId = -2;
        s.hot.clear();
        s.focus.clear();
        return;
    }
    s.rootRecords.clear();
    s.windowRecords.clear();
    s.downControl.clear();
    s.downScroll.clear();
    s.downDragWindow = -2;
    s.downOnField = false;
    s.wheelCandidates.clear();
    s.layoutMismatch = false;

    // Fixed before the passes: a component listed while they run is first drawn in the next frame,
    // since it would have no layout in this one.
    const std::size_t n = s.listed.size();
    for (GuiEventType pass : {GuiEventType::Layout, GuiEventType::Repaint}) {
        s.pass = pass;
        s.rootCursor = 0;
        s.seen.clear();
        if (pass == GuiEventType::Layout) s.roots.clear();
        for (std::size_t i = 0; i < n && i < s.listed.size(); ++i) {
            Component* c = s.listed[i].ref.get();
            if (!c) {
                s.Drop(i);  // destroyed since it was listed
                continue;
            }
            if (c->unusedSteps_ & Component::kGuiStep) {
                s.Drop(i);
                continue;
            }
            if (!c->started() || !c->isActiveAndEnabled()) continue;
            s.ResetCall();
            // Remembered so that the roots this call adds, its own and those of its windows, can
            // be taken back if it proves to have no GUI step.
            const std::size_t rootsBefore = s.rootCursor;
            // Each call lays its controls out from the screen's top-left.
            if (pass == GuiEventType::Layout) {
                auto root = std::make_unique<Entry>();
                root->kind = Entry::Kind::Vertical;
                root->screenRoot = true;
                s.roots.push_back(std::move(root));
            }
            // In the layout pass this is the root just added, in the drawing pass the one built at
            // the same position.
            Entry* root = s.rootCursor < s.roots.size() ? s.roots[s.rootCursor].get() : nullptr;
            ++s.rootCursor;
            if (root) s.cursors.push_back({root, 0});
            try {
                // One component's exception is logged and the others are still drawn. It runs once
                // per pass, so a component that throws in both is logged twice in a frame.
                c->OnGUI();
            } catch (const std::exception& e) {
                LogException(e.what(), "OnGUI of " + c->name());
            } catch (...) {
                LogException("unknown exception", "OnGUI of " + c->name());
            }
            // ResetCall does not touch this stack, so a view left open by a missing end or an
            // exception is closed here.
            s.scrollStack.clear();
            if (c->unusedSteps_ & Component::kGuiStep) {
                // It has no GUI step after all: its root goes, so both passes stay in step.
                if (pass == GuiEventType::Layout) s.roots.resize(rootsBefore);
                s.rootCursor = rootsBefore;
                s.Drop(i);
            }
        }
        if (pass == GuiEventType::Layout) {
            const ScreenState& screen = Engine::Get().screen();
            const float vbar =
                s.skin.verticalScrollbar.fixedWidth > 0 ? s.skin.verticalScrollbar.fixedWidth : 15;
            const float hbar = s.skin.horizontalScrollbar.fixedHeight > 0
                                   ? s.skin.horizontalScrollbar.fixedHeight
                                   : 15;
            // All roots are placed between the passes, as the drawing pass only reads the
            // rectangles. A screen root gets the whole screen in points; a window's root keeps the
            // inner rectangle set by its window.
            for (auto& root : s.roots) {
                Measure(*root, vbar);
                // Roots of layout windows were given their rect when made.
                if (root->fixedW && root->fixedH)
                    Place(*root, root->rect, vbar, hbar);
                else
                    Place(*root,
                          {0, 0, static_cast<float>(screen.width) / root->screenScale.x,
                           static_cast<float>(screen.height) / root->screenScale.y},
                          vbar, hbar);
            }
        }
    }
    if (s.layoutMismatch)
        LogWarning("GUI: the controls drawn differ from those laid out in this frame");

    // The press of this frame: the last control hit lies over the others.
    if (s.down) {
        // The press becomes hot only now, when everything has been drawn and the last control hit
        // is known. Text typed from the next frame on goes to the field focused here.
        s.hot = s.downControl;
        s.hotScroll = s.downScroll;
        if (s.downOnField)
            s.focus = s.hot;
        else
            s.focus.clear();
        // A press on no control scrolls the view under it at once, without the drag threshold, or
        // else drags the window if it fell on a drag area. A scroll view comes before the window.
        if (s.hot.empty()) {
            if (!s.downScroll.empty())
                s.scrolling = s.downScroll;
            else if (s.downDragWindow != -2)
                s.dragWindow = s.downDragWindow;
        }
    }
    // This must wait until after the drawing pass: a control compares its key with the hot one
    // during the pass to answer its click.
    if (s.up || !s.held) {
        s.hot.clear();
        s.hotScroll.clear();
        s.scrolling.clear();
        s.dragWindow = -2;
        if (s.up) s.pointerId = -2;
        s.up = false;
    }
    s.wheelTarget.clear();
    if (!s.wheelCandidates.empty() && (s.pendingWheel.x != 0 || s.pendingWheel.y != 0)) {
        // An inner view is opened after the outer one, so the last candidate is the innermost. The
        // amount is used in the next frame's drawing pass and the target is cleared after it, so
        // it counts once. Two steps move the content by 40 points.
        s.wheelTarget = s.wheelCandidates.back().first;
        s.wheelAmount = s.pendingWheel * kWheelStep;
    }
    s.pendingWheel = {};
    s.edits.clear();

    // Windows over everything else, the last pressed on top.
    GuiFrame frame;
    frame.frameCount = Time::frameCount();
    // The order of the records is the stacking order, back to front. Find, IsOverGui and the
    // search for the pressed window all rely on it.
    frame.records = std::move(s.rootRecords);
    for (auto it = s.windowOrder.begin(); it != s.windowOrder.end();) {
        auto found = s.windowRecords.find(*it);
        if (found == s.windowRecords.end()) {
            // A window that closes loses its place, so when it is opened again it starts at the
            // front.
            it = s.windowOrder.erase(it);  // not drawn this frame
            continue;
        }
        for (auto& r : found->second)
            frame.records.push_back(std::move(r));
        s.windowRecords.erase(found);
        ++it;
    }
    s.last = std::move(frame);
    s.rootRecords.clear();
}

// ---- Gui ----

namespace {

// The state shared by all controls. It needs a current engine, and drawing calls need a running
// OnGUI, as the frames are set up only then.
GuiSystem::State& S() {
    return Engine::Get().gui().state();
}

std::string PathOf(const std::string& caption) {
    return Join(S().path, caption);
}

}  // namespace

GuiSystem& Gui::system() {
    return Engine::Get().gui();
}

GuiSkin& Gui::skin() {
    return system().skin();
}

GuiEventType Gui::eventType() {
    return S().pass;
}

Matrix Gui::matrix() {
    return S().matrix;
}

void Gui::set_matrix(const Matrix& m) {
    S().matrix = m;
}

Color Gui::contentColor() {
    return S().contentColor;
}

void Gui::set_contentColor(Color c) {
    S().contentColor = c;
}

Color Gui::backgroundColor() {
    return S().backgroundColor;
}

void Gui::set_backgroundColor(Color c) {
    S().backgroundColor = c;
}

bool Gui::enabled() {
    return S().enabled;
}

void Gui::set_enabled(bool value) {
    S().enabled = value;
}

void Gui::Box(Rect rect, const GuiContent& content) {
    Box(rect, content, skin().box);
}

// Boxes and labels only leave a record and take no key, so adding one does not renumber the
// controls around it. A box still keeps presses from the game, as it counts as drawn GUI.
void Gui::Box(Rect rect, const GuiContent& content, const GuiStyle& style) {
    auto& s = S();
    if (s.pass != GuiEventType::Repaint) return;
    s.Record(GuiControlKind::Box, rect, content, style, false, PathOf(content.text));
}

void Gui::Box(Rect rect, const GuiStyle& style) {
    Box(rect, GuiContent{}, style);
}

void Gui::Label(Rect rect, const GuiContent& content) {
    Label(rect, content, skin().label);
}

void Gui::Label(Rect rect, const GuiContent& content, const GuiStyle& style) {
    auto& s = S();
    if (s.pass != GuiEventType::Repaint) return;
    s.Record(GuiControlKind::Label, rect, content, style, false, PathOf(content.text));
}

bool Gui::Button(Rect rect, const GuiContent& content) {
    return Button(rect, content, skin().button);
}

// Answers true in the drawing pass of the frame in which a press that began on this button is
// released on it. In the layout pass it is false, so the action behind it runs once per click.
bool Gui::Button(Rect rect, const GuiContent& content, const GuiStyle& style) {
    auto& s = S();
    if (s.pass != GuiEventType::Repaint) return false;
    const std::string path = PathOf(content.text);
    // Taken even when the button is disabled; otherwise the numbers of later buttons with the same
    // path would shift as it is switched on and off.
    const std::string key = s.Key(path);
    GuiRecord& r = s.Record(GuiControlKind::Button, rect, content, style, false, path);
    return s.Control(key, r.rect);
}

bool Gui::Toggle(Rect rect, bool value, const GuiContent& content) {
    return Toggle(rect, value, content, skin().toggle);
}

// Returns the new value, which the caller must keep and pass in again; the GUI stores no state for
// a toggle.
bool Gui::Toggle(Rect rect, bool value, const GuiContent& content, const GuiStyle& style) {
    auto& s = S();
    if (s.pass != GuiEventType::Repaint) return value;
    const std::string path = PathOf(content.text);
    const std::string key = s.Key(path);
    const Rect screen = s.ToScreen(rect);
    // Settled before the record is written, so the record already shows the new state in the frame
    // of the click.
    if (s.Control(key, screen)) value = !value;
    s.Record(GuiControlKind::Toggle, rect, content, style, value, path);
    return value;
}

std::string Gui::TextField(Rect rect, const std::string& text) {
    return TextField(rect, text, skin().textField);
}

// Appends this frame's edits to the text if the field has the focus and returns the result, which
// the caller keeps. There is no caret: typing and Backspace work at the end.
std::string Gui::TextField(Rect rect, const std::string& text, const GuiStyle& style) {
    auto& s = S();
    if (s.pass != GuiEventType::Repaint) return text;
    // A fixed name instead of the content. The text changes while it is typed, and a key built
    // from it would lose the focus at the first character.
    const std::string path = Join(s.path, "TextField");
    const std::string key = s.Key(path);
    const Rect screen = s.ToScreen(rect);
    // Does not go through Control, because a field acts on the press, by taking the focus, and has
    // nothing to answer on release.
    if (s.enabled && s.down && s.Hit(screen)) {
        s.downControl = key;
        s.downScroll = s.scrollStack.empty() ? std::string() : s.scrollStack.back();
        s.downOnField = true;
    }
    std::string out = text;
    const bool focused = s.enabled && s.focus == key;
    if (focused) {
        for (const auto& edit : s.edits) {
            if (!edit.isKey) {
                // Drops control characters, so a pasted line break or tab does not get in. The
                // bytes of multi-byte characters are all 0x80 or above and pass.
                for (unsigned char c : edit.text)
                    if (c >= 0x20 && c != 0x7F) out += static_cast<char>(c);
            } else if (edit.key == GuiKey::Backspace) {
                DropLastCodePoint(out);
            } else {
                // Edits after this key are not applied, and Run empties the queue. The record
                // still shows the field as focused for this frame.
                s.focus.clear();  // Return and Escape give the keyboard up
                break;
            }
        }
    }
    GuiRecord& r = s.Record(GuiControlKind::TextField, rect, GuiContent(out), style, false, path);
    r.focused = focused;
    return out;
}

Vector2 Gui::BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect) {
    return BeginScrollView(position, scrollPosition, viewRect, false, false);
}

// Opens a view onto content laid out in viewRect's coordinates. It works out the bars, moves the
// content by the pointer and the wheel, records the view, and pushes a frame that shifts and clips
// what follows until EndScrollView. The caller keeps no other scroll state than the position.
Vector2 Gui::BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
                             bool alwaysShowHorizontal, bool alwaysShowVertical) {
    auto& s = S();
    const GuiSkin& sk = s.skin;
    const float vbarW = sk.verticalScrollbar.fixedWidth > 0 ? sk.verticalScrollbar.fixedWidth : 15;
    const float hbarH =
        sk.horizontalScrollbar.fixedHeight > 0 ? sk.horizontalScrollbar.fixedHeight : 15;
    // Each bar takes room from the other direction. With a view of 100 by 100, bars of 15 and
    // content 90 by 200, the vertical bar leaves 85 across, which is less than 90, so the
    // horizontal bar is needed too.
    bool vbar = alwaysShowVertical || viewRect.height > position.height;
    bool hbar = alwaysShowHorizontal || viewRect.width > position.width - (vbar ? vbarW : 0);
    // The horizontal bar has taken height, so content that just fitted before may now need the
    // vertical bar.
    if (hbar && !vbar) vbar = viewRect.height > position.height - hbarH;
    const float viewW = std::max(0.0f, position.width - (vbar ? vbarW : 0));
    const float viewH = std::max(0.0f, position.height - (hbar ? hbarH : 0));
    const std::string path = Join(s.path, "ScrollView");
    // Only the drawing pass counts the key, as hot, scrolling and the wheel target are compared
    // there alone.
    const std::string key = s.pass == GuiEventType::Repaint ? s.Key(path) : path;
    const Vector2 scale = s.Scale();

    const float maxX = std::max(0.0f, viewRect.width - viewW);
    const float maxY = std::max(0.0f, viewRect.height - viewH);
    // The thumbs: their length shows the share of the content in view.
    const float thumbH = std::max(
        10.0f, viewH * (viewRect.height > 0 ? std::min(1.0f, viewH / viewRect.height) : 1));
    // A view 100 wide on content 400 wide shows a quarter, so the thumb is 25 long. It is never
    // shorter than 10 and can still be caught on very long content.
    const float thumbW =
        std::max(10.0f, viewW * (viewRect.width > 0 ? std::min(1.0f, viewW / viewRect.width) : 1));
    const std::string vthumb = key + "/vthumb", hthumb = key + "/hthumb";
    Vector2 pos = scrollPosition;
    if (s.pass == GuiEventType::Repaint) {
        // The content follows the finger, so the position moves against the movement: dragging up
        // by 30 pixels at scale 2 scrolls 15 points further down.
        if (key == s.scrolling) pos = pos - Vector2{s.delta.x / scale.x, s.delta.y / scale.y};
        if (key == s.wheelTarget) pos = pos + s.wheelAmount;
        // A dragged thumb moves the content by as much more as the content is longer.
        if (s.held && s.hot == vthumb && viewH > thumbH)
            pos.y += s.delta.y / scale.y * maxY / (viewH - thumbH);
        // With a view of 100, content of 400 and a thumb of 25, the content has 300 to travel and
        // the thumb 75, so each point of drag scrolls 4. The size test keeps a thumb that fills
        // its track from dividing by zero.
        if (s.held && s.hot == hthumb && viewW > thumbW)
            pos.x += s.delta.x / scale.x * maxX / (viewW - thumbW);
    }
    // Holds the position within the content, also when the content has become shorter since the
    // last frame. The upper limits are never negative, as clamp requires.
    pos.x = std::clamp(pos.x, 0.0f, maxX);
    pos.y = std::clamp(pos.y, 0.0f, maxY);

    const Rect view{position.x, position.y, viewW, viewH};
    const Rect screenView = s.ToScreen(view);
    if (s.pass == GuiEventType::Repaint) {
        GuiContent none;
        s.Record(GuiControlKind::ScrollView, position, none, sk.scrollView, false, path);
        auto bar = [&](Rect r, const GuiStyle& st, GuiControlKind kind) {
            s.Record(kind, r, none, st, false, path);
        };
        // A thumb acts while it is held, not on release. Clearing the scroll candidate keeps
        // BeginFrame from turning the drag into a drag of the content, which would move the other
        // way.
        auto thumb = [&](Rect r, const GuiStyle& st, const std::string& thumbKey) {
            const GuiRecord& rec = s.Record(GuiControlKind::ScrollThumb, r, none, st, false, path);
            if (s.down && s.Hit(rec.rect)) {
                s.downControl = thumbKey;
                s.downScroll.clear();
                s.downOnField = false;
            }
        };
        if (vbar) {
            const Rect track{position.x + viewW, position.y, vbarW, viewH};
            bar(track, sk.verticalScrollbar, GuiControlKind::Scrollbar);
            // The share of the way scrolled, from 0 to 1. At 150 of 300 the thumb starts halfway
            // along its free track.
            const float t = maxY > 0 ? pos.y / maxY : 0;
            thumb({track.x, track.y + (track.height - thumbH) * t, vbarW, thumbH},
                  sk.verticalScrollbarThumb, vthumb);
        }
        if (hbar) {
            const Rect track{position.x, position.y + viewH, viewW, hbarH};
            bar(track, sk.horizontalScrollbar, GuiControlKind::Scrollbar);
            const float t = maxX > 0 ? pos.x / maxX : 0;
            thumb({track.x + (track.width - thumbW) * t, track.y, thumbW, hbarH},
                  sk.horizontalScrollbarThumb, hthumb);
        }
        // Overwritten by any view opened later under the press, so an inner view wins over the one
        // around it.
        if (s.down && s.Hit(screenView)) s.downScroll = key;
        // The wheel goes to the innermost view under the mouse.
        const Vector2 mouse = [&] {
            const Input& in = Engine::Get().input();
            const float h = static_cast<float>(Engine::Get().screen().height);
            return Vector2{in.current().mousePosition.x, h - in.current().mousePosition.y};
        }();
        if (screenView.Contains(mouse) && s.Clip().Contains(mouse)) {
            // Found in the last frame's records, as this frame's windows may not be drawn yet. A
            // view under another window must not take the wheel.
            int top = -1;  // the window over the mouse, -1 for none
            for (auto it = s.last.records.rbegin(); it != s.last.records.rend(); ++it)
                if (it->kind == GuiControlKind::Window && it->rect.Contains(mouse)) {
                    top = it->windowId;
                    break;
                }
            if (top == s.window) s.wheelCandidates.push_back({key, 0});
        }
    }
    const auto& outer = s.frames.back();
    // The visible part of the content starts at the view's corner. With the view at y = 50 and
    // scrolled by 30, the offset is 20, so content at y = 30 lands at 50. The clip is cut by the
    // outer one, so nested views never draw outside their parent.
    s.frames.push_back({{outer.offset.x + position.x - pos.x - viewRect.x,
                         outer.offset.y + position.y - pos.y - viewRect.y},
                        Intersect(outer.clip, screenView)});
    // The path length before the name is added; closing the view cuts the path back to it.
    s.pathMarks.push_back(s.path.size());
    s.path.push_back("ScrollView");
    s.scrollStack.push_back(key);
    return pos;
}

void Gui::EndScrollView() {
    auto& s = S();
    // The first frame, the screen's or the window's, always stays, so an extra call cannot leave
    // the later controls without one.
    if (s.frames.size() > 1) s.frames.pop_back();
    if (!s.pathMarks.empty()) {
        s.path.resize(s.pathMarks.back());
        s.pathMarks.pop_back();
    }
    if (!s.scrollStack.empty()) s.scrollStack.pop_back();
}

Rect Gui::Window(int id, Rect rect, const GuiContent& title, const std::function<void(int)>& fn) {
    return Window(id, rect, title, fn, skin().window);
}

namespace {

// Runs a window's function in the window's frame; restores the caller's state after it,
// whatever the function leaves open or throws.
Rect RunWindow(int id, Rect rect, const GuiContent& title, const std::function<void(int)>& fn,
               const GuiStyle& style, Entry* layoutRoot) {
    auto& s = S();
    // There is one window state, not a stack of them, so a window inside another is refused with
    // an error and its rectangle comes back unchanged.
    if (s.window >= 0) {
        LogError("GUI: window " + std::to_string(id) + " opened inside another window");
        return rect;
    }
    const Vector2 scale = s.Scale();
    // Moved only in the drawing pass, since both passes see the same delta and would move it
    // twice. The caller must keep the returned rectangle, or the window springs back.
    if (s.pass == GuiEventType::Repaint && s.dragWindow == id)
        rect = {rect.x + s.delta.x / scale.x, rect.y + s.delta.y / scale.y, rect.width,
                rect.height};
    auto& order = s.windowOrder;
    // A window not yet in the order is added at the end, which is the front.
    if (std::find(order.begin(), order.end(), id) == order.end()) order.push_back(id);

    // Full copies, not sizes: the window replaces these stacks with its own, so cutting them back
    // to a length would not bring the old contents back.
    const auto savedFrames = s.frames;
    const auto savedPath = s.path;
    const auto savedMarks = s.pathMarks;
    const auto savedCursors = s.cursors;
    const auto savedScrolls = s.scrollStack;
    s.window = id;
    s.windowTitle = title.text;
    if (s.pass == GuiEventType::Repaint) {
        // Two windows with the same id in one frame do not mix; the later one replaces the earlier
        // one's records.
        s.windowRecords[id].clear();
        // The title strip drags the window; the title is drawn in it.
        const Rect strip =
            s.ToScreen({rect.x, rect.y, rect.width, static_cast<float>(style.padding.top)});
        s.Record(GuiControlKind::Window, rect, title, style, false, title.text).content = strip;
        if (s.down && s.Hit(strip)) s.downDragWindow = id;
    }
    const Rect screenRect = s.ToScreen(rect);
    // Built on the outermost frame, not the current one, so a window opened inside a scroll view
    // is neither scrolled nor clipped by it. Inside, 0, 0 is the window's corner.
    s.frames = {{{s.frames.front().offset.x + rect.x, s.frames.front().offset.y + rect.y},
                 Intersect(s.frames.front().clip, screenRect)}};
    s.path = {title.text};
    s.pathMarks.clear();
    s.scrollStack.clear();
    s.cursors.clear();
    // Without a root the cursors stay empty, and GuiLayout controls inside fall back to their own
    // size at the corner.
    if (layoutRoot) s.cursors.push_back({layoutRoot, 0});
    try {
        if (fn) fn(id);
    } catch (...) {
        s.window = -1;
        s.frames = savedFrames;
        s.path = savedPath;
        s.pathMarks = savedMarks;
        s.cursors = savedCursors;
        s.scrollStack = savedScrolls;
        // Passed on after the state is restored, so Run can log it and any code that catches it
        // earlier can go on drawing.
        throw;
    }
    s.window = -1;
    s.frames = savedFrames;
    s.path = savedPath;
    s.pathMarks = savedMarks;
    s.cursors = savedCursors;
    s.scrollStack = savedScrolls;
    return rect;
}

}  // namespace

Rect Gui::Window(int id, Rect rect, const GuiContent& title, const std::function<void(int)>& fn,
                 const GuiStyle& style) {
    // Every window lays out what its function places with GuiLayout inside its padding.
    auto& s = S();
    Entry* root = nullptr;
    // This comes before a root is added or counted, so a refused window does not put the two
    // passes out of step.
    if (s.window >= 0) return RunWindow(id, rect, title, fn, style, nullptr);  // refused there
    if (s.pass == GuiEventType::Layout) {
        auto e = std::make_unique<Entry>();
        e->kind = Entry::Kind::Vertical;
        e->fixedW = e->fixedH = true;
        // Relative to the window's corner, since that is where its frame starts. Only the size
        // counts here, so dragging the window between the passes does not spoil the layout.
        const Rect inner = Inset({0, 0, rect.width, rect.height}, style.padding);
        e->natural = inner.size();
        e->rect = inner;
        root = e.get();
        s.roots.push_back(std::move(e));
        ++s.rootCursor;
    } else {
        // Relies on the same windows being opened in the same order as in the layout pass. One
        // that appears only now has no root and is reported.
        root = s.rootCursor < s.roots.size() ? s.roots[s.rootCursor].get() : nullptr;
        ++s.rootCursor;
        if (!root) s.layoutMismatch = true;
    }
    return RunWindow(id, rect, title, fn, style, root);
}

// Lets a press in the area, given in the window's coordinates, drag the window. Run uses it only
// if the press hit no control and no scroll view, so it may be called before or after the
// controls.
void Gui::DragWindow(Rect area) {
    auto& s = S();
    if (s.pass != GuiEventType::Repaint || s.window < 0 || !s.down) return;
    const Rect screen = s.ToScreen(area);
    if (s.Hit(screen)) s.downDragWindow = s.window;
}

void Gui::DragWindow() {
    // Far larger than a screen; the window's clip cuts it down, so the whole window can be
    // dragged.
    DragWindow({0, 0, 100000, 100000});
}

// Adds a level to the paths of the controls that follow, which sets equal captions apart. It
// shares its marks with the scroll views, so the two must be closed in reverse order of opening.
void Gui::PushPath(std::string name) {
    auto& s = S();
    s.pathMarks.push_back(s.path.size());
    s.path.push_back(std::move(name));
}

void Gui::PopPath() {
    auto& s = S();
    if (s.pathMarks.empty()) return;
    s.path.resize(s.pathMarks.back());
    s.pathMarks.pop_back();
}

// ---- GuiLayout ----

namespace {

// Layout pass: adds an entry to the current group. Drawing pass: the next entry's rect.
Entry* Next(Entry::Kind kind, Vector2 natural, const RectOffset& margin, bool expandW, bool expandH,
            const GuiLayout::Options& options, bool fixedW = false, bool fixedH = false) {
    auto& s = S();
    if (s.cursors.empty()) return nullptr;
    auto& cur = s.cursors.back();
    if (s.pass == GuiEventType::Layout) {
        // Taken from the first entry only, so a matrix for a screen layout must be set before that
        // entry.
        if (cur.group->screenRoot && cur.group->children.empty())
            cur.group->screenScale = s.Scale();
        auto e = std::make_unique<Entry>();
        e->kind = kind;
        e->natural = natural;
        e->margin = margin;
        // A fixed size from the style rules out stretching here. The options come after and may
        // still change it.
        e->expandW = expandW && !fixedW;
        e->expandH = expandH && !fixedH;
        e->fixedW = fixedW;
        e->fixedH = fixedH;
        ApplyOptions(*e, options);
        cur.group->children.push_back(std::move(e));
        return cur.group->children.back().get();
    }
    auto& children = cur.group->children;
    if (cur.next >= children.size()) {
        // More than was laid out (a press in this pass added a line): it goes after the last
        // one at its own size, and the next frame lays it out properly.
        auto e = std::make_unique<Entry>();
        e->kind = kind;
        e->natural = natural;
        e->margin = margin;
        ApplyOptions(*e, options);
        const bool horizontal = cur.group->kind == Entry::Kind::Horizontal;
        // An entry 24 below others: if the last one ends at y = 120 and the top margin is 4, the
        // new one starts at 124. It joins the children, so a further extra one goes below it in
        // turn.
        const Rect last = children.empty() ? Rect{cur.group->rect.x, cur.group->rect.y, 0, 0}
                                           : children.back()->rect;
        e->rect =
            horizontal
                ? Rect{last.x + last.width + static_cast<float>(margin.left), last.y, e->natural.x,
                       e->natural.y}
                : Rect{cur.group->rect.x + static_cast<float>(margin.left),
                       last.y + last.height + static_cast<float>(margin.top),
                       expandW && !fixedW && !e->fixedW
                           ? cur.group->rect.width - static_cast<float>(margin.left + margin.right)
                           : e->natural.x,
                       e->natural.y};
        // The view needs content to open onto, here an empty group, since no layout pass has
        // filled one.
        if (kind == Entry::Kind::ScrollView) {
            e->content = std::make_unique<Entry>();
            e->content->kind = Entry::Kind::Vertical;
        }
        children.push_back(std::move(e));
    } else if (children[cur.next]->kind != kind) {
        // The cursor does not move on, so the next call is compared with this same entry. The
        // caller gets null and must cope with it.
        s.layoutMismatch = true;
        return nullptr;
    }
    return children[cur.next++].get();
}

// An entry that could not be matched is still drawn, at the frame's corner in its own size.
Rect RectOf(Entry* e, Vector2 fallback) {
    return e ? e->rect : Rect{0, 0, fallback.x, fallback.y};
}

// Must be called in both passes, as it adds the entry in one and takes it in the other. Controls
// stretch in width unless the style or an option fixes it.
Entry* ControlEntry(const GuiStyle& style, const GuiContent& content,
                    const GuiLayout::Options& options) {
    const Vector2 size = style.CalcSize(content);
    return Next(Entry::Kind::Control, size, style.margin, true, false, options,
                style.fixedWidth > 0, style.fixedHeight > 0);
}

// The group has no margins of its own, so its children's outer margins alone set it off from its
// neighbours.
void BeginGroup(Entry::Kind kind, const GuiLayout::Options& options) {
    auto& s = S();
    Entry* e = Next(kind, {}, {}, true, false, options);
    if (e)
        s.cursors.push_back({e, 0});
    else if (!s.cursors.empty())
        s.cursors.push_back(s.cursors.back());  // keeps the stack balanced after a mismatch
}

void EndGroup() {
    // The root's cursor is never popped, so an extra end does no more than leave later controls in
    // the root.
    auto& s = S();
    if (s.cursors.size() > 1) s.cursors.pop_back();
}

}  // namespace

void GuiLayout::Label(const GuiContent& content, const Options& options) {
    Label(content, Gui::skin().label, options);
}

// The pattern of all the layout controls: the entry is taken in both passes, and only the drawing
// pass has a rectangle to draw at.
void GuiLayout::Label(const GuiContent& content, const GuiStyle& style, const Options& options) {
    Entry* e = ControlEntry(style, content, options);
    if (S().pass == GuiEventType::Repaint)
        Gui::Label(RectOf(e, style.CalcSize(content)), content, style);
}

void GuiLayout::Box(const GuiContent& content, const Options& options) {
    const GuiStyle& style = Gui::skin().box;
    Entry* e = ControlEntry(style, content, options);
    if (S().pass == GuiEventType::Repaint)
        Gui::Box(RectOf(e, style.CalcSize(content)), content, style);
}

bool GuiLayout::Button(const GuiContent& content, const Options& options) {
    return Button(content, Gui::skin().button, options);
}

bool GuiLayout::Button(const GuiContent& content, const GuiStyle& style, const Options& options) {
    Entry* e = ControlEntry(style, content, options);
    if (S().pass != GuiEventType::Repaint) return false;
    return Gui::Button(RectOf(e, style.CalcSize(content)), content, style);
}

bool GuiLayout::Toggle(bool value, const GuiContent& content, const Options& options) {
    const GuiStyle& style = Gui::skin().toggle;
    Entry* e = ControlEntry(style, content, options);
    if (S().pass != GuiEventType::Repaint) return value;
    return Gui::Toggle(RectOf(e, style.CalcSize(content)), value, content, style);
}

// The entry is measured from the text as it was passed in; what is typed in this frame counts in
// the next layout.
std::string GuiLayout::TextField(const std::string& text, const Options& options) {
    const GuiStyle& style = Gui::skin().textField;
    Entry* e = ControlEntry(style, GuiContent(text), options);
    if (S().pass != GuiEventType::Repaint) return text;
    return Gui::TextField(RectOf(e, style.CalcSize(GuiContent(text))), text, style);
}

void GuiLayout::BeginHorizontal(const Options& options) {
    BeginGroup(Entry::Kind::Horizontal, options);
}

void GuiLayout::EndHorizontal() {
    EndGroup();
}

void GuiLayout::BeginVertical(const Options& options) {
    BeginGroup(Entry::Kind::Vertical, options);
}

void GuiLayout::EndVertical() {
    EndGroup();
}

// Opens a view whose content is a vertical group with coordinates of its own. The view stretches
// both ways, as its content does not give it a size. Each path through here pushes a cursor and a
// frame, so one EndScrollView closes it in either pass.
Vector2 GuiLayout::BeginScrollView(Vector2 scrollPosition, const Options& options) {
    auto& s = S();
    Entry* e = Next(Entry::Kind::ScrollView, {0, 0}, {}, true, true, options);
    if (s.pass == GuiEventType::Layout) {
        if (e) {
            e->content = std::make_unique<Entry>();
            e->content->kind = Entry::Kind::Vertical;
            s.cursors.push_back({e->content.get(), 0});
        } else if (!s.cursors.empty()) {
            s.cursors.push_back(s.cursors.back());
        }
        // Nothing is drawn in this pass; the frames and paths still follow the nesting.
        return Gui::BeginScrollView({}, scrollPosition, {});
    }
    if (!e || !e->content) {
        if (!s.cursors.empty()) s.cursors.push_back(s.cursors.back());
        return Gui::BeginScrollView({}, scrollPosition, {});
    }
    s.cursors.push_back({e->content.get(), 0});
    // Place has already laid the content out beside its bars. Passing its choice on makes the view
    // show the same bars, so the content keeps the width it was given.
    return Gui::BeginScrollView(e->rect, scrollPosition, e->content->rect, e->hbar, e->vbar);
}

void GuiLayout::EndScrollView() {
    EndGroup();
    Gui::EndScrollView();
}

// Expands along the group's axis and so takes a share of the free space: one in front of a button
// in a horizontal group pushes the button to the right end.
void GuiLayout::FlexibleSpace() {
    auto& s = S();
    if (s.cursors.empty()) return;
    const bool horizontal = s.cursors.back().group->kind == Entry::Kind::Horizontal;
    Next(Entry::Kind::Flexible, {}, {}, horizontal, !horizontal, {});
}

// Fixed along the axis, so it does not stretch. Its margins are 0, but those of its neighbours
// still count: 10 between two controls with margins of 4 puts them 4 + 10 + 4 = 18 apart.
void GuiLayout::Space(float pixels) {
    auto& s = S();
    if (s.cursors.empty()) return;
    const bool horizontal = s.cursors.back().group->kind == Entry::Kind::Horizontal;
    Next(Entry::Kind::Space, horizontal ? Vector2{pixels, 0} : Vector2{0, pixels}, {}, false, false,
         {}, horizontal, !horizontal);
}

// Needs nothing of its own, as every window opened through Gui already gets a layout root.
Rect GuiLayout::Window(int id, Rect rect, const GuiContent& title,
                       const std::function<void(int)>& fn) {
    return Gui::Window(id, rect, title, fn, Gui::skin().window);
}

}  // namespace engine
