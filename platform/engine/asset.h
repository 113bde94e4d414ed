// Things loaded from resources and bundles: texts, pictures, sounds, fonts, object
// templates. Shared and immutable once loaded; the large parts of a picture or a font are
// made on their first read, since a headless run never draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/math.h"

namespace engine {

enum class AssetType { Text, Texture, Sprite, Audio, Font, Template };

const char* AssetTypeName(AssetType type);

class Asset {
  public:
    virtual ~Asset() = default;
    virtual AssetType type() const = 0;
    std::string name;
};

class TextAsset : public Asset {
  public:
    static constexpr AssetType kType = AssetType::Text;
    AssetType type() const override { return kType; }
    std::vector<std::uint8_t> bytes;
    std::string_view text() const {
        return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    }
};

// Bytes made once, on their first read, by what the loader left (a picture to decode, an
// entry to unpack), or given whole. The maker goes once it ran; a failure is logged once,
// naming `what`, and leaves the bytes empty.
class DeferredBytes {
  public:
    // Fills *out, or answers false with the reason in *error.
    using Maker = std::function<bool(std::vector<std::uint8_t>* out, std::string* error)>;
    DeferredBytes() = default;
    DeferredBytes(const DeferredBytes&) = delete;
    DeferredBytes& operator=(const DeferredBytes&) = delete;

    const std::vector<std::uint8_t>& get() const;
    void Set(std::vector<std::uint8_t> bytes);
    // `what` begins the log line of a failure ("texture 'pic' can't be decoded").
    void Defer(Maker maker, std::string what);
    // Made (or failed) already; given bytes count as made.
    bool made() const;

  private:
    void Make() const;
    mutable std::once_flag once_;
    mutable std::vector<std::uint8_t> bytes_;
    mutable Maker maker_;
    std::string what_;
};

// Picture, RGBA 8 bits per channel, rows from the top. One loaded from a bundle knows its size
// from its header and decodes its pixels when they are first read.
class Texture2D : public Asset {
  public:
    static constexpr AssetType kType = AssetType::Texture;
    AssetType type() const override { return kType; }
    int width = 0;
    int height = 0;
    // width * height * 4 bytes; empty when the picture's data turned out damaged (logged).
    const std::vector<std::uint8_t>& pixels() const { return pixels_.get(); }
    void SetPixels(std::vector<std::uint8_t> rgba) { pixels_.Set(std::move(rgba)); }
    void DeferPixels(DeferredBytes::Maker decode, std::string what) {
        pixels_.Defer(std::move(decode), std::move(what));
    }
    bool decoded() const { return pixels_.made(); }
    // What the pixels take once decoded, known from the size alone.
    std::size_t pixelBytes() const {
        return static_cast<std::size_t>(width > 0 ? width : 0) *
               static_cast<std::size_t>(height > 0 ? height : 0) * 4;
    }

  private:
    DeferredBytes pixels_;
};

// A picture to draw: a texture (or a part of it) with a pivot.
class Sprite : public Asset {
  public:
    static constexpr AssetType kType = AssetType::Sprite;
    AssetType type() const override { return kType; }
    std::shared_ptr<const Texture2D> texture;
    Rect rect;                  // pixels of the texture
    Vector2 pivot{0.5f, 0.5f};  // normalised
    float pixelsPerUnit = 100.0f;
};

// Decoded sound: interleaved 16-bit samples.
class AudioClip : public Asset {
  public:
    static constexpr AssetType kType = AssetType::Audio;
    AssetType type() const override { return kType; }
    int channels = 1;
    int frequency = 44100;
    std::vector<std::int16_t> samples;
    float length() const {
        return frequency > 0 && channels > 0
                   ? static_cast<float>(samples.size()) / static_cast<float>(channels * frequency)
                   : 0.0f;
    }
};

// A font file (TrueType or OpenType). One from a bundle is unpacked when its bytes are first
// read, which only drawing a text does.
class Font : public Asset {
  public:
    static constexpr AssetType kType = AssetType::Font;
    AssetType type() const override { return kType; }
    // Empty when there are none (a stand-in font) or its entry turned out damaged (logged).
    const std::vector<std::uint8_t>& bytes() const { return bytes_.get(); }
    void SetBytes(std::vector<std::uint8_t> bytes) {
        size_ = bytes.size();
        bytes_.Set(std::move(bytes));
    }
    void DeferBytes(std::size_t size, DeferredBytes::Maker unpack, std::string what) {
        size_ = size;
        bytes_.Defer(std::move(unpack), std::move(what));
    }
    // The file's size, known before it is unpacked.
    std::size_t size() const { return size_; }
    bool unpacked() const { return bytes_.made(); }

  private:
    DeferredBytes bytes_;
    std::size_t size_ = 0;
};

// An object template: a JSON tree of objects and components (see template.h for the form).
class ObjectTemplate : public Asset {
  public:
    static constexpr AssetType kType = AssetType::Template;
    AssetType type() const override { return kType; }
    nlohmann::ordered_json root;
};

}  // namespace engine
