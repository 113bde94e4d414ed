// The picture cache of the self-promotion popup: one PNG per picture address in the
// persistent data folder, named by a stable hash of the address. Pictures come only over
// HTTPS, within a size and a pixel cap; one fetch per address runs at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/engine/asset.h"

class SelfADPictureCache {
  public:
    static constexpr std::size_t kMaxPictureBytes = 2u * 1024u * 1024u;
    static constexpr int kMaxPictureSide = 2048;

    // One fetch of one address; done once its answer has been handled.
    struct Fetch {
        bool done = false;
        std::shared_ptr<engine::Texture2D> texture;  // none when it failed
    };

    // FNV-1a over the address's bytes, read as a signed 32-bit number.
    static std::int32_t UrlHash(std::string_view url);
    // <persistent data folder>/<hash>.png
    static std::string CachePath(const std::string& url);
    static bool IsHttpsUrl(std::string_view url);

    // The cached picture; a file that no longer decodes is deleted, so it is fetched again.
    static std::shared_ptr<engine::Texture2D> ReadCached(const std::string& url);
    // The fetch in flight for the address, or a new one, which caches the picture on success.
    static std::shared_ptr<Fetch> Request(const std::string& url);

    // PNG bytes within both caps, decoded; none (the reason in *error) otherwise. The pixel
    // cap is read from the header, before any pixel is decoded.
    static std::shared_ptr<engine::Texture2D> Decode(std::span<const std::uint8_t> bytes,
                                                     std::string* error);
};
