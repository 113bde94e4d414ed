// Asset bundles: packed files of assets loaded at run time, by name.
//
// File form (written by tools/packer): a zip archive whose first entry, "manifest.json", is
// {"assets": [{"name": "button", "type": "texture", "file": "button.png"}, ...]} with type one
// of text, texture, audio, font, template; each file is another entry of the archive. A
// texture gives a Texture2D and a Sprite over all of it, both under the asset's name. Names
// are matched ignoring case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/asset.h"

namespace engine {

struct ArchiveZip;

// A packed file read whole and its directory checked; an entry is unpacked (and its checksum
// checked) only when an asset of it is first asked for. Assets handed out are kept, so a
// second load gives the same object; pictures, sprites and sounds only until ReleaseUnused
// finds that no one else holds them (then they load again when asked for). Texts, fonts and
// templates are small and asked for again and again: they stay. Bundles and the resources
// container are both this.
class AssetArchive {
  public:
    ~AssetArchive();
    // Null, with the reason in *error, when the file is missing, damaged or not this form.
    static std::unique_ptr<AssetArchive> Open(const std::string& path, std::string* error);
    static std::unique_ptr<AssetArchive> FromBytes(std::vector<std::uint8_t> bytes,
                                                   std::string* error);

    // Null when there is no such asset or it doesn't decode (logged, naming `owner`).
    std::shared_ptr<Asset> Load(std::string_view name, AssetType type, std::string_view owner);
    std::vector<std::shared_ptr<Asset>> LoadAll(AssetType type, std::string_view owner);
    std::vector<std::string> Names() const;  // sorted
    // The assets handed out that are still alive.
    std::vector<std::shared_ptr<Asset>> Cached() const;
    // How many entries have been unpacked so far.
    int unpacked() const;
    // Lets go of the pictures, sprites and sounds that only this archive still holds, the
    // longest unused first, until the rest fit the unused budget (AssetBundle).
    void ReleaseUnused();

  private:
    AssetArchive();
    struct Entry {
        std::string name;
        AssetType kind;  // Sprite never: textures serve both
        std::string file;
        std::uint64_t index = 0;  // of the file in the archive
        std::uint64_t size = 0;   // unpacked
    };
    // An asset handed out. A texture and the sprite over it know each other, so a frame's
    // look for what is unused needs no lookups.
    struct Held {
        std::shared_ptr<Asset> asset;
        std::uint64_t unusedSince = 0;  // pictures and sounds: since when unused, 0 in use
        Held* partner = nullptr;
    };
    const Entry* Find(std::string_view name, AssetType type) const;
    std::shared_ptr<Asset> Decode(const Entry& entry, AssetType type, std::string_view owner);
    bool Unused(const Held& held) const;

    std::vector<Entry> entries_;  // by name
    // Shared with the fonts not unpacked yet, which may outlive the archive.
    std::shared_ptr<ArchiveZip> zip_;
    using Key = std::pair<int, std::string>;  // (type, lower name)
    std::map<Key, Held> cache_;
    // The textures and sounds of cache_ (pictures and sounds are most of the memory and belong
    // to whatever shows or plays them), walked every frame without the rest.
    std::vector<Held*> releasable_;
    std::uint64_t clock_ = 0;
};

// Something loading over frames. Done on a later Engine::Step than the one it began in;
// `completed` is then called once.
class AssetRequest {
  public:
    virtual ~AssetRequest() = default;
    bool isDone() const { return done_; }
    float progress() const { return done_ ? 1.0f : 0.0f; }
    std::function<void()> completed;

  protected:
    friend void TickAssetRequests();
    virtual void Finish() = 0;
    bool done_ = false;
    std::int64_t startFrame_ = 0;
};

class AssetBundle;

class AssetBundleCreateRequest : public AssetRequest {
  public:
    // Null when the load failed.
    const std::shared_ptr<AssetBundle>& assetBundle() const { return bundle_; }

  private:
    friend class AssetBundle;
    void Finish() override;
    std::string path_;
    std::shared_ptr<AssetBundle> bundle_;
};

class AssetBundleRequest : public AssetRequest {
  public:
    // Null when the bundle has no such asset (or was unloaded meanwhile).
    const std::shared_ptr<Asset>& asset() const { return asset_; }

  private:
    friend class AssetBundle;
    void Finish() override;
    std::weak_ptr<AssetBundle> bundle_;
    std::string name_;
    AssetType type_ = AssetType::Text;
    std::shared_ptr<Asset> asset_;
};

class AssetBundle : public std::enable_shared_from_this<AssetBundle> {
  public:
    // Null (logged) when the file is unreadable, damaged, or a bundle of the same name is
    // already loaded.
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path);
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path);
    // A bundle from bytes already in memory (a download), named as its file would be; null
    // (logged) as for a file.
    static std::shared_ptr<AssetBundle> LoadFromMemory(std::vector<std::uint8_t> bytes,
                                                       const std::string& name);
    // Loaded bundles, in load order.
    static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();
    static void UnloadAllAssetBundles(bool unloadAllLoadedObjects);

    // The file's name.
    const std::string& name() const { return name_; }
    bool loaded() const { return archive_ != nullptr; }

    std::shared_ptr<Asset> LoadAsset(std::string_view name, AssetType type);
    template <class T>
    std::shared_ptr<T> LoadAsset(std::string_view name) {
        return std::static_pointer_cast<T>(LoadAsset(name, T::kType));
    }
    // By name.
    std::vector<std::shared_ptr<Asset>> LoadAllAssets(AssetType type);
    template <class T>
    std::vector<std::shared_ptr<T>> LoadAllAssets() {
        std::vector<std::shared_ptr<T>> out;
        for (auto& a : LoadAllAssets(T::kType))
            out.push_back(std::static_pointer_cast<T>(a));
        return out;
    }
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string_view name, AssetType type);
    template <class T>
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string_view name) {
        return LoadAssetAsync(name, T::kType);
    }
    std::vector<std::string> GetAllAssetNames() const;

    // Later loads give null. With true the bundle also lets go of the assets it handed out
    // (they live on only where someone still holds them); with false they stay alive until
    // the next release of unused assets.
    void Unload(bool unloadAllLoadedObjects);

    // Lets go of the pictures, sprites and sounds that no one but the bundles (loaded or
    // unloaded with false) and the resources hold: what a closed level showed goes with it.
    // TickAssetRequests does this every frame. Each archive (a bundle, the resources) keeps
    // the last released pictures and sounds within a budget, so what a window or level shows
    // again soon needn't be decoded again.
    static void ReleaseUnusedAssets();
    static constexpr std::size_t kDefaultUnusedBudget = 16u << 20;
    static void SetUnusedBudget(std::size_t bytes);
    static std::size_t unusedBudget();

  private:
    friend class AssetBundleCreateRequest;
    struct Key {};

  public:
    AssetBundle(Key, std::string name, std::unique_ptr<AssetArchive> archive);

  private:
    static std::shared_ptr<AssetBundle> Load(const std::string& path);
    static bool NameFree(const std::string& name, const std::string& source);
    static std::shared_ptr<AssetBundle> Keep(std::string name,
                                             std::unique_ptr<AssetArchive> archive);

    std::string name_;
    std::unique_ptr<AssetArchive> archive_;
};

// Releases the unused assets, then finishes the requests begun before this frame. The engine
// calls it once per frame.
void TickAssetRequests();

}  // namespace engine
