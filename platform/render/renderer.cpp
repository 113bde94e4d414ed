/*
 * Paints the engine's canvases and then its immediate-mode GUI through an SDL renderer, and can
 * save the same picture as a PNG. Draw walks each canvas's objects from parent to children,
 * passing group alpha and mask clip down by value. Images and text become triangles in local
 * space, which Emit moves to the screen; GUI records are already in screen pixels and are drawn
 * directly. Uploaded textures, text runs and the current clip are kept in State between calls, and
 * a sweep after each frame drops textures whose picture is gone.
 */
#include "platform/render/renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "platform/engine/asset.h"
#include "platform/engine/engine.h"
#include "platform/engine/gui.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/transform.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/mask.h"
#include "platform/fs/atomic_file.h"
#include "platform/render/text_glyphs.h"
#include "platform/render/text_layout.h"

namespace render {
namespace {

using engine::Color;
using engine::kPi;
using engine::Lerp;
using engine::Matrix;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;

Uint8 ToByte(float v) {
    // Clamped first, so values outside 0..1 can't wrap round in the byte; 0.5 gives 127.5, rounded
    // to 128.
    return static_cast<Uint8>(std::lround(engine::Clamp01(v) * 255.0f));
}

SDL_Color ToSdl(Color c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

// A point of a shape in the graphic's local space, with its texture coordinate.
struct LocalVertex {
    Vector2 pos;
    Vector2 uv;
};

// The clip in renderer pixels; off when nothing clips.
struct Clip {
    bool on = false;
    SDL_Rect rect{0, 0, 0, 0};
    // Two clips that are off are equal whatever their rects hold.
    bool operator==(const Clip& o) const {
        return on == o.on && (!on || (rect.x == o.rect.x && rect.y == o.rect.y &&
                                      rect.w == o.rect.w && rect.h == o.rect.h));
    }
};

// Brings an angle into 0 up to a full turn. Results within 1e-5 below a full turn become 0, so a
// corner that lies on the start ray but lands just under it by rounding isn't taken for a whole
// turn away.
float WrapAngle(float a) {
    constexpr float kTwoPi = 2 * kPi;
    a = std::fmod(a, kTwoPi);
    if (a < 0) a += kTwoPi;
    return a > kTwoPi - 1e-5f ? 0.0f : a;
}

// The filled share of a radial fill as a fan over the unit square: the centre first, then
// the rim in sweep order. Matches the hit test's geometry, so what is drawn is what is hit.
std::vector<Vector2> RadialFan(engine::Image::FillMethod method, int origin, bool clockwise,
                               float amount) {
    using FM = engine::Image::FillMethod;
    // These are the values for a full circle round the middle. The quarter and half fills below
    // move the centre, shorten the total and, for the half, stretch the square.
    Vector2 c{0.5f, 0.5f};
    Vector2 stretch{1, 1};
    float total = 2 * kPi, start = 0;
    if (method == FM::Radial90) {
        static constexpr Vector2 kCorners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        c = kCorners[origin & 3];
        total = kPi / 2;
        // The angle from the corner to the middle of the square; the sweep starts half a quarter
        // turn to one side of it. From the bottom-left corner inward is 45 degrees, so a clockwise
        // fill starts at 90, straight up, and ends at 0, along the bottom.
        float inward = std::atan2(0.5f - c.y, 0.5f - c.x);
        start = clockwise ? inward + total / 2 : inward - total / 2;
    } else {
        // The direction from the middle to each side: origin 0 is the bottom, 1 the right, 2 the
        // top and 3 the left.
        static constexpr float kSide[4] = {-kPi / 2, 0, kPi / 2, kPi};
        float side = kSide[origin & 3];
        if (method == FM::Radial180) {
            bool horizontalSide = (origin & 1) == 0;
            c = horizontalSide ? Vector2{0.5f, (origin & 3) == 0 ? 0.0f : 1.0f}
                               : Vector2{(origin & 3) == 3 ? 0.0f : 1.0f, 0.5f};
            // From the middle of a side the square reaches half as far along the side as across.
            // Doubling the length along the side puts the two far corners at 45 degrees, so each
            // quarter of the amount covers one eighth of the half square's sweep evenly.
            stretch = horizontalSide ? Vector2{2, 1} : Vector2{1, 2};
            total = kPi;
            float inward = side + kPi;
            start = clockwise ? inward + total / 2 : inward - total / 2;
        } else {
            start = side;
        }
    }
    // Angles are measured in the stretched square; rays stay rays under the stretch.
    const Vector2 lo{-c.x * stretch.x, -c.y * stretch.y};
    const Vector2 hi{(1 - c.x) * stretch.x, (1 - c.y) * stretch.y};
    start = WrapAngle(start);
    const float limit = amount * total;
    // The rim needs a point where the sweep starts, where it ends and at each corner passed
    // between, since the rim bends there. A clockwise full-circle fill from the bottom with amount
    // 0.25 has a limit of 90 degrees and passes the bottom-left corner at 45. Its rim is (0.5, 0),
    // (0, 0), (0, 0.5), which makes two triangles with the centre.
    std::vector<float> sweeps{0, limit};
    for (Vector2 corner : {lo, hi, Vector2{lo.x, hi.y}, Vector2{hi.x, lo.y}}) {
        // In a quarter fill one corner is the centre itself and has no direction.
        if (corner.magnitude() < 1e-6f) continue;
        float a = std::atan2(corner.y, corner.x);
        float s = WrapAngle(clockwise ? start - a : a - start);
        if (s > 0 && s < limit) sweeps.push_back(s);
    }
    std::sort(sweeps.begin(), sweeps.end());
    std::vector<Vector2> fan{c};
    for (float s : sweeps) {
        float a = clockwise ? start - s : start + s;
        Vector2 dir{std::cos(a), std::sin(a)};
        // Finds the nearest side along the ray, by taking the smaller distance of the two axes,
        // then undoes the stretch to return to unit coordinates.
        float t = std::numeric_limits<float>::infinity();
        for (int k = 0; k < 2; ++k) {
            // A ray along a side the centre sits on would stop at once on rounding.
            if (dir[k] > 1e-4f) t = std::min(t, hi[k] / dir[k]);
            if (dir[k] < -1e-4f) t = std::min(t, lo[k] / dir[k]);
        }
        // A ray that meets no side ahead of it collapses onto the centre, giving an empty triangle
        // in place of infinite coordinates.
        if (!(t > 0) || std::isinf(t)) t = 0;
        fan.push_back({c.x + dir.x * t / stretch.x, c.y + dir.y * t / stretch.y});
    }
    return fan;
}

}  // namespace

// What the renderer keeps from frame to frame. Its textures belong to the SDL renderer, which must
// therefore still exist when this is destroyed.
struct Renderer::State {
    SDL_Renderer* sdl = nullptr;
    float screenHeight = 0;
    std::uint64_t frame = 0;
    // The clip last given to SDL, so equal clips cost no call. Setting SDL's clip without updating
    // this would make ApplyClip skip a change that is needed.
    Clip applied;
    std::unique_ptr<TextGlyphs> glyphs;

    // A picture whose pixels are missing or damaged is kept with no texture, so it is told
    // once and not looked at again each frame.
    struct TextureEntry {
        // Weak, so the cache doesn't keep a picture alive; it also shows when an address in the
        // map has been reused by a new picture.
        std::weak_ptr<const engine::Texture2D> asset;
        SDL_Texture* texture = nullptr;
    };
    std::unordered_map<const engine::Texture2D*, TextureEntry> textures;

    ~State() {
        for (auto& [key, e] : textures)
            if (e.texture) SDL_DestroyTexture(e.texture);
    }

    SDL_Texture* Upload(const std::shared_ptr<const engine::Texture2D>& tex);
    void Sweep();

    void ApplyClip(const Clip& clip);
    void Emit(const std::vector<LocalVertex>& verts, const std::vector<int>& indices,
              const Matrix& m, Color color, SDL_Texture* texture);
    void DrawObject(const engine::SceneObject& o, float alpha, Clip clip);
    void DrawGraphic(const engine::Graphic& g, const Matrix& m, Color color, Vector2 offset,
                     bool outline);
    void DrawImage(const engine::Image& img, const Matrix& m, Color color, Vector2 offset);
    void DrawRawImage(const engine::RawImage& img, const Matrix& m, Color color, Vector2 offset);
    void DrawText(const engine::Text& text, const Matrix& m, Color color, Vector2 offset,
                  bool oneColor);
    std::optional<SDL_Rect> ScreenBounds(const engine::RectTransform& rt, Rect r) const;
    void DrawGui(const engine::GuiFrame& frame);
    void FillRect(Rect r, Color color);
    void DrawGuiText(const engine::GuiRecord& r, Rect box);
};

// Returns the texture of a picture, made on its first draw and cached by address. The pixels are
// copied once, so later changes to the same picture object don't reach the screen. Null means the
// caller should draw nothing.
SDL_Texture* Renderer::State::Upload(const std::shared_ptr<const engine::Texture2D>& tex) {
    if (!tex || tex->width <= 0 || tex->height <= 0) return nullptr;
    auto it = textures.find(tex.get());
    if (it != textures.end()) {
        if (it->second.asset.lock() == tex) return it->second.texture;
        // The address now holds another picture.
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        textures.erase(it);
    }
    // Four bytes per pixel, so 1024 by 1024 needs 4,194,304. The cast comes first to keep the
    // product out of int arithmetic.
    const std::size_t need = static_cast<std::size_t>(tex->width) * tex->height * 4;
    // A picture from a bundle is decoded here, the first time it is drawn.
    const std::vector<std::uint8_t>& pixels = tex->pixels();
    if (pixels.size() < need) {
        engine::LogWarning("Renderer: texture " + tex->name + " holds too few pixels");
        // The entry without a texture is what keeps the warning from repeating: the next call
        // finds it and returns null.
        textures[tex.get()] = {tex, nullptr};
        return nullptr;
    }
    SDL_Texture* t = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                       tex->width, tex->height);
    // Unlike the case above, nothing is remembered here, so the next draw tries again.
    if (!t) {
        engine::LogWarning("Renderer: texture " + tex->name + " can't be made: " + SDL_GetError());
        return nullptr;
    }
    // The last argument is the length of a row in bytes; rows must follow one another without
    // padding.
    SDL_UpdateTexture(t, nullptr, pixels.data(), tex->width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    textures[tex.get()] = {tex, t};
    return t;
}

void Renderer::State::Sweep() {
    for (auto it = textures.begin(); it != textures.end();) {
        // erase returns the next entry, so the loop advances by itself only when an entry is kept.
        if (it->second.asset.expired()) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
    glyphs->Sweep(frame);
}

void Renderer::State::ApplyClip(const Clip& clip) {
    if (clip == applied) return;
    SDL_RenderSetClipRect(sdl, clip.on ? &clip.rect : nullptr);
    applied = clip;
}

// Takes triangles in local space, moves them to the screen, tints every corner with one colour and
// draws them in a single call. Each three indices form a triangle and must lie inside verts, which
// isn't checked here. A null texture gives plain colour. The clip must have been applied before.
void Renderer::State::Emit(const std::vector<LocalVertex>& verts, const std::vector<int>& indices,
                           const Matrix& m, Color color, SDL_Texture* texture) {
    if (verts.empty() || indices.empty()) return;
    const SDL_Color c = ToSdl(color);
    if (c.a == 0) return;
    std::vector<SDL_Vertex> screen;
    screen.reserve(verts.size());
    for (const LocalVertex& v : verts) {
        Vector3 w = m.MultiplyPoint({v.pos.x, v.pos.y, 0});
        // The world's y counts up from the bottom and SDL's down from the top: on a screen 720
        // high, y 700 becomes 20.
        screen.push_back({{w.x, screenHeight - w.y}, c, {v.uv.x, v.uv.y}});
    }
    // The software rasteriser's fixed-point steps go wrong on triangles a few hundred pixels
    // across, so large ones are halved until small; the halves carry the same mapping.
    std::vector<SDL_Vertex> out;
    out.reserve(indices.size());
    auto mid = [](const SDL_Vertex& a, const SDL_Vertex& b) {
        return SDL_Vertex{
            {(a.position.x + b.position.x) / 2, (a.position.y + b.position.y) / 2},
            a.color,
            {(a.tex_coord.x + b.tex_coord.x) / 2, (a.tex_coord.y + b.tex_coord.y) / 2}};
    };
    auto span = [](const SDL_Vertex& a, const SDL_Vertex& b) {
        return std::max(std::fabs(a.position.x - b.position.x),
                        std::fabs(a.position.y - b.position.y));
    };
    // Cuts a triangle at the middles of its edges into four of half the size. One spanning 600
    // pixels both ways goes through 300 and 150 to 75, three levels and 64 triangles. The depth
    // limit of 8 bounds the work for huge shapes at 65,536 pieces per triangle. The lambda
    // receives itself as self because a lambda can't name itself.
    auto split = [&](auto& self, const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& d,
                     int depth) -> void {
        constexpr float kMaxSpan = 128;
        if (depth >= 8 ||
            (span(a, b) <= kMaxSpan && span(b, d) <= kMaxSpan && span(d, a) <= kMaxSpan)) {
            out.insert(out.end(), {a, b, d});
            return;
        }
        const SDL_Vertex ab = mid(a, b), bd = mid(b, d), da = mid(d, a);
        self(self, a, ab, da, depth + 1);
        self(self, ab, b, bd, depth + 1);
        self(self, da, bd, d, depth + 1);
        self(self, ab, bd, da, depth + 1);
    };
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
        split(split, screen[static_cast<std::size_t>(indices[i])],
              screen[static_cast<std::size_t>(indices[i + 1])],
              screen[static_cast<std::size_t>(indices[i + 2])], 0);
    SDL_RenderGeometry(sdl, texture, out.data(), static_cast<int>(out.size()), nullptr, 0);
}

// Gives the upright box around the four transformed corners. A rotated rect therefore gets a box
// larger than itself, and a mask on it clips to that box. A rect without width or height on screen
// gives nullopt.
std::optional<SDL_Rect> Renderer::State::ScreenBounds(const engine::RectTransform& rt,
                                                      Rect r) const {
    const Matrix m = rt.localToWorldMatrix();
    float x0 = std::numeric_limits<float>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    for (Vector2 p :
         {r.min(), r.max(), Vector2{r.x, r.y + r.height}, Vector2{r.x + r.width, r.y}}) {
        Vector3 w = m.MultiplyPoint({p.x, p.y, 0});
        x0 = std::min(x0, w.x);
        x1 = std::max(x1, w.x);
        y0 = std::min(y0, screenHeight - w.y);
        y1 = std::max(y1, screenHeight - w.y);
    }
    if (!(x1 > x0) || !(y1 > y0)) return std::nullopt;
    // Rounded outward so that partly covered pixels count: 10.4 to 20.2 starts at 10 and is 11
    // wide.
    const int left = static_cast<int>(std::floor(x0)), top = static_cast<int>(std::floor(y0));
    return SDL_Rect{left, top, static_cast<int>(std::ceil(x1)) - left,
                    static_cast<int>(std::ceil(y1)) - top};
}

void Renderer::State::DrawImage(const engine::Image& img, const Matrix& m, Color color,
                                Vector2 offset) {
    using Type = engine::Image::Type;
    using FM = engine::Image::FillMethod;
    // Shapes below are given as fractions of this rect, 0 to 1 from its bottom-left, so the fill
    // code needs neither its size nor the sprite's place in the picture.
    const Rect r = img.drawnRect();
    const auto& sprite = img.activeSprite();
    SDL_Texture* texture = nullptr;
    Vector2 uv0{0, 1}, uv1{1, 0};  // texture coordinates at the rect's bottom-left, top-right
    if (sprite && sprite->texture) {
        texture = Upload(sprite->texture);
        // A sprite whose picture can't be used draws nothing, whereas an image with no sprite goes
        // on as a plain coloured shape.
        if (!texture) return;
        const float tw = static_cast<float>(sprite->texture->width);
        const float th = static_cast<float>(sprite->texture->height);
        // Sprite rects count from the picture's bottom; its rows are stored from the top.
        uv0 = {sprite->rect.x / tw, 1 - sprite->rect.y / th};
        // In a picture 256 high, a sprite at y 64 and 32 high runs from v 0.75 at its bottom to
        // 0.625 at its top.
        uv1 = {(sprite->rect.x + sprite->rect.width) / tw,
               1 - (sprite->rect.y + sprite->rect.height) / th};
    }
    // Position and texture coordinate come from the same fraction, so a partial fill cuts the
    // picture off and doesn't squeeze it. The offset is in local units and moves the position
    // alone.
    auto at = [&](Vector2 f) -> LocalVertex {
        return {{r.x + f.x * r.width + offset.x, r.y + f.y * r.height + offset.y},
                {Lerp(uv0.x, uv1.x, f.x), Lerp(uv0.y, uv1.y, f.y)}};
    };
    auto quad = [&](Vector2 lo, Vector2 hi) {
        Emit({at(lo), at({lo.x, hi.y}), at(hi), at({hi.x, lo.y})}, {0, 1, 2, 0, 2, 3}, m, color,
             texture);
    };
    const float amount = engine::Clamp01(img.fillAmount);
    // Other types are stretched over the whole rect, and a complete fill takes the same path
    // without building a fan.
    if (img.type != Type::Filled || amount >= 1) {
        quad({0, 0}, {1, 1});
        return;
    }
    if (amount <= 0) return;
    // Origin 1 fills from the right or the top: with amount 0.3 the quad covers 0.7 to 1 in place
    // of 0 to 0.3.
    const bool far = img.fillOrigin == 1;
    switch (img.fillMethod) {
        case FM::Horizontal:
            quad({far ? 1 - amount : 0, 0}, {far ? 1 : amount, 1});
            return;
        case FM::Vertical:
            quad({0, far ? 1 - amount : 0}, {1, far ? 1 : amount});
            return;
        default: {
            std::vector<Vector2> fan =
                RadialFan(img.fillMethod, img.fillOrigin, img.fillClockwise, amount);
            std::vector<LocalVertex> verts;
            std::vector<int> indices;
            for (Vector2 f : fan)
                verts.push_back(at(f));
            // Every triangle starts at the centre, index 0: a fan of four points gives 0 1 2 and 0
            // 2 3.
            for (int i = 1; i + 1 < static_cast<int>(fan.size()); ++i)
                indices.insert(indices.end(), {0, i, i + 1});
            Emit(verts, indices, m, color, texture);
        }
    }
}

void Renderer::State::DrawRawImage(const engine::RawImage& img, const Matrix& m, Color color,
                                   Vector2 offset) {
    SDL_Texture* texture = nullptr;
    if (img.texture) {
        texture = Upload(img.texture);
        // As with images, a picture that can't be used hides the graphic, while no picture at all
        // leaves plain colour.
        if (!texture) return;
    }
    const Rect r = img.rectTransform()->rect();
    const Rect uv = img.uvRect;
    // uvRect counts from the picture's bottom, so v is turned over for rows stored from the top.
    auto at = [&](float fx, float fy) -> LocalVertex {
        return {{r.x + fx * r.width + offset.x, r.y + fy * r.height + offset.y},
                {uv.x + fx * uv.width, 1 - (uv.y + fy * uv.height)}};
    };
    Emit({at(0, 0), at(0, 1), at(1, 1), at(1, 0)}, {0, 1, 2, 0, 2, 3}, m, color, texture);
}

// Lays text out in screen pixels and then divides by the scale, because Emit's matrix multiplies
// it back in. The glyphs are thus made at their final size and not enlarged: font size 20 at scale
// 1.5 is drawn from a 30 pixel font. The scale is taken from the x axis alone.
void Renderer::State::DrawText(const engine::Text& text, const Matrix& m, Color color,
                               Vector2 offset, bool oneColor) {
    if (text.text().empty()) return;
    const float ppu = m.MultiplyVector({1, 0, 0}).magnitude();  // pixels per local unit
    const int px = static_cast<int>(std::lround(static_cast<float>(text.fontSize) * ppu));
    if (px < 1 || !(ppu > 0)) return;
    const void* fontKey = nullptr;
    TTF_Font* font = glyphs->FontFor(text.font, px, &fontKey);
    if (!font) return;

    const Rect r = text.rectTransform()->rect();
    // An infinite width means no line is too long to fit, so lines don't wrap.
    const float maxWidth = text.wrap ? r.width * ppu : std::numeric_limits<float>::infinity();
    auto measure = [&](const std::string& s) {
        int w = 0, h = 0;
        TTF_SizeUTF8(font, s.c_str(), &w, &h);
        return static_cast<float>(w);
    };
    // The colour goes in here because rich text can change it within a line. oneColor is set for
    // outline copies, which carry the effect's colour.
    const std::vector<TextLine> lines =
        BreakLines(Tokenize(SplitRichText(text.text(), text.supportRichText, color, oneColor)),
                   maxWidth, measure);

    const float lineHeight = static_cast<float>(TTF_FontLineSkip(font)) * text.lineSpacing;
    // The last line counts with the font's height, not the line step: three lines with step 24 and
    // height 22 make 70.
    const float blockHeight = lineHeight * static_cast<float>(lines.size() - 1) +
                              static_cast<float>(TTF_FontHeight(font));
    const int anchor = static_cast<int>(text.alignment);
    // The alignment counts row by row, three to a row, so 5 is column 2 of row 1: right, centred
    // vertically.
    const int column = anchor % 3, row = anchor / 3;  // 0 left / upper, 1 centre, 2 right / lower
    const float boxW = r.width * ppu, boxH = r.height * ppu;
    const float top = AlignedStart(row, boxH, blockHeight);

    for (std::size_t li = 0; li < lines.size(); ++li) {
        const float left = AlignedStart(column, boxW, lines[li].width);
        const float y = top + static_cast<float>(li) * lineHeight;
        for (const TextPiece& run : ColourRuns(lines[li])) {
            const TextGlyphs::Run& drawn = glyphs->Draw(font, fontKey, px, run.text, frame);
            // A run without a texture is passed over, and the rest of the line keeps its place
            // because each run carries its own x.
            if (!drawn.texture) continue;
            // Pixels of the line box to the text's local space (y up from the rect's top).
            const float x0 = r.x + (left + run.x) / ppu + offset.x;
            const float x1 = x0 + static_cast<float>(drawn.w) / ppu;
            const float y0 = r.y + r.height - y / ppu + offset.y;
            const float y1 = y0 - static_cast<float>(drawn.h) / ppu;
            // Text textures start at the top row, so the upper corners get v 0. The run's colour
            // tints the texture through the vertices.
            Emit({{{x0, y1}, {0, 1}}, {{x0, y0}, {0, 0}}, {{x1, y0}, {1, 0}}, {{x1, y1}, {1, 1}}},
                 {0, 1, 2, 0, 2, 3}, m, run.color, drawn.texture);
        }
    }
}

// Picks the drawing method by the graphic's actual type; a graphic of another type draws nothing.
// The outline flag matters to text alone, as images have one colour anyway.
void Renderer::State::DrawGraphic(const engine::Graphic& g, const Matrix& m, Color color,
                                  Vector2 offset, bool outline) {
    if (auto* img = dynamic_cast<const engine::Image*>(&g))
        DrawImage(*img, m, color, offset);
    else if (auto* raw = dynamic_cast<const engine::RawImage*>(&g))
        DrawRawImage(*raw, m, color, offset);
    else if (auto* text = dynamic_cast<const engine::Text*>(&g))
        DrawText(*text, m, color, offset, outline);
}

// Draws an object and then its descendants. alpha and clip are copies, so what this object changes
// reaches its children but not its siblings. An inactive or destroyed object returns at once and
// hides everything below it.
void Renderer::State::DrawObject(const engine::SceneObject& o, float alpha, Clip clip) {
    if (!o.activeSelf() || o.destroyed()) return;
    const engine::RectTransform* rt = o.rectTransform();
    const engine::Mask* mask = nullptr;
    bool rectMask = false;
    std::vector<const engine::Graphic*> graphics;
    const engine::Outline* outline = nullptr;
    // All components are gathered before anything is drawn, so a group or outline affects the
    // object's graphics wherever it stands in the list.
    for (const auto& c : o.components()) {
        if (c->destroyed() || !c->enabled()) continue;
        if (auto* graphic = dynamic_cast<const engine::Graphic*>(c.get()))
            graphics.push_back(graphic);
        // Group alphas multiply down the tree: 0.5 inside 0.5 gives 0.25. A group that ignores its
        // parents starts afresh from its own value.
        if (auto* group = dynamic_cast<const engine::CanvasGroup*>(c.get()))
            alpha = group->ignoreParentGroups ? group->alpha : alpha * group->alpha;
        else if (auto* m = dynamic_cast<const engine::Mask*>(c.get()))
            mask = m;
        else if (dynamic_cast<const engine::RectMask2D*>(c.get()))
            rectMask = true;
        else if (auto* ol = dynamic_cast<const engine::Outline*>(c.get()))
            outline = ol;
    }
    // A mask may hide its own graphic and still clip the children, which is decided separately
    // below.
    if (rt && !graphics.empty() && !(mask && !mask->showMaskGraphic)) {
        ApplyClip(clip);
        const Matrix m = rt->localToWorldMatrix();
        for (const engine::Graphic* g : graphics) {
            Color color = g->color();
            color.a *= alpha;
            if (outline) {
                Color oc = outline->effectColor;
                // color.a already includes the group alpha. With effect 0.5, graphic 0.8 and group
                // 0.5, the outline gets 0.2 when it follows the graphic and 0.25 when it doesn't.
                oc.a *= outline->useGraphicAlpha ? color.a : alpha;
                const Vector2 d = outline->effectDistance;
                // Four shifted copies go under the graphic, one towards each diagonal; a distance
                // of (1, -1) gives (1, -1), (1, 1), (-1, -1) and (-1, 1). The graphic must come
                // last to cover their middle.
                for (Vector2 off : {d, Vector2{d.x, -d.y}, Vector2{-d.x, d.y}, -d})
                    DrawGraphic(*g, m, oc, off, true);
            }
            DrawGraphic(*g, m, color, {}, false);
        }
    }
    // A mask clips only through an enabled graphic of its own object, as hits do; a rect
    // mask always clips.
    if (rt && ((mask && !graphics.empty()) || rectMask)) {
        // The clip is narrowed after the object's own graphics are drawn, so it holds for the
        // children alone. An empty mask leaves nothing of them to see, and the whole subtree is
        // skipped.
        std::optional<SDL_Rect> bounds = ScreenBounds(*rt, rt->rect());
        if (!bounds) return;
        if (clip.on) {
            SDL_Rect both;
            // Nested masks can only shrink the visible area; without an overlap the children are
            // skipped.
            if (!SDL_IntersectRect(&clip.rect, &*bounds, &both)) return;
            bounds = both;
        }
        clip.on = true;
        clip.rect = *bounds;
    }
    // Children come after their parent and in list order, so later ones cover earlier ones.
    for (const auto& child : o.children())
        DrawObject(*child, alpha, clip);
}

// ---- the immediate-mode GUI, over the game ----

namespace {

// Rounds outward to whole pixels, so a clip doesn't cut off a partly covered edge.
SDL_Rect PixelRect(Rect r) {
    const int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
    return {x0, y0, static_cast<int>(std::ceil(r.x + r.width)) - x0,
            static_cast<int>(std::ceil(r.y + r.height)) - y0};
}

}  // namespace

// GUI rects already count down from the top, so y isn't turned over as it is in Emit.
void Renderer::State::FillRect(Rect r, Color color) {
    const SDL_Color c = ToSdl(color);
    if (c.a == 0 || r.width <= 0 || r.height <= 0) return;
    SDL_SetRenderDrawColor(sdl, c.r, c.g, c.b, c.a);
    const SDL_FRect f{r.x, r.y, r.width, r.height};
    SDL_RenderFillRectF(sdl, &f);
}

// Follows the same layout steps as DrawText, but in screen pixels from the start: there is no
// matrix or scale, and the box's corner is added directly.
void Renderer::State::DrawGuiText(const engine::GuiRecord& r, Rect box) {
    if (r.text.empty() || r.fontSize < 1) return;
    const void* fontKey = nullptr;
    TTF_Font* font = glyphs->FontFor(nullptr, r.fontSize, &fontKey);
    if (!font) return;
    // Runs are cached by text and size alone, so every GUI text is drawn in the regular face.
    auto measure = [&](const std::string& text) {
        int w = 0, h = 0;
        TTF_SizeUTF8(font, text.c_str(), &w, &h);
        return static_cast<float>(w);
    };
    const float maxWidth = r.wordWrap ? box.width : std::numeric_limits<float>::infinity();
    const std::vector<TextLine> lines =
        BreakLines(Tokenize(SplitRichText(r.text, true, r.textColor, false)), maxWidth, measure);
    const float lineHeight = static_cast<float>(TTF_FontLineSkip(font));
    const float blockHeight = lineHeight * static_cast<float>(lines.size() - 1) +
                              static_cast<float>(TTF_FontHeight(font));
    const int anchor = static_cast<int>(r.alignment);
    const int column = anchor % 3, row = anchor / 3;
    const float top = box.y + AlignedStart(row, box.height, blockHeight);
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const float left = box.x + AlignedStart(column, box.width, lines[li].width);
        const float y = top + static_cast<float>(li) * lineHeight;
        for (const TextPiece& run : ColourRuns(lines[li])) {
            const TextGlyphs::Run& drawn = glyphs->Draw(font, fontKey, r.fontSize, run.text, frame);
            if (!drawn.texture) continue;
            const SDL_Color c = ToSdl(run.color);
            // Here the tint is set on the texture itself, since a plain copy has no vertex
            // colours.
            SDL_SetTextureColorMod(drawn.texture, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(drawn.texture, c.a);
            const SDL_FRect dst{left + run.x, y, static_cast<float>(drawn.w),
                                static_cast<float>(drawn.h)};
            SDL_RenderCopyF(sdl, drawn.texture, nullptr, &dst);
            // The run's texture is cached and may be drawn again in another colour, so its tint is
            // put back to neutral.
            SDL_SetTextureColorMod(drawn.texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(drawn.texture, 255);
        }
    }
}

void Renderer::State::DrawGui(const engine::GuiFrame& gui) {
    using Kind = engine::GuiControlKind;
    // Records are painted in their stored order, each under its own clip and with its background
    // first, so text and marks lie on top.
    for (const engine::GuiRecord& r : gui.records) {
        if (!r.visible()) continue;
        Clip clip;
        clip.on = true;
        clip.rect = PixelRect(r.clip);
        ApplyClip(clip);
        if (r.hasBackground) FillRect(r.rect, r.background);
        switch (r.kind) {
            case Kind::Toggle: {
                // The box at the left of the caption, filled when on.
                const float side =
                    std::min(r.rect.height, std::max(8.0f, r.content.x - r.rect.x - 4));
                // With the rect at x 10, 20 high, and the caption at 34, the side is 20 and the
                // box spans 12 to 32, just short of the caption. The side is at least 8 unless the
                // rect is lower than that. The inner square leaves a margin of a fifth on each
                // side.
                const Rect mark{r.rect.x + 2, r.rect.y + (r.rect.height - side) / 2, side, side};
                FillRect(mark, {0.1f, 0.1f, 0.1f, r.textColor.a});
                if (r.on)
                    FillRect({mark.x + side * 0.2f, mark.y + side * 0.2f, side * 0.6f, side * 0.6f},
                             r.textColor);
                DrawGuiText(r, r.content);
                break;
            }
            case Kind::TextField:
                DrawGuiText(r, r.content);
                if (r.focused)  // the caret sits after the text
                    FillRect({r.content.x + r.content.width - 2, r.content.y, 2, r.content.height},
                             r.textColor);
                break;
            // These show their background and no text.
            case Kind::ScrollView:
            case Kind::Scrollbar:
            case Kind::ScrollThumb:
                break;
            default:
                DrawGuiText(r, r.content);
        }
    }
    // Leaves SDL without a clip for whoever draws next.
    ApplyClip(Clip{});
}

// The SDL renderer is borrowed: it is not destroyed here and must outlive this object.
Renderer::Renderer(SDL_Renderer* renderer) : state_(std::make_unique<State>()) {
    state_->sdl = renderer;
    state_->glyphs = std::make_unique<TextGlyphs>(renderer);
}

// Defined here, where State is complete, as its unique_ptr needs for deletion.
Renderer::~Renderer() = default;

// Draws one frame over whatever the target already holds; clearing and presenting are left to the
// caller. The frame number and screen height must be set before any drawing, since the text cache
// and Emit read them.
void Renderer::Draw(engine::Engine& engine) {
    State& s = *state_;
    if (!s.sdl) return;
    ++s.frame;
    s.screenHeight = static_cast<float>(engine.screen().height);
    s.glyphs->FindServiceFont();
    SDL_SetRenderDrawBlendMode(s.sdl, SDL_BLENDMODE_BLEND);
    // Other code may have changed SDL's clip since the last frame, so the remembered clip and the
    // real one are reset together.
    s.applied = Clip{};
    SDL_RenderSetClipRect(s.sdl, nullptr);
    const std::vector<engine::Canvas*> canvases = engine.eventSystems().CanvasesTopFirst();
    // The list has the topmost canvas first, so it is walked backwards to paint the topmost one
    // last.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        engine::Canvas* canvas = *it;
        if (!canvas || !canvas->isActiveAndEnabled()) continue;
        s.DrawObject(*canvas->gameObject(), 1.0f, Clip{});
    }
    s.ApplyClip(Clip{});
    s.DrawGui(engine.gui().lastFrame());
    // Runs after all drawing, when no texture is still needed for this frame.
    s.Sweep();
}

namespace {

// An SDL stream that appends what is written to a byte vector.
size_t AppendToVector(SDL_RWops* stream, const void* data, size_t size, size_t count) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(stream->hidden.unknown.data1);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size * count);
    // The encoder expects the number of items written, not bytes; a smaller number would count as
    // a failed write.
    return count;
}

// Encodes the surface as PNG into out through a stream made of callbacks. On failure error is
// filled, and out may already hold part of the picture.
bool EncodePng(SDL_Surface* surface, std::vector<std::uint8_t>& out, std::string& error) {
    SDL_RWops* stream = SDL_AllocRW();
    if (!stream) {
        error = SDL_GetError();
        return false;
    }
    stream->type = SDL_RWOPS_UNKNOWN;
    // The stream can only be written from front to back: size and seek report failure, and a read
    // gives nothing.
    stream->size = [](SDL_RWops*) -> Sint64 { return -1; };
    stream->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
    stream->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    stream->write = AppendToVector;
    stream->close = [](SDL_RWops*) { return 0; };
    stream->hidden.unknown.data1 = &out;
    // Kept open by the encoder and freed here, whatever the encoder's outcome.
    const bool encoded = IMG_SavePNG_RW(surface, stream, 0) == 0;
    SDL_FreeRW(stream);
    if (!encoded) {
        error = IMG_GetError();
        return false;
    }
    if (out.empty()) {
        error = "the encoder wrote nothing";
        return false;
    }
    return true;
}

}  // namespace

// Draws the current frame into an off-screen surface of the screen's size and saves it. It uses a
// renderer and texture cache of its own, so pictures are uploaded anew for each screenshot. False
// means a failure that has been logged.
bool Screenshot(engine::Engine& engine, const std::string& path) {
    const int w = engine.screen().width, h = engine.screen().height;
    if (w <= 0 || h <= 0) {
        engine::LogError("Screenshot " + path + ": the screen has no size");
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!sdl) {
        engine::LogError("Screenshot " + path + ": no off-screen renderer: " + SDL_GetError());
        // Either step may have failed; freeing a null surface does nothing.
        SDL_FreeSurface(surface);
        return false;
    }
    {
        // The block ends this object, and with it its textures, before the SDL renderer they
        // belong to is destroyed.
        Renderer renderer(sdl);
        // Draw doesn't clear, so the ground is first made opaque black.
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        renderer.Draw(engine);
        // SDL queues drawing commands; they must be carried out before the surface's pixels are
        // read.
        SDL_RenderFlush(sdl);
    }
    SDL_DestroyRenderer(sdl);
    // The picture is encoded in memory first, so the file is replaced whole or not at all.
    std::vector<std::uint8_t> png;
    std::string error;
    bool ok = EncodePng(surface, png, error);
    SDL_FreeSurface(surface);
    if (ok) {
        // A view of the encoded bytes without a copy, so png must stay unchanged until the file is
        // written.
        const std::string_view bytes(reinterpret_cast<const char*>(png.data()), png.size());
        ok = platform_fs::ReplaceFile(path, bytes, platform_fs::kSharedFile, error);
    }
    if (!ok) engine::LogError("Screenshot " + path + " can't be written: " + error);
    return ok;
}

}  // namespace render
