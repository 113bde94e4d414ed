// Resources shipped inside the app, by path ("BuildSet", "cfg_data/xx", "Fonts/foo"), read
// from the one resources container the packer builds (same form as an asset bundle).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/asset.h"

namespace engine {

class Resources {
  public:
    // Replaces what was mounted before. False (logged) when the container can't be read;
    // nothing is mounted then.
    static bool Mount(const std::string& containerPath);
    static void Unmount();
    static bool mounted();

    // Lets go of the pictures, sprites and sounds loaded from here that no one else holds.
    static void ReleaseUnused();

    // Null when there is no such resource of that type. Loaded assets are kept, so a second
    // load gives the same object (pictures and sounds while someone holds them).
    static std::shared_ptr<Asset> Load(std::string_view path, AssetType type);
    template <class T>
    static std::shared_ptr<T> Load(std::string_view path) {
        return std::static_pointer_cast<T>(Load(path, T::kType));
    }
};

}  // namespace engine
