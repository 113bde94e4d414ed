/*
 * Opens zip archives of game assets, decodes an asset when it is asked for, and keeps the loaded
 * bundles and the requests still waiting. Opening checks the whole directory and the manifest, so
 * a later load has only its own entry left to fail on. A load goes from the bundle to its archive,
 * which finds the manifest entry, returns the cached asset or decodes a new one, and keeps a
 * reference to it. Reference counts then decide what is unused: the per-frame tick releases the
 * longest unused pictures and sounds over a byte budget, then finishes requests from earlier
 * frames. The budget, the count of freed bytes and the bundle lists are shared by the whole
 * process.
 */
#include "platform/engine/bundle.h"

#include <malloc.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/engine/decode.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"

namespace engine {
namespace {

// A damaged header could claim any size; nothing shipped comes close to these.
constexpr zip_uint64_t kMaxEntryBytes = 64u << 20;
// Sums the unpacked sizes of all entries, manifest included: four entries of 64 MiB just fit, and
// one more byte is refused.
constexpr zip_uint64_t kMaxArchiveBytes = 256u << 20;

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which
    // bytes above 127 would be where char is signed.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Sprite is left out, so a manifest can't declare one: a sprite is made from a texture entry. On
// an unknown name *out is left as it was.
bool KindFromName(const std::string& s, AssetType* out) {
    for (AssetType t : {AssetType::Text, AssetType::Texture, AssetType::Audio, AssetType::Font,
                        AssetType::Template}) {
        if (s == AssetTypeName(t)) {
            *out = t;
            return true;
        }
    }
    return false;
}

// The kind of manifest entry that serves an asked type.
AssetType EntryKind(AssetType asked) {
    return asked == AssetType::Sprite ? AssetType::Texture : asked;
}

// Closes the archive on every path out of reading it.
struct ZipCloser {
    // zip_discard closes without writing anything back, which suits an archive opened read-only.
    void operator()(zip_t* z) const { zip_discard(z); }
};

// Reads one entry whole; reading on to the end is what makes the archive check the entry's
// checksum.
bool ReadEntry(zip_t* za, zip_uint64_t index, const std::string& name, zip_uint64_t size,
               std::vector<std::uint8_t>* out, std::string* error) {
    zip_file_t* f = zip_fopen_index(za, index, 0);
    if (!f) {
        *error = "entry '" + name + "' can't be opened: " + zip_strerror(za);
        return false;
    }
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    std::size_t got = 0;
    zip_int64_t n = 1;
    // zip_fread may hand over less than asked, so reading goes on until the buffer is full, the
    // entry ends (0) or it fails (negative). An entry of size 0 skips the loop.
    while (got < data.size() && n > 0) {
        n = zip_fread(f, data.data() + got, data.size() - got);
        if (n > 0) got += static_cast<std::size_t>(n);
    }
    std::uint8_t beyond;
    // The entry must hold exactly the size the directory gave. With a stated size of 10, an entry
    // of 8 bytes stops at got == 8, and one of 12 fills the buffer but still yields a byte here;
    // both are refused. *out is written only after this passes.
    if (n < 0 || got != data.size() || zip_fread(f, &beyond, 1) != 0) {
        *error = "entry '" + name + "' is damaged: " + zip_file_strerror(f);
        zip_fclose(f);
        return false;
    }
    zip_fclose(f);
    *out = std::move(data);
    return true;
}

// The directory's files by name, with their index and size, and the manifest read whole.
struct Directory {
    std::map<std::string, std::pair<zip_uint64_t, zip_uint64_t>> files;  // name: index, size
    std::vector<std::uint8_t> manifest;
};

// Only the manifest, which must be the first entry, is unpacked here; the others are listed by
// name with index and size. The manifest isn't put in files. Of two entries with the same name,
// the later one is kept.
bool ReadDirectory(zip_t* za, Directory* dir, std::string* error) {
    zip_int64_t count = zip_get_num_entries(za, 0);
    if (count <= 0) {
        *error = "empty archive";
        return false;
    }
    zip_uint64_t total = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE)) {
            *error = "unreadable entry " + std::to_string(i);
            return false;
        }
        std::string name = st.name;
        if (i == 0 && name != "manifest.json") {
            *error = "first entry is '" + name + "', not manifest.json";
            return false;
        }
        // The sum can't wrap unnoticed: before this line total is at most 256 MiB, so only an
        // enormous st.size could overflow it, and the per-entry limit refuses that size in the
        // same check.
        total += st.size;
        if (st.size > kMaxEntryBytes || total > kMaxArchiveBytes) {
            *error = "entry '" + name + "' is implausibly large";
            return false;
        }
        if (i == 0) {
            if (!ReadEntry(za, i, name, st.size, &dir->manifest, error)) return false;
        } else {
            dir->files[name] = {i, st.size};
        }
    }
    return true;
}

}  // namespace

// ---- AssetArchive ----

// The packed file's bytes and the archive reading them, open for as long as the assets may be
// asked for.
struct ArchiveZip {
    // The zip source reads straight from this buffer without copying it, so the buffer must
    // neither move nor change while za is open. Members are destroyed in reverse order, so za,
    // declared after it, closes first.
    std::vector<std::uint8_t> bytes;
    std::unique_ptr<zip_t, ZipCloser> za;
    int unpacked = 0;

    bool Unpack(std::uint64_t index, const std::string& file, std::vector<std::uint8_t>* out,
                std::string* error) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za.get(), index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
            *error = "entry '" + file + "' is unreadable";
            return false;
        }
        // Counts attempts, so an entry that turns out damaged is counted too. The manifest is read
        // without passing through here and isn't counted.
        ++unpacked;
        return ReadEntry(za.get(), index, file, st.size, out, error);
    }
};

AssetArchive::AssetArchive() = default;
AssetArchive::~AssetArchive() = default;

std::unique_ptr<AssetArchive> AssetArchive::Open(const std::string& path, std::string* error) {
    // A folder (or a device) opens like a file and then throws on the first read.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // A path that doesn't exist or can't be examined passes this check and is reported as "can't
    // open" by the stream below.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        *error = path + " is not a file";
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "can't open " + path;
        return nullptr;
    }
    std::vector<std::uint8_t> bytes;
    // Covers the allocation as well as the reads: a resize that runs out of memory becomes an
    // error message and a null result like the other failures.
    try {
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        in.seekg(0, std::ios::beg);
        if (size < 0 || !in) {
            *error = "can't read " + path;
            return nullptr;
        }
        // The packed file gets 1 MiB more than the unpacked limit, 257 MiB in all, which leaves
        // room for zip headers when the contents are stored uncompressed.
        if (static_cast<std::uint64_t>(size) > kMaxArchiveBytes + (1u << 20)) {
            *error = path + " is implausibly large";
            return nullptr;
        }
        bytes.resize(static_cast<std::size_t>(size));
        in.read(reinterpret_cast<char*>(bytes.data()), size);
        // A file that shrank meanwhile reads short: what was read is what there is.
        bytes.resize(static_cast<std::size_t>(in.gcount()));
    } catch (const std::exception& e) {
        *error = "can't read " + path + ": " + e.what();
        return nullptr;
    }
    if (in.bad()) {
        *error = "can't read " + path;
        return nullptr;
    }
    return FromBytes(std::move(bytes), error);
}

std::unique_ptr<AssetArchive> AssetArchive::FromBytes(std::vector<std::uint8_t> bytes,
                                                      std::string* error) {
    if (bytes.empty()) {
        *error = "empty file";
        return nullptr;
    }
    auto archive = std::unique_ptr<AssetArchive>(new AssetArchive());
    archive->zip_ = std::make_shared<ArchiveZip>();
    ArchiveZip& zip = *archive->zip_;
    // The bytes move to their final place before libzip is given their address. The 0 in the next
    // call tells it not to free them.
    zip.bytes = std::move(bytes);
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t* src = zip_source_buffer_create(zip.bytes.data(), zip.bytes.size(), 0, &zerr);
    if (!src) {
        *error = zip_error_strerror(&zerr);
        zip_error_fini(&zerr);
        return nullptr;
    }
    // On success the archive takes over src and frees it when closed. On failure src still belongs
    // to this function, hence the zip_source_free below. ZIP_CHECKCONS adds stricter consistency
    // checks and fails the open when they don't hold.
    zip.za.reset(zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &zerr));
    if (!zip.za) {
        *error = std::string("not a readable archive: ") + zip_error_strerror(&zerr);
        zip_error_fini(&zerr);
        zip_source_free(src);
        return nullptr;
    }
    zip_error_fini(&zerr);

    Directory dir;
    if (!ReadDirectory(zip.za.get(), &dir, error)) return nullptr;
    const std::vector<std::uint8_t>& manifestBytes = dir.manifest;

    // The last argument turns off parse exceptions, so bad JSON comes back as a discarded value
    // and ends in an error message.
    auto manifest =
        nlohmann::json::parse(manifestBytes.begin(), manifestBytes.end(), nullptr, false);
    if (manifest.is_discarded() || !manifest.is_object() || !manifest.contains("assets") ||
        !manifest["assets"].is_array()) {
        *error = "manifest is not {\"assets\": [...]}";
        return nullptr;
    }
    // Names must be unique within a kind, ignoring case: textures "Hero" and "hero" clash, while a
    // texture and a sound may both be "Hero". Find and the lower-case cache keys rely on this.
    std::set<std::pair<AssetType, std::string>> seen;
    for (auto& item : manifest["assets"]) {
        Entry e;
        if (!item.is_object() || !item.contains("name") || !item["name"].is_string() ||
            !item.contains("type") || !item["type"].is_string() || !item.contains("file") ||
            !item["file"].is_string() || item["name"].get<std::string>().empty()) {
            *error = "manifest entry " + item.dump() + " lacks a name, type or file";
            return nullptr;
        }
        e.name = item["name"].get<std::string>();
        e.file = item["file"].get<std::string>();
        if (!KindFromName(item["type"].get<std::string>(), &e.kind)) {
            *error = "manifest entry '" + e.name + "' has unknown type " + item["type"].dump();
            return nullptr;
        }
        auto file = dir.files.find(e.file);
        if (file == dir.files.end()) {
            *error = "manifest entry '" + e.name + "' names missing file '" + e.file + "'";
            return nullptr;
        }
        e.index = file->second.first;
        e.size = file->second.second;
        if (!seen.emplace(e.kind, Lower(e.name)).second) {
            *error =
                "manifest names " + std::string(AssetTypeName(e.kind)) + " '" + e.name + "' twice";
            return nullptr;
        }
        archive->entries_.push_back(std::move(e));
    }
    // Names() removes only neighbouring duplicates and so needs this order. LoadAll also returns
    // its assets in it.
    std::sort(archive->entries_.begin(), archive->entries_.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return archive;
}

// An exact match wins at once; otherwise the entry that matches ignoring case is returned.
// FromBytes allows one such entry per kind, so which spelling is asked for never changes the
// result. Comparing sizes first avoids lowering names that can't match.
const AssetArchive::Entry* AssetArchive::Find(std::string_view name, AssetType type) const {
    const AssetType kind = EntryKind(type);
    const Entry* folded = nullptr;
    for (const Entry& e : entries_) {
        if (e.kind != kind) continue;
        if (e.name == name) return &e;
        if (!folded && e.name.size() == name.size() && Lower(e.name) == Lower(name)) folded = &e;
    }
    return folded;
}

std::shared_ptr<Asset> AssetArchive::Load(std::string_view name, AssetType type,
                                          std::string_view owner) {
    const Entry* e = Find(name, type);
    if (!e) return nullptr;
    // The key holds the asked type, not the entry's kind, so a sprite and the texture it is made
    // from are cached side by side for one entry. It uses the entry's own name, so "hero" and
    // "HERO" share one asset.
    auto key = std::make_pair(static_cast<int>(type), Lower(e->name));
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second.asset;
    auto asset = Decode(*e, type, owner);
    // A failed decode isn't cached: the next Load tries again and logs again.
    if (asset) {
        asset->name = e->name;
        Held& held = cache_[key];
        held.asset = asset;
        // Only textures and sounds are listed for release by budget. The list and the partner
        // links hold plain pointers into cache_, so its elements must stay in place when others
        // are added or erased.
        if (type == AssetType::Texture || type == AssetType::Audio) releasable_.push_back(&held);
        if (type == AssetType::Sprite) {
            // Decoding the sprite loaded its texture.
            auto tex =
                cache_.find(std::make_pair(static_cast<int>(AssetType::Texture), key.second));
            if (tex != cache_.end()) {
                // The links go both ways: Unused starts from the texture and looks at its sprite,
                // and releasing the texture must find the sprite to drop it too.
                held.partner = &tex->second;
                tex->second.partner = &held;
            }
        }
    }
    return asset;
}

int AssetArchive::unpacked() const {
    return zip_ ? zip_->unpacked : 0;
}

namespace {

constexpr std::size_t kTrimAfterBytes = 4u << 20;

std::size_t& UnusedBudget() {
    static std::size_t bytes = AssetBundle::kDefaultUnusedBudget;
    return bytes;
}

// Freed since the heap was last trimmed.
std::size_t& ReleasedBytes() {
    static std::size_t bytes = 0;
    return bytes;
}

// What a picture or sound counts against the unused budget: its pixels as decoded, whether
// or not they have been.
std::size_t Bytes(const Asset& asset) {
    if (asset.type() == AssetType::Texture)
        return static_cast<const Texture2D&>(asset).pixelBytes();
    if (asset.type() == AssetType::Audio)
        return static_cast<const AudioClip&>(asset).samples.size() * sizeof(std::int16_t);
    return 0;
}

// What freeing it gives back to the heap.
std::size_t HeldBytes(const Asset& asset) {
    // A texture whose pixels were never decoded counts in full against the budget but adds nothing
    // here, so releasing it doesn't bring a heap trim nearer.
    if (asset.type() == AssetType::Texture && !static_cast<const Texture2D&>(asset).decoded())
        return 0;
    return Bytes(asset);
}

// Drops the releasable assets held only here: sprites first, since a sprite holds its texture.
template <class Items, class TypeOf, class AssetOf>
void DropUnused(Items& items, TypeOf typeOf, AssetOf assetOf) {
    // The order lets one call free a pair: dropping an unused sprite lowers its texture's count
    // from 2 to 1, and the next pass then finds the texture unused. assetOf must return a
    // reference, because a copy would itself count as a holder.
    for (AssetType pass : {AssetType::Sprite, AssetType::Texture, AssetType::Audio})
        std::erase_if(items, [&](const auto& item) {
            if (typeOf(item) != pass || assetOf(item).use_count() != 1) return false;
            ReleasedBytes() += HeldBytes(*assetOf(item));
            return true;
        });
}

}  // namespace

// Held by this cache alone; a texture also when its other holder is its unused sprite here.
bool AssetArchive::Unused(const Held& held) const {
    // Take a texture held by the cache and by its cached sprite, so its count is 2. If nothing
    // else holds the sprite, sprite is 1 and 2 == 1 + 1 means unused. If a scene holds the sprite,
    // sprite is 0 and 2 != 1 keeps the texture.
    const long sprite = held.partner && held.partner->asset.use_count() == 1 ? 1 : 0;
    return held.asset.use_count() == 1 + sprite;
}

void AssetArchive::ReleaseUnused() {
    // Every frame: one walk over what was handed out, stamping what fell out of use.
    std::size_t total = 0;
    bool stamped = false;
    for (Held* each : releasable_) {
        Held& held = *each;
        if (!Unused(held)) {
            held.unusedSince = 0;
            continue;
        }
        if (held.unusedSince == 0) {
            // 0 means in use, so stamps start at 1. Everything first found unused in the same walk
            // gets the same stamp, and the clock moves on only after a walk that stamped
            // something. Being used again clears the stamp, so the wait starts over.
            held.unusedSince = clock_ + 1;
            stamped = true;
        }
        total += Bytes(*held.asset);
    }
    if (stamped) ++clock_;
    // The total is this archive's own, so each archive may keep up to the full budget of unused
    // assets.
    if (total <= UnusedBudget()) return;
    // The oldest released go first, until what is left fits the budget.
    std::vector<decltype(cache_)::iterator> order;
    // Sprites are never stamped, as they aren't in releasable_. The sprite erased below is
    // therefore never one of the iterators held in order.
    for (auto it = cache_.begin(); it != cache_.end(); ++it)
        if (it->second.unusedSince != 0) order.push_back(it);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return a->second.unusedSince < b->second.unusedSince;
    });
    for (auto it : order) {
        // With a budget of 10 MB and unused assets of 6, 3 and 4 MB, oldest first, the total is
        // 13: the 6 goes, 7 fits, and the other two stay cached for a quick reload.
        if (total <= UnusedBudget()) break;
        Held& held = it->second;
        // Both sizes are read before the erase, which destroys held and may free the asset.
        total -= Bytes(*held.asset);
        ReleasedBytes() += HeldBytes(*held.asset);
        // Its unused sprite goes with it.
        if (Held* sprite = held.partner) {
            sprite->partner = nullptr;
            cache_.erase(std::make_pair(static_cast<int>(AssetType::Sprite), it->first.second));
        }
        cache_.erase(it);
    }
    // The old list may point at erased elements, so it is rebuilt from what is left in the cache.
    releasable_.clear();
    for (auto& [key, held] : cache_)
        if (key.first == static_cast<int>(AssetType::Texture) ||
            key.first == static_cast<int>(AssetType::Audio))
            releasable_.push_back(&held);
}

// Takes effect at the next ReleaseUnused. With 0, a picture or sound with any bytes goes as soon
// as a walk finds it unused.
void AssetBundle::SetUnusedBudget(std::size_t bytes) {
    UnusedBudget() = bytes;
}

std::size_t AssetBundle::unusedBudget() {
    return UnusedBudget();
}

std::vector<std::shared_ptr<Asset>> AssetArchive::LoadAll(AssetType type, std::string_view owner) {
    std::vector<std::shared_ptr<Asset>> out;
    // An asset that fails to decode is logged by Decode and left out, so the result can be shorter
    // than the list of matching entries.
    for (const Entry& e : entries_)
        if (e.kind == EntryKind(type))
            if (auto a = Load(e.name, type, owner)) out.push_back(std::move(a));
    return out;
}

std::vector<std::shared_ptr<Asset>> AssetArchive::Cached() const {
    std::vector<std::shared_ptr<Asset>> out;
    for (auto& [key, held] : cache_)
        out.push_back(held.asset);
    return out;
}

std::vector<std::string> AssetArchive::Names() const {
    std::vector<std::string> out;
    for (const Entry& e : entries_)
        out.push_back(e.name);
    // A texture and a sound both named "Hero" are listed once; "Hero" and "hero" stay two names.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::shared_ptr<Asset> AssetArchive::Decode(const Entry& entry, AssetType type,
                                            std::string_view owner) {
    std::string error;
    std::vector<std::uint8_t> bytes;
    // The quote after the name is left open on purpose: each message built from this text begins
    // by closing it.
    const std::string what = std::string(owner) + ": " + AssetTypeName(type) + " '" + entry.name;
    // A sprite is made over its texture, which unpacks the entry when it is not loaded. A font
    // is unpacked when its face is first needed, which only drawing does.
    if (type != AssetType::Sprite && type != AssetType::Font &&
        !zip_->Unpack(entry.index, entry.file, &bytes, &error)) {
        LogError(what + "' can't be unpacked: " + error);
        return nullptr;
    }
    std::shared_ptr<Asset> out;
    switch (type) {
        case AssetType::Text: {
            auto t = std::make_shared<TextAsset>();
            t->bytes = std::move(bytes);
            out = t;
            break;
        }
        case AssetType::Font: {
            auto f = std::make_shared<Font>();
            // The callback shares ownership of the zip and copies the index and file name, so it
            // can still unpack the font after this archive is gone. The size is passed now, since
            // the bytes aren't read yet.
            f->DeferBytes(
                static_cast<std::size_t>(entry.size),
                [zip = zip_, index = entry.index, file = entry.file](
                    std::vector<std::uint8_t>* unpacked, std::string* why) {
                    return zip->Unpack(index, file, unpacked, why);
                },
                what + "' can't be unpacked");
            out = f;
            break;
        }
        case AssetType::Texture:
            // Only the header now: the pixels when something first reads them.
            out = DecodePngOnFirstRead(std::move(bytes), what + "' can't be decoded", &error);
            break;
        case AssetType::Sprite: {
            // Goes through Load, not Decode, so the texture is cached, is shared with direct
            // requests for it, and is there for Load to link as the sprite's partner.
            auto tex =
                std::static_pointer_cast<Texture2D>(Load(entry.name, AssetType::Texture, owner));
            if (!tex) return nullptr;  // already logged
            auto s = std::make_shared<Sprite>();
            s->texture = tex;
            s->rect = Rect{0, 0, static_cast<float>(tex->width), static_cast<float>(tex->height)};
            out = s;
            break;
        }
        case AssetType::Audio:
            out = DecodeWav(bytes, &error);
            break;
        case AssetType::Template: {
            // ordered_json keeps object keys in the order they have in the file, where plain json
            // would sort them.
            auto root = nlohmann::ordered_json::parse(bytes.begin(), bytes.end(), nullptr, false);
            if (root.is_discarded())
                error = "not valid JSON";
            else if (!root.is_object())
                error = "not a JSON object";
            else {
                auto t = std::make_shared<ObjectTemplate>();
                t->root = std::move(root);
                out = t;
            }
            break;
        }
    }
    if (!out) LogError(what + "' can't be decoded: " + error);
    return out;
}

// ---- bundles ----

namespace {

// Loaded bundles and requests in flight: the process's, as on a device.
struct BundleState {
    std::vector<std::shared_ptr<AssetBundle>> loaded;
    std::vector<std::shared_ptr<AssetRequest>> pending;
    // What bundles unloaded with false left alive, until no one else holds it.
    std::vector<std::shared_ptr<Asset>> leftAlive;
};

BundleState& State() {
    static BundleState state;
    return state;
}

std::int64_t FrameNow() {
    Engine* e = Engine::Current();
    // Without an engine the frame is 0, so a request made then isn't due until an engine counts
    // past that frame.
    return e ? e->time().frameCount : 0;
}

// The part after the last slash is the bundle's name: "a/ui.bundle" and "b/ui.bundle" are both
// "ui.bundle" and can't be loaded together.
std::string FileName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

AssetBundle::AssetBundle(Key, std::string name, std::unique_ptr<AssetArchive> archive)
    : name_(std::move(name)), archive_(std::move(archive)) {}

bool AssetBundle::NameFree(const std::string& name, const std::string& source) {
    for (auto& b : State().loaded) {
        if (b->name_ == name) {
            LogError("Asset bundle " + source + " can't be loaded: a bundle named '" + name +
                     "' is already loaded");
            return false;
        }
    }
    return true;
}

std::shared_ptr<AssetBundle> AssetBundle::Keep(std::string name,
                                               std::unique_ptr<AssetArchive> archive) {
    auto bundle = std::make_shared<AssetBundle>(Key{}, std::move(name), std::move(archive));
    State().loaded.push_back(bundle);
    return bundle;
}

std::shared_ptr<AssetBundle> AssetBundle::Load(const std::string& path) {
    std::string name = FileName(path);
    // The name is checked before the file is opened, so a clash costs no reading.
    if (!NameFree(name, path)) return nullptr;
    std::string error;
    auto archive = AssetArchive::Open(path, &error);
    if (!archive) {
        LogError("Asset bundle " + path + " can't be loaded: " + error);
        return nullptr;
    }
    return Keep(std::move(name), std::move(archive));
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::vector<std::uint8_t> bytes,
                                                         const std::string& name) {
    if (!NameFree(name, name)) return nullptr;
    std::string error;
    auto archive = AssetArchive::FromBytes(std::move(bytes), &error);
    if (!archive) {
        LogError("Asset bundle " + name + " can't be loaded from memory: " + error);
        return nullptr;
    }
    return Keep(name, std::move(archive));
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path) {
    return Load(path);
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path) {
    auto request = std::make_shared<AssetBundleCreateRequest>();
    request->path_ = path;
    request->startFrame_ = FrameNow();
    State().pending.push_back(request);
    return request;
}

// Loading happens here, not when the request is made, so a name clash is judged now: of two
// requests for one path, the second ends with a null bundle.
void AssetBundleCreateRequest::Finish() {
    bundle_ = AssetBundle::Load(path_);
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() {
    return State().loaded;
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllLoadedObjects) {
    // Works on a copy, since each Unload erases from the list. The copy also keeps every bundle
    // alive until the loop is over.
    auto all = State().loaded;
    for (auto& b : all)
        b->Unload(unloadAllLoadedObjects);
}

std::shared_ptr<Asset> AssetBundle::LoadAsset(std::string_view name, AssetType type) {
    return archive_ ? archive_->Load(name, type, "Asset bundle " + name_) : nullptr;
}

std::vector<std::shared_ptr<Asset>> AssetBundle::LoadAllAssets(AssetType type) {
    if (!archive_) return {};
    return archive_->LoadAll(type, "Asset bundle " + name_);
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(std::string_view name,
                                                                AssetType type) {
    auto request = std::make_shared<AssetBundleRequest>();
    // Held weakly, so a waiting request doesn't keep the bundle alive. If the bundle is gone by
    // then, the request still completes, without an asset.
    request->bundle_ = weak_from_this();
    request->name_ = std::string(name);
    request->type_ = type;
    request->startFrame_ = FrameNow();
    State().pending.push_back(request);
    return request;
}

void AssetBundleRequest::Finish() {
    auto bundle = bundle_.lock();
    if (bundle) asset_ = bundle->LoadAsset(name_, type_);
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    return archive_ ? archive_->Names() : std::vector<std::string>{};
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    // The cached assets must be collected before the archive is reset, as the cache goes with it.
    // With true they aren't kept here, but one that something else holds lives on through that
    // reference. On a second Unload archive_ is already null and nothing is added.
    if (archive_ && !unloadAllLoadedObjects) {
        auto& alive = State().leftAlive;
        for (auto& asset : archive_->Cached())
            alive.push_back(std::move(asset));
    }
    archive_.reset();
    auto& loaded = State().loaded;
    // This may drop the last reference to the bundle, so it comes last and no member is touched
    // after it.
    std::erase_if(loaded,
                  [this](const std::shared_ptr<AssetBundle>& b) { return b.get() == this; });
}

void AssetBundle::ReleaseUnusedAssets() {
    for (auto& bundle : State().loaded)
        if (bundle->archive_) bundle->archive_->ReleaseUnused();
    // Assets left by unloaded bundles get no budget: a sprite, texture or sound goes on the first
    // call that finds no other holder.
    DropUnused(
        State().leftAlive, [](const std::shared_ptr<Asset>& a) { return a->type(); },
        [](const std::shared_ptr<Asset>& a) -> const std::shared_ptr<Asset>& { return a; });
    Resources::ReleaseUnused();
    // Pictures are large and come and go with levels; the allocator keeps what they leave in
    // the middle of its heap unless asked to hand it back.
    if (ReleasedBytes() >= kTrimAfterBytes) {
        ReleasedBytes() = 0;
        ::malloc_trim(0);
    }
}

void TickAssetRequests() {
    // Runs even when no request is pending, and before requests finish, so what they load now is
    // first judged for release on the next tick.
    AssetBundle::ReleaseUnusedAssets();
    auto& pending = State().pending;
    if (pending.empty()) return;
    const std::int64_t now = FrameNow();
    std::vector<std::shared_ptr<AssetRequest>> due;
    std::erase_if(pending, [&](const std::shared_ptr<AssetRequest>& r) {
        // A request never finishes in the frame it was made: one made in frame 10 waits through
        // that frame's tick and is due from frame 11.
        if (r->startFrame_ >= now) return false;
        due.push_back(r);
        return true;
    });
    // Due requests have already left pending, because Finish and the callbacks may add new ones to
    // it. Those carry the current frame and wait for a later tick.
    for (auto& r : due) {
        r->Finish();
        r->done_ = true;
        if (!r->completed) continue;
        // Called through a copy, so a callback that replaces completed doesn't destroy the
        // function while it runs. done_ is already set, so the callback sees a finished request.
        auto fn = r->completed;
        try {
            fn();
        } catch (const std::exception& e) {
            // An exception from one callback is logged and stops there, so the remaining due
            // requests still finish.
            LogException(e.what(), "asset load callback");
        } catch (...) {
            LogException("unknown exception", "asset load callback");
        }
    }
}

}  // namespace engine
