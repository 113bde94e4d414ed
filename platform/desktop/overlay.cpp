/*
 * Lays out and paints, with plain SDL rectangles and SDL_ttf text, what lies over the game's
 * frame, and finds the dialog button under a click. Sizes are written for a 640-wide frame and
 * scaled by the real width. Draw and Click both take the buttons from ButtonRects, so the
 * clickable areas are the painted ones. The help lines are shared by the whole process, while the
 * font and its current size belong to each overlay.
 */
#include "platform/desktop/overlay.h"

#include <algorithm>
#include <string>

#include "platform/engine/log.h"

namespace desktop {
namespace {

// Tried in order, and the first that opens is used, so a preferred font has to stand earlier.
constexpr const char* kFonts[] = {
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};
constexpr int kFontSize = 22;

// Layout in a 640-wide frame, scaled to the frame's width.
float Unit(int width) {
    return static_cast<float>(width) / 640.0f;
}

// Cuts the fraction off, so scaled sizes are whole pixels rounded towards zero.
int Px(float v) {
    return static_cast<int>(v);
}

// Both sides scale with the frame's width. In a 640 x 1136 frame the card is 520 x 360 at (60,
// 388).
SDL_Rect CardRect(int width, int height) {
    const float u = Unit(width);
    const int w = Px(520 * u);
    const int h = Px(360 * u);
    return {(width - w) / 2, (height - h) / 2, w, h};
}

void Fill(SDL_Renderer* r, SDL_Rect box, SDL_Color c) {
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    SDL_RenderFillRect(r, &box);
}

}  // namespace

namespace {
// Built on first use, so lines can be added before an overlay exists.
std::vector<std::string>& Help() {
    static std::vector<std::string> lines = {
        "Mouse: touch, hold and drag (finger 0)",
        "Right-click: pin a finger; again on it: unpin",
        "Pins touch down with the left button",
        "Arrows: tilt 0.5 g while held, 1 g with Shift",
        "Escape: the back key (no effect here)      F1: this help",
    };
    return lines;
}
}  // namespace

const std::vector<std::string>& Overlay::HelpLines() {
    return Help();
}

void Overlay::AddHelpLine(const std::string& line) {
    auto& lines = Help();
    // Only an exactly equal line counts as already there.
    if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
}

Overlay::Overlay() {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        engine::LogWarning(std::string("Desktop: no text in overlays (") + TTF_GetError() + ")");
        return;
    }
    // If none opens, font_ stays null and DrawText draws nothing, while the boxes still appear.
    for (const char* path : kFonts) {
        font_ = TTF_OpenFont(path, kFontSize);
        if (font_) break;
    }
    if (!font_) engine::LogWarning("Desktop: no font for the overlays, drawing them without text");
    if (font_) TTF_SetFontWrappedAlign(font_, TTF_WRAPPED_ALIGN_CENTER);
    fontSize_ = kFontSize;
}

Overlay::~Overlay() {
    // The font has to be closed before the library that made it shuts down.
    if (font_) TTF_CloseFont(font_);
    if (TTF_WasInit() != 0) TTF_Quit();
}

std::vector<SDL_Rect> Overlay::ButtonRects(const Dialog& dialog, int width, int height) {
    const SDL_Rect card = CardRect(width, height);
    const float u = Unit(width);
    const int n = static_cast<int>(dialog.buttons.size());
    // No buttons means no rectangles, and it also keeps the width below from dividing by zero.
    if (n == 0) return {};
    const int gap = Px(16 * u);
    const int h = Px(64 * u);
    // Equal widths with a gap at both edges and between buttons. For two buttons on the 520-wide
    // card at x 60, each is (520 - 48) / 2 = 236 wide, at x 76 and 328.
    const int w = (card.w - gap * (n + 1)) / n;
    std::vector<SDL_Rect> rects;
    for (int i = 0; i < n; ++i)
        rects.push_back({card.x + gap + i * (w + gap), card.y + card.h - gap - h, w, h});
    return rects;
}

bool Overlay::Click(DialogQueue& dialogs, int x, int y, int width, int height) {
    const Dialog* d = dialogs.current();
    if (!d) return false;
    const SDL_Point at{x, y};
    const std::vector<SDL_Rect> rects = ButtonRects(*d, width, height);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (SDL_PointInRect(&at, &rects[i])) {
            // Answering removes the dialog from the queue, so d must not be used after this.
            // Leaving the loop also keeps one click from answering the next dialog as well.
            dialogs.Answer(static_cast<int>(i));
            break;
        }
    }
    // A click beside the buttons counts as taken too, so it doesn't fall through to the game.
    return true;
}

int Overlay::DrawText(SDL_Renderer* renderer, const std::string& text, SDL_Rect box,
                      SDL_Color colour, bool centred) {
    if (!font_ || text.empty() || box.w <= 0) return 0;
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(font_, text.c_str(), colour,
                                                          static_cast<Uint32>(std::max(1, box.w)));
    if (!surface) return 0;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    // Read before the surface is freed. Text larger than the box is limited to the box's size.
    const int w = std::min(surface->w, box.w);
    const int h = std::min(surface->h, box.h);
    SDL_FreeSurface(surface);
    if (!texture) return 0;
    // Source and target have the same size, so text that is too long is cut at the right and
    // bottom instead of being squeezed.
    SDL_Rect src{0, 0, w, h};
    SDL_Rect dst{centred ? box.x + (box.w - w) / 2 : box.x, box.y, w, h};
    if (centred) dst.y = box.y + (box.h - h) / 2;
    SDL_RenderCopy(renderer, texture, &src, &dst);
    SDL_DestroyTexture(texture);
    return h;
}

// Paints from back to front: pins, help bar, then the dialog over both.
void Overlay::Draw(SDL_Renderer* renderer, const DialogQueue& dialogs,
                   const std::vector<WindowInput::Pin>& pins, float pixelsPerPoint) {
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0) return;
    // Without blending the alpha values below would be ignored, and the dimming would hide the
    // game entirely.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    const float u = Unit(width);
    // The texts keep their size to the frame, as the game's own do.
    const int size = std::max(10, Px(kFontSize * u));
    // The font is resized only when the frame's scale changed, and the stored size moves only if
    // that worked, so row heights match the glyphs really drawn.
    if (font_ && size != fontSize_ && TTF_SetFontSize(font_, size) == 0) fontSize_ = size;

    for (const WindowInput::Pin& p : pins) {
        const int r = Px(14 * u);
        // Pins are in window points. At 2 pixels per point, a pin at (100, 50) is centred on pixel
        // (200, 100).
        const int cx = Px(p.at.x * pixelsPerPoint);
        const int cy = Px(p.at.y * pixelsPerPoint);
        Fill(renderer, {cx - r, cy - r, 2 * r, 2 * r}, {255, 80, 40, 200});
        Fill(renderer, {cx - r / 3, cy - r / 3, 2 * (r / 3), 2 * (r / 3)}, {255, 255, 255, 230});
    }

    if (help_) {
        // Each row is the font size plus 6, with 8 pixels above and below the block. Five lines at
        // size 22 make a bar of 5 * 28 + 16 = 156 pixels along the bottom edge.
        const int line = fontSize_ + 6;
        const int n = static_cast<int>(HelpLines().size());
        SDL_Rect bar{0, height - n * line - 16, width, n * line + 16};
        Fill(renderer, bar, {0, 0, 0, 190});
        for (int i = 0; i < n; ++i)
            DrawText(renderer, HelpLines()[static_cast<std::size_t>(i)],
                     {12, bar.y + 8 + i * line, width - 24, line}, {255, 255, 255, 255}, false);
    }

    const Dialog* d = dialogs.current();
    if (!d) return;
    // Dims the whole frame, pins and help included, so the card stands out.
    Fill(renderer, {0, 0, width, height}, {0, 0, 0, 150});
    const SDL_Rect card = CardRect(width, height);
    Fill(renderer, card, {245, 245, 240, 255});
    const int pad = Px(20 * u);
    const int titleH = fontSize_ + 10;
    DrawText(renderer, d->title, {card.x + pad, card.y + pad, card.w - 2 * pad, titleH},
             {20, 20, 20, 255}, true);
    const std::vector<SDL_Rect> rects = ButtonRects(*d, width, height);
    // The message gets what is left between the title and the buttons. In a 640 x 1136 frame at
    // font size 22 that is from y 450 to 658; without buttons it reaches down to the card's
    // padding.
    const int textTop = card.y + pad + titleH + pad / 2;
    const int textBottom = rects.empty() ? card.y + card.h - pad : rects.front().y - pad / 2;
    DrawText(renderer, d->text, {card.x + pad, textTop, card.w - 2 * pad, textBottom - textTop},
             {60, 60, 60, 255}, true);
    // ButtonRects gives one rectangle per button in the same order, so one index serves both. The
    // first button is blue, the others grey.
    for (std::size_t i = 0; i < rects.size(); ++i) {
        Fill(renderer, rects[i],
             i == 0 ? SDL_Color{40, 130, 230, 255} : SDL_Color{150, 150, 150, 255});
        DrawText(renderer, d->buttons[i], rects[i], {255, 255, 255, 255}, true);
    }
}

}  // namespace desktop
