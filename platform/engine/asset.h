// Things loaded from resources and bundles: texts, pictures, sounds, fonts, object
// templates. Shared and immutable once loaded.
#pragma once

#include <cstdint>
#include <memory>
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

// Decoded picture, RGBA 8 bits per channel, rows from the top.
class Texture2D : public Asset {
  public:
    static constexpr AssetType kType = AssetType::Texture;
    AssetType type() const override { return kType; }
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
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

// A font file's bytes (TrueType or OpenType).
class Font : public Asset {
  public:
    static constexpr AssetType kType = AssetType::Font;
    AssetType type() const override { return kType; }
    std::vector<std::uint8_t> bytes;
};

// An object template: a JSON tree of objects and components (see template.h for the form).
class ObjectTemplate : public Asset {
  public:
    static constexpr AssetType kType = AssetType::Template;
    AssetType type() const override { return kType; }
    nlohmann::ordered_json root;
};

}  // namespace engine
