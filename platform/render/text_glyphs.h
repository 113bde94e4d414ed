// Fonts and rendered lines of text for one SDL renderer: a text's own font, else the first
// font a loaded bundle holds, else the system's CJK face. Faces are opened once per pixel
// size and kept until their font asset goes; a rendered run is kept while some text still
// shows it.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/asset.h"

namespace render {

class TextGlyphs {
  public:
    explicit TextGlyphs(SDL_Renderer* sdl);
    ~TextGlyphs();
    TextGlyphs(const TextGlyphs&) = delete;
    TextGlyphs& operator=(const TextGlyphs&) = delete;

    // A run drawn in white, to be tinted by the drawer; no texture when it can't be drawn.
    struct Run {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
    };

    // Looks for the bundles' font again when bundles came or went.
    void FindServiceFont();
    // The face for a text's font at a pixel size, null (logged once) when there is none; key
    // names the font the face came from, for the run cache.
    TTF_Font* FontFor(const std::shared_ptr<engine::Font>& font, int px, const void** key);
    // The run rendered with the face, marked as shown in this frame.
    const Run& Draw(TTF_Font* font, const void* key, int px, const std::string& run,
                    std::uint64_t frame);
    // Closes the faces of fonts that went and drops the runs not shown in this frame.
    void Sweep(std::uint64_t frame);

  private:
    // A font's bytes are copied, so an open face never reads from an asset that went.
    struct FontEntry {
        std::weak_ptr<const engine::Font> asset;
        bool file = false;
        std::vector<std::uint8_t> bytes;
        std::map<int, TTF_Font*> sizes;
        bool broken = false;
    };
    struct RunEntry {
        Run run;
        std::uint64_t used = 0;
    };

    SDL_Renderer* sdl_;
    bool ttf_ = false;
    std::unordered_map<const void*, FontEntry> fonts_;  // the fallback file under null
    std::unordered_map<std::string, RunEntry> runs_;
    std::weak_ptr<engine::Font> serviceFont_;
    bool serviceFontFound_ = false;
    std::size_t bundlesSeen_ = static_cast<std::size_t>(-1);
};

}  // namespace render
