/*
 * Opens SDL_ttf faces and turns strings into textures, keeping both in maps between frames.
 * FindServiceFont picks the font that FontFor uses for texts without their own, so it has to run
 * first. FontFor hands back a face and a key, and Draw takes both with the pixel size to find or
 * render the run. Sweep follows the frame's draws with the same frame number, as any other number
 * would drop the runs just drawn.
 */
#include "platform/render/text_glyphs.h"

#include <filesystem>
#include <system_error>

#include "platform/engine/bundle.h"
#include "platform/engine/log.h"

namespace render {
namespace {

// Where fontconfig puts the CJK font package's face; texts without a font of their own use it
// when no service font is loaded.
constexpr const char* kFallbackFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

}  // namespace

TextGlyphs::TextGlyphs(SDL_Renderer* sdl) : sdl_(sdl) {
    // When this fails, ttf_ stays false and FontFor returns null at once, so the warning is logged
    // here and not per text.
    ttf_ = TTF_Init() == 0;
    if (!ttf_) engine::LogWarning(std::string("Renderer: no text drawing: ") + TTF_GetError());
}

// Must run while the SDL renderer still exists, because destroying a renderer also frees its
// textures. Faces are closed before TTF_Quit shuts down the library they belong to.
TextGlyphs::~TextGlyphs() {
    for (auto& [key, e] : runs_)
        SDL_DestroyTexture(e.run.texture);
    for (auto& [key, e] : fonts_)
        for (auto& [size, f] : e.sizes)
            TTF_CloseFont(f);
    if (ttf_) TTF_Quit();
}

void TextGlyphs::FindServiceFont() {
    auto bundles = engine::AssetBundle::GetAllLoadedAssetBundles();
    // Looked for again only when bundles come or go, or the font found went.
    if (bundles.size() == bundlesSeen_ && serviceFontFound_ == !serviceFont_.expired()) return;
    // The count starts at the largest size_t, so the first call gets past the check above even
    // with no bundles loaded.
    bundlesSeen_ = bundles.size();
    serviceFont_.reset();
    serviceFontFound_ = false;
    for (auto& b : bundles) {
        if (!b || !b->loaded()) continue;
        for (auto& f : b->LoadAllAssets<engine::Font>())
            // Its size is known without unpacking it: that waits for a text to draw.
            if (f && f->size() > 0) {
                serviceFont_ = f;
                serviceFontFound_ = true;
                return;
            }
    }
}

TTF_Font* TextGlyphs::FontFor(const std::shared_ptr<engine::Font>& font, int px, const void** key) {
    if (!ttf_) return nullptr;
    std::shared_ptr<engine::Font> chosen = font ? font : serviceFont_.lock();
    *key = chosen.get();
    auto it = fonts_.find(chosen.get());
    // Entries are keyed by address, and a new font can be allocated where a dead one was.
    // Comparing the owner catches that, so the old font's faces are not used for the new one.
    if (it != fonts_.end() && chosen && it->second.asset.lock() != chosen) {
        // Open faces read from the entry's bytes, so they are closed before the entry is erased.
        for (auto& [size, f] : it->second.sizes)
            TTF_CloseFont(f);
        fonts_.erase(it);
        it = fonts_.end();
    }
    if (it == fonts_.end()) {
        FontEntry e;
        if (chosen) {
            e.asset = chosen;
            e.bytes = chosen->bytes();
        } else {
            e.file = true;
            std::error_code ec;
            if (!std::filesystem::exists(kFallbackFontPath, ec)) {
                e.broken = true;
                engine::LogWarning(std::string("Renderer: no font for texts (") +
                                   kFallbackFontPath + " is missing); texts are not drawn");
            }
        }
        it = fonts_.emplace(chosen.get(), std::move(e)).first;
    }
    FontEntry& e = it->second;
    if (e.broken) return nullptr;
    if (auto s = e.sizes.find(px); s != e.sizes.end()) return s->second;
    // Collections (.ttc) give their first face.
    TTF_Font* f = e.file ? TTF_OpenFontIndex(kFallbackFontPath, px, 0)
                         : TTF_OpenFontIndexRW(
                               SDL_RWFromConstMem(e.bytes.data(), static_cast<int>(e.bytes.size())),
                               1, px, 0);
    if (!f) {
        // One failed size marks the font broken for all sizes, so later calls return null without
        // another attempt or warning.
        e.broken = true;
        engine::LogWarning(std::string("Renderer: font ") +
                           (chosen ? chosen->name : kFallbackFontPath) +
                           " can't be opened: " + TTF_GetError());
        return nullptr;
    }
    e.sizes[px] = f;
    return f;
}

const TextGlyphs::Run& TextGlyphs::Draw(TTF_Font* font, const void* key, int px,
                                        const std::string& run, std::uint64_t frame) {
    // The fallback face has a null key, so "Hello" at 24 pixels is stored as "0:24:Hello".
    std::string name = std::to_string(reinterpret_cast<std::uintptr_t>(key)) + ":" +
                       std::to_string(px) + ":" + run;
    auto it = runs_.find(name);
    if (it == runs_.end()) {
        RunEntry e;
        if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, run.c_str(), {255, 255, 255, 255})) {
            e.run.texture = SDL_CreateTextureFromSurface(sdl_, s);
            e.run.w = s->w;
            e.run.h = s->h;
            SDL_FreeSurface(s);
            if (e.run.texture) {
                SDL_SetTextureBlendMode(e.run.texture, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(e.run.texture, SDL_ScaleModeLinear);
            }
        }
        // A failed render is stored too, with a null texture, so it isn't tried again each frame
        // while the text is shown. The reference returned below stays valid as other runs are
        // added, until Sweep erases this one.
        it = runs_.emplace(std::move(name), e).first;
    }
    it->second.used = frame;
    return it->second.run;
}

void TextGlyphs::Sweep(std::uint64_t frame) {
    for (auto it = fonts_.begin(); it != fonts_.end();) {
        // The fallback file's entry has no asset, so its weak pointer is always expired; the file
        // flag is what keeps it.
        if (!it->second.file && it->second.asset.expired()) {
            for (auto& [size, f] : it->second.sizes)
                TTF_CloseFont(f);
            it = fonts_.erase(it);
        } else {
            ++it;
        }
    }
    // Rendered lines are kept only while some text still shows them.
    for (auto it = runs_.begin(); it != runs_.end();) {
        if (it->second.used != frame) {
            SDL_DestroyTexture(it->second.run.texture);
            it = runs_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace render
