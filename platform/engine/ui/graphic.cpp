/*
 * Measures text and works out which part of an image is drawn. Text passes through the tag
 * stripper into Paragraphs, which yields glyph widths line by line; the width takes the widest
 * line, while the height sends lines to WrappedLineCount when wrapping applies. An image first
 * narrows its rect to the sprite's aspect, then tests a point in 0 to 1 coordinates across that
 * narrowed rect, with radial fills handed to InsideRadial. Nothing is cached, so a result follows
 * the fields and rect as they are at the call.
 */
#include "platform/engine/ui/graphic.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/engine/text.h"
#include "platform/engine/transform.h"

namespace engine {
namespace {

// Both ends of a range are included. U+FF60 is full-width, while U+FF61, where the half-width
// forms begin, is not.
bool IsFullWidth(char32_t c) {
    struct Range {
        char32_t lo, hi;
    };
    // Hangul jamo, CJK symbols to Yi, Hangul syllables, compatibility ideographs, vertical
    // and compatibility forms, full-width forms, and the supplementary ideograph planes.
    static constexpr std::array<Range, 8> kRanges{{{0x1100, 0x115F},
                                                   {0x2E80, 0xA4CF},
                                                   {0xAC00, 0xD7A3},
                                                   {0xF900, 0xFAFF},
                                                   {0xFE30, 0xFE4F},
                                                   {0xFF00, 0xFF60},
                                                   {0xFFE0, 0xFFE6},
                                                   {0x20000, 0x3FFFD}}};
    for (auto r : kRanges)
        if (c >= r.lo && c <= r.hi) return true;
    return false;
}

struct Glyph {
    float width;
    bool space;
    bool breaksAnywhere;  // a full-width character may start a new line on its own
};

// The lines of the text as broken by newlines, each as its glyphs.
std::vector<std::vector<Glyph>> Paragraphs(std::string_view shown, float fontSize) {
    // Starts with one empty line, so out.back() is valid and even an empty string yields one
    // paragraph. A trailing newline adds another: "a\n" gives two.
    std::vector<std::vector<Glyph>> out(1);
    for (std::size_t i = 0; i < shown.size();) {
        // NextCodePoint moves i past the character it reads, which is why the loop header has no
        // increment.
        char32_t cp = NextCodePoint(shown, &i);
        if (cp == '\n') {
            out.emplace_back();
            continue;
        }
        // Dropping the carriage return makes "\r\n" count as one break and take no width.
        if (cp == '\r') continue;
        bool wide = IsFullWidth(cp);
        // Only the plain space and the tab count as spaces. The ideographic space U+3000 falls in
        // the CJK range, so it is measured as a full-width character and is not dropped at a
        // break.
        out.back().push_back({wide ? fontSize : fontSize * 0.5f, cp == ' ' || cp == '\t', wide});
    }
    return out;
}

// Greedy wrapping: words move to the next line whole; a word wider than the line breaks
// between characters; spaces at a break are dropped.
int WrappedLineCount(const std::vector<Glyph>& glyphs, float maxWidth) {
    // Keeps rounding in the summed widths from wrapping a line that fits exactly.
    constexpr float kSlack = 1e-3f;
    int lines = 1;
    float lineWidth = 0;
    // Spaces wait here until a word follows on the same line. Trailing spaces therefore never
    // cause a wrap by themselves.
    float pendingSpace = 0;
    bool afterBreak = false;
    auto newLine = [&] {
        ++lines;
        lineWidth = 0;
        pendingSpace = 0;
        afterBreak = true;
    };
    for (std::size_t i = 0; i < glyphs.size();) {
        if (glyphs[i].space) {
            if (!(afterBreak && lineWidth == 0)) pendingSpace += glyphs[i].width;
            ++i;
            continue;
        }
        // A full-width character is a word by itself; other characters run up to the next space or
        // full-width one.
        std::size_t end = i + 1;
        if (!glyphs[i].breaksAnywhere)
            while (end < glyphs.size() && !glyphs[end].space && !glyphs[end].breaksAnywhere)
                ++end;
        float word = 0;
        for (std::size_t k = i; k < end; ++k)
            word += glyphs[k].width;
        // With glyphs 10 wide and a limit of 50, "aaa bbb" needs 30 + 10 + 30 = 70, so "bbb"
        // starts line two and the pending space is discarded. An empty line never breaks here, as
        // that would only add a blank one.
        if (lineWidth > 0 && lineWidth + pendingSpace + word > maxWidth + kSlack) newLine();
        lineWidth += pendingSpace;
        pendingSpace = 0;
        for (std::size_t k = i; k < end; ++k) {
            // Breaks inside a word too wide for a line: seven glyphs of 10 in a limit of 50 split
            // into five and two. A single glyph wider than the limit is still placed, since
            // lineWidth is 0 then.
            if (lineWidth > 0 && lineWidth + glyphs[k].width > maxWidth + kSlack) newLine();
            lineWidth += glyphs[k].width;
        }
        afterBreak = false;
        i = end;
    }
    return lines;
}

// Brings an angle into 0 up to a full turn. fmod keeps the sign of its input, hence the addition;
// a result a hair below a full turn becomes 0, so rounding on the starting edge does not read as a
// complete sweep.
float WrapAngle(float a) {
    constexpr float kTwoPi = 2 * kPi;
    a = std::fmod(a, kTwoPi);
    if (a < 0) a += kTwoPi;
    return a > kTwoPi - 1e-5f ? 0.0f : a;
}

// Measures the angle from the fill's starting edge to the point and compares it with the filled
// share of the arc. For Radial90 from corner 0, clockwise, the start is 90 degrees; the point
// (0.2, 0.8) lies at about 76, a sweep of 14, so an amount of 0.5 (45 degrees) includes it.
bool InsideRadial(Image::FillMethod method, int origin, bool clockwise, float amount, float u,
                  float v) {
    float total = 0, start = 0;
    Vector2 d;
    if (method == Image::FillMethod::Radial90) {
        // Corners in the order BottomLeft, TopLeft, TopRight, BottomRight.
        static constexpr Vector2 kCorners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        // The mask keeps the index within 0 to 3 for whatever fillOrigin holds.
        Vector2 c = kCorners[origin & 3];
        d = {u - c.x, v - c.y};
        total = kPi / 2;
        float inward = std::atan2(0.5f - c.y, 0.5f - c.x);
        start = clockwise ? inward + total / 2 : inward - total / 2;
    } else {
        // Sides in the order Bottom, Right, Top, Left, as outward angles.
        static constexpr float kSide[4] = {-kPi / 2, 0, kPi / 2, kPi};
        float side = kSide[origin & 3];
        if (method == Image::FillMethod::Radial180) {
            bool horizontalSide = (origin & 1) == 0;
            Vector2 c = horizontalSide ? Vector2{0.5f, (origin & 3) == 0 ? 0.0f : 1.0f}
                                       : Vector2{(origin & 3) == 3 ? 0.0f : 1.0f, 0.5f};
            // Each half of a half-disc fill spans its own square, as a quarter fill does.
            d = horizontalSide ? Vector2{(u - c.x) * 2, v - c.y} : Vector2{u - c.x, (v - c.y) * 2};
            total = kPi;
            float inward = side + kPi;
            start = clockwise ? inward + total / 2 : inward - total / 2;
        } else {
            // The full disc turns about the centre and starts at the side itself. Clockwise from
            // the bottom, the middle of the left side is reached at a quarter of the fill.
            d = {u - 0.5f, v - 0.5f};
            total = 2 * kPi;
            start = side;
        }
    }
    // The pivot point has no direction, so it counts as filled; the caller has already dealt with
    // an amount of 0.
    if (d == Vector2{}) return true;
    float a = std::atan2(d.y, d.x);
    float sweep = WrapAngle(clockwise ? start - a : a - start);
    return sweep <= amount * total + 1e-5f;
}

}  // namespace

void Graphic::Describe(ClassBuilder<Graphic>& c) {
    c.field("color", &Graphic::color_).field("raycastTarget", &Graphic::raycastTarget_);
}

void Image::Describe(ClassBuilder<Image>& c) {
    c.field("sprite", &Image::sprite)
        .field("overrideSprite", &Image::overrideSprite)
        .field("type", &Image::type)
        // A component's "type" key names its class in a template, so the image type is
        // also bound under a name a template can set.
        .field("imageType", &Image::type)
        .field("fillMethod", &Image::fillMethod)
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillAmount", &Image::fillAmount)
        .field("fillClockwise", &Image::fillClockwise)
        .field("preserveAspect", &Image::preserveAspect);
}

void Image::SetNativeSize() {
    const auto& s = activeSprite();
    RectTransform* rt = rectTransform();
    if (!s || !rt) return;
    rt->SetSizeWithCurrentAnchors(true, s->rect.width);
    rt->SetSizeWithCurrentAnchors(false, s->rect.height);
}

// A 200 x 100 rect with a square sprite gives a width of 100; the spare 100 is split by the pivot,
// so 0.5 moves x by 50. Sizes that would make the aspect division meaningless return the whole
// rect.
Rect Image::drawnRect() const {
    const RectTransform* rt = rectTransform();
    if (!rt) return {};
    Rect r = rt->rect();
    const auto& s = activeSprite();
    if (!preserveAspect || !s || s->rect.width <= 0 || s->rect.height <= 0 || r.height <= 0)
        return r;
    float aspect = s->rect.width / s->rect.height;
    Vector2 pivot = rt->pivot();
    if (r.width / r.height > aspect) {
        float w = r.height * aspect;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    } else {
        float h = r.width / aspect;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    }
    return r;
}

bool Image::IsInsideFill(Vector2 local) const {
    Rect r = drawnRect();
    if (!r.Contains(local)) return false;
    if (type != Type::Filled) return true;
    float amount = Clamp01(fillAmount);
    // Settled before the comparisons below, because u <= 0 would still accept the edge at amount
    // 0.
    if (amount <= 0) return false;
    if (amount >= 1) return true;
    float u = r.width > 0 ? (local.x - r.x) / r.width : 0.5f;
    float v = r.height > 0 ? (local.y - r.y) / r.height : 0.5f;
    switch (fillMethod) {
        case FillMethod::Horizontal:
            // Origin 1 fills from the far edge: an amount of 0.25 accepts u from 0.75 up. Other
            // origin values fill from the left.
            return fillOrigin == 1 ? u >= 1 - amount : u <= amount;
        case FillMethod::Vertical:
            return fillOrigin == 1 ? v >= 1 - amount : v <= amount;
        default:
            return InsideRadial(fillMethod, fillOrigin, fillClockwise, amount, u, v);
    }
}

void RawImage::Describe(ClassBuilder<RawImage>& c) {
    c.field("texture", &RawImage::texture).field("uvRect", &RawImage::uvRect);
}

void Text::Describe(ClassBuilder<Text>& c) {
    c.field("text", &Text::text_)
        .field("font", &Text::font)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment)
        .field("richText", &Text::supportRichText)
        .field("wrap", &Text::wrap)
        .field("lineSpacing", &Text::lineSpacing);
}

std::string Text::StripRichText(std::string_view text) {
    // The engine:: qualifier is needed: a bare name would find this member and recurse without
    // end.
    return engine::StripRichText(text);
}

std::string Text::visibleText() const {
    return supportRichText ? StripRichText(text_) : text_;
}

float Text::preferredWidth() const {
    float widest = 0;
    // Paragraphs returns widths, not views into the text, so the temporary string may be gone
    // while the loop runs.
    for (auto& line : Paragraphs(visibleText(), static_cast<float>(fontSize))) {
        float w = 0;
        for (auto& g : line)
            w += g.width;
        widest = std::max(widest, w);
    }
    return widest;
}

// Depends on the rect's current width when wrapping, so set the width before asking. Three lines
// at fontSize 20 and lineSpacing 1.5 give 90.
float Text::preferredHeight() const {
    std::string shown = visibleText();
    // Needed because Paragraphs reports one line even for empty text.
    if (shown.empty()) return 0;
    const RectTransform* rt = rectTransform();
    // Zero means no wrapping: each paragraph then counts as one line.
    float maxWidth = wrap && rt ? rt->rect().width : 0;
    int lines = 0;
    for (auto& line : Paragraphs(shown, static_cast<float>(fontSize)))
        lines += maxWidth > 0 ? WrappedLineCount(line, maxWidth) : 1;
    return static_cast<float>(lines) * static_cast<float>(fontSize) * lineSpacing;
}

void Outline::Describe(ClassBuilder<Outline>& c) {
    c.field("effectColor", &Outline::effectColor)
        .field("effectDistance", &Outline::effectDistance)
        .field("useGraphicAlpha", &Outline::useGraphicAlpha);
}

}  // namespace engine
