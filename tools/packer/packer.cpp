/*
 * Packs content folders into archives the game can mount, refusing files of unknown type or that
 * fail their check. PackContent makes one bundle from each top-level folder, then a resources
 * archive that carries the list of the bundles' MD5 digests, so the bundles must be finished
 * first. For each archive, CollectFolder reads and checks the files and WriteArchive adds a
 * manifest and writes them. The first failure stops the run with false and a message in error.
 * Sorted files and a fixed time stamp keep listing order and build time out of the output.
 */
#include "tools/packer/packer.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "platform/crypto/crypto.h"
#include "platform/engine/decode.h"
#include "platform/engine/json.h"
#include "platform/zip/zip_writer.h"

namespace packer {
namespace {

namespace fs = std::filesystem;

// Suffixes must be lower case, as RuleFor compares them with the lowered file name.
struct TypeRule {
    const char* suffix;
    const char* type;
};
// Longest suffixes first, so templates win over plain JSON.
constexpr TypeRule kRules[] = {
    {".template.json", "template"},
    {".txt", "text"},
    {".json", "text"},
    {".csv", "text"},
    {".bytes", "text"},
    {".png", "texture"},
    {".wav", "audio"},
    {".ttf", "font"},
    {".ttc", "font"},
    {".otf", "font"},
};

std::string Lower(std::string s) {
    // The cast to unsigned char matters for bytes above 127, since std::tolower is undefined for
    // negative values other than EOF.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The first matching rule wins, so "card.template.json" is a template, not text. A name that is
// nothing but a suffix matches no rule, and neither does an unknown extension; both give null.
const TypeRule* RuleFor(const std::string& fileName) {
    const std::string lower = Lower(fileName);
    for (const TypeRule& r : kRules) {
        std::string_view suffix = r.suffix;
        if (lower.size() > suffix.size() && lower.ends_with(suffix)) return &r;
    }
    return nullptr;
}

// An empty file reads as success with no bytes; false means it couldn't be opened or read.
bool ReadFile(const fs::path& path, std::vector<std::uint8_t>* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// What the game would fail on at run time fails the build instead.
bool Check(const PackItem& item, std::string* error) {
    // The text of why decides the result. The decoders fill it from inside the conditions, which
    // is why their branches are empty. Text and font items have no check here and pass.
    std::string why;
    if (item.type == "texture" && !engine::DecodePng(item.bytes, &why)) {
    } else if (item.type == "audio" && !engine::DecodeWav(item.bytes, &why)) {
    } else if (item.type == "template") {
        // The last argument turns exceptions off, so bad JSON comes back as a discarded value.
        // Valid JSON with an array at the top is refused as well.
        auto root = nlohmann::json::parse(item.bytes.begin(), item.bytes.end(), nullptr, false);
        if (root.is_discarded() || !root.is_object()) why = "not a JSON object";
    }
    if (why.empty()) return true;
    *error = item.entry + ": " + why;
    return false;
}

// One part starting with a dot hides the whole path, as in "a/.cache/b.png". Callers pass relative
// paths or bare names, so a dotted folder above the content doesn't count.
bool IsHidden(const fs::path& p) {
    for (const auto& part : p)
        if (part.string().starts_with('.')) return true;
    return false;
}

// A fixed time in the local zone, so the archive's local-time stamps read the same in any
// zone.
time_t FixedStamp() {
    std::tm tm{};
    tm.tm_year = 100;  // 2000-01-01 00:00
    tm.tm_mon = 0;
    tm.tm_mday = 1;
    tm.tm_hour = 12;
    // Lets mktime work out whether summer time applies on that date, so the local hour comes out
    // as set.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

}  // namespace

// Appends to items. Names drop the suffix and keep their case: with keepPaths "ui/icon.png"
// becomes "ui/icon", without it "icon". The entry inside the archive keeps the relative path
// either way.
bool CollectFolder(const fs::path& folder, bool keepPaths, std::vector<PackItem>* items,
                   std::string* error) {
    std::error_code ec;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        fs::path rel = it->path().lexically_relative(folder);
        if (IsHidden(rel)) continue;
        if (it->is_regular_file()) files.push_back(rel);
    }
    // A listing error also ends the loop above, so it has to be told apart from a normal end here.
    if (ec) {
        *error = "can't list " + folder.string() + ": " + ec.message();
        return false;
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& rel : files) {
        const std::string fileName = rel.filename().string();
        const TypeRule* rule = RuleFor(fileName);
        if (!rule) {
            *error = (folder / rel).string() + ": unknown asset type (see the packer's notes)";
            return false;
        }
        PackItem item;
        item.type = rule->type;
        item.entry = rel.generic_string();
        std::string base = keepPaths ? item.entry : fileName;
        // The whole rule suffix goes, not just the last extension: "card.template.json" loses 14
        // characters and leaves "card".
        item.name = base.substr(0, base.size() - std::string_view(rule->suffix).size());
        if (!ReadFile(folder / rel, &item.bytes)) {
            *error = "can't read " + (folder / rel).string();
            return false;
        }
        if (!Check(item, error)) {
            *error = folder.string() + "/" + *error;
            return false;
        }
        items->push_back(std::move(item));
    }
    return true;
}

// Takes the items by value, so it can sort them without touching the caller's list.
bool WriteArchive(std::vector<PackItem> items, const fs::path& outFile, std::string* error) {
    std::sort(items.begin(), items.end(),
              [](const PackItem& a, const PackItem& b) { return a.entry < b.entry; });
    // Names must be unique within a type, ignoring case. "a/Icon.png" and "b/icon.png" clash when
    // packed without paths, while "icon.png" and "icon.txt" can share an archive.
    std::map<std::pair<std::string, std::string>, std::string> byName;  // (type, lower name)
    nlohmann::ordered_json assets = nlohmann::ordered_json::array();
    for (const PackItem& item : items) {
        auto [it, fresh] = byName.emplace(std::make_pair(item.type, Lower(item.name)), item.entry);
        if (!fresh) {
            *error = outFile.filename().string() + ": " + item.type + " assets '" + it->second +
                     "' and '" + item.entry + "' have the same name ignoring case";
            return false;
        }
        if (item.entry == "manifest.json") {
            *error = "manifest.json is a reserved file name";
            return false;
        }
        assets.push_back({{"name", item.name}, {"type", item.type}, {"file", item.entry}});
    }
    const std::string manifest = nlohmann::ordered_json{{"assets", assets}}.dump(1) + "\n";

    std::error_code ec;
    fs::create_directories(outFile.parent_path(), ec);
    // The entries point into manifest and items, so neither may change until the archive is
    // written.
    std::vector<archive::MemoryEntry> entries;
    entries.push_back({"manifest.json", manifest.data(), manifest.size(), true});
    // PNG data is compressed already.
    for (const PackItem& item : items)
        entries.push_back(
            {item.entry, item.bytes.data(), item.bytes.size(), item.type != "texture"});
    return archive::WriteArchive(outFile.string(), entries, FixedStamp(), *error);
}

// Hashes the file as it stands on disk. An empty result means it couldn't be read, since even an
// empty file has a digest.
std::string Md5Hex(const fs::path& file) {
    std::vector<std::uint8_t> bytes;
    if (!ReadFile(file, &bytes)) return {};
    return crypto::HexEncode(crypto::Md5(bytes));
}

bool PackContent(const fs::path& content, const fs::path& out, std::string* error,
                 const std::vector<fs::path>& extraRoots) {
    std::error_code ec;
    if (!fs::is_directory(content, ec)) {
        *error = content.string() + " is not a folder";
        return false;
    }
    std::vector<fs::path> folders;
    std::vector<fs::path> roots{content};
    roots.insert(roots.end(), extraRoots.begin(), extraRoots.end());
    for (const fs::path& root : roots) {
        // Only folders directly under a root become bundles; loose files there are skipped. A
        // "resources" folder is left out in every root, and only the one in content is packed
        // below.
        for (const auto& e : fs::directory_iterator(root, ec))
            if (e.is_directory() && !IsHidden(e.path().filename()) &&
                e.path().filename() != "resources")
                folders.push_back(e.path());
        if (ec) {
            *error = "can't list " + root.string() + ": " + ec.message();
            return false;
        }
    }
    // Sorting by folder name alone keeps the bundle order independent of which root a folder came
    // from.
    std::sort(folders.begin(), folders.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });

    const fs::path bundleDir = out / "StreamingAssets" / "Android";
    std::set<std::string> written;
    std::string abmd5;
    for (const fs::path& folder : folders) {
        // Bundle names are lower case, so "UI" in one root and "ui" in another clash.
        const std::string name = Lower(folder.filename().string());
        if (!written.insert(name).second) {
            *error = "two content folders make the bundle '" + name + "'";
            return false;
        }
        std::vector<PackItem> items;
        if (!CollectFolder(folder, false, &items, error)) return false;
        if (!WriteArchive(std::move(items), bundleDir / name, error)) return false;
        const std::string md5 = Md5Hex(bundleDir / name);
        if (md5.empty()) {
            *error = "can't read back " + (bundleDir / name).string();
            return false;
        }
        if (!abmd5.empty()) abmd5 += ",";
        // Folders audio and ui give "audio_", its digest, a comma, "ui_" and its digest.
        abmd5 += name + "_" + md5;
    }
    // Clears bundles left from earlier runs whose folders are gone. It must follow the loop above,
    // when the set of written names is complete.
    for (const auto& e : fs::directory_iterator(bundleDir, ec))
        if (e.is_regular_file() && !written.count(e.path().filename().string()))
            fs::remove(e.path(), ec);

    // A missing resources folder is fine: the archive then holds just the digest list and the
    // manifest.
    std::vector<PackItem> resources;
    if (fs::is_directory(content / "resources") &&
        !CollectFolder(content / "resources", true, &resources, error))
        return false;
    // A resource of the same name is refused below as a clash.
    PackItem map{"abmd5", "text", "abmd5.txt", {abmd5.begin(), abmd5.end()}};
    resources.push_back(std::move(map));
    return WriteArchive(std::move(resources), out / "resources.bundle", error);
}

}  // namespace packer
