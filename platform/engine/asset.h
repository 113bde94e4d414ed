// Base of the things loaded from resources and bundles: texts, pictures, sounds, fonts,
// object templates. Shared, immutable once loaded.
#pragma once

#include <string>

namespace engine {

enum class AssetType { Text, Texture, Sprite, Audio, Font, Template };

const char* AssetTypeName(AssetType type);

class Asset {
  public:
    virtual ~Asset() = default;
    virtual AssetType type() const = 0;
    std::string name;
};

}  // namespace engine
