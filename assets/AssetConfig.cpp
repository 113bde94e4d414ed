/*
 * Keeps the asset library's settings and its bundle name map, and turns bundle names into file
 * paths. The settings and the map sit in one state, and the settings are handed out by reference,
 * so a change through an accessor is seen by later callers. Parse or ParseFrom must have run
 * before GetAbConfig gives entries; GetAbPath uses those entries to get from a bundle name to its
 * file name.
 */
#include "assets/AssetConfig.h"

#include <cctype>
#include <chrono>
#include <memory>

#include "core/RunLocal.h"
#include "platform/engine/application.h"
#include "platform/engine/asset.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"

namespace Korvane::Asset {
namespace {

struct ConfigState {
    AssetConfig::AssetRequestEnum requestType = AssetConfig::AssetRequestEnum::Builtin;
    std::string cdnUrl;
    bool showLog = false;
    bool isWebGLEditorLocalRes = false;
    std::optional<std::map<std::string, AssetConfig::ABConfig>> map;
};

ConfigState& State() {
    static Core::RunLocal<ConfigState> perRun;
    return perRun.get();
}

std::string_view Trim(std::string_view s) {
    // The cast matters: isspace has no defined result for a negative char, such as a UTF-8 byte
    // where char is signed.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

bool IsMd5(std::string_view s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

AssetConfig::AssetRequestEnum& AssetConfig::requestType() {
    return State().requestType;
}
std::string& AssetConfig::cdnUrl_AppRemote() {
    return State().cdnUrl;
}
bool& AssetConfig::ShowLog() {
    return State().showLog;
}
bool& AssetConfig::IsWebGLEditorLocalRes() {
    return State().isWebGLEditorLocalRes;
}

// Cuts each item at its last underscore, so a bundle name may hold underscores itself: "ui_main_"
// followed by 32 hex digits gives the name "ui_main". An item without an underscore gets an empty
// name and is skipped. Of two items with the same name the later one wins.
std::map<std::string, AssetConfig::ABConfig> AssetConfig::ParseText(std::string_view text) {
    std::map<std::string, ABConfig> out;
    while (!text.empty()) {
        const auto comma = text.find(',');
        const std::string_view item = Trim(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        if (item.empty()) continue;
        // The whole item is the bundle's file name: its name, "_", and the file's hash.
        const auto cut = item.rfind('_');
        const std::string_view name =
            cut == std::string_view::npos ? std::string_view{} : item.substr(0, cut);
        const std::string_view md5 =
            cut == std::string_view::npos ? std::string_view{} : item.substr(cut + 1);
        if (!AssetUtility::IsSafeName(name) || !AssetUtility::IsSafeName(item) || !IsMd5(md5)) {
            engine::LogWarning("abmd5: skipped the malformed item \"" + std::string(item) + "\"");
            continue;
        }
        // Hashes are compared as text later, so they are kept in lower case; RealName keeps the
        // item's own spelling because it names the file.
        std::string lower(md5);
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        out[std::string(name)] = ABConfig{std::string(name), lower, std::string(item)};
    }
    return out;
}

void AssetConfig::Parse() {
    auto& map = State().map;
    // Created before the early returns, so GetAbConfig gives entries even when nothing is read; an
    // earlier map is emptied.
    map.emplace();
    if (requestType() == AssetRequestEnum::Builtin) return;
    auto text = engine::Resources::Load<engine::TextAsset>("abmd5");
    if (!text) return;
    *map = ParseText(text->text());
}

void AssetConfig::ParseFrom(std::string_view text) {
    State().map = ParseText(text);
}

std::optional<AssetConfig::ABConfig> AssetConfig::GetAbConfig(const std::string& AbName) {
    auto& map = State().map;
    if (!map) return std::nullopt;
    auto it = map->find(AbName);
    // An unlisted name is stored as its own file name, so a lookup can grow the map.
    if (it == map->end()) it = map->emplace(AbName, ABConfig{AbName, "", AbName}).first;
    return it->second;
}

const std::optional<std::map<std::string, AssetConfig::ABConfig>>& AssetConfig::ABNameMap() {
    return State().map;
}

std::string AssetUtility::GetPlatformName() {
    return engine::Application::platformFolderName();
}

bool AssetUtility::IsSafeName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

std::string AssetUtility::GetAbPath(const std::string& fileName) {
    const std::string folder = engine::Application::streamingAssetsPath() + "/" + GetPlatformName();
    if (fileName.empty()) return folder;
    std::string real = fileName;
    if (auto config = AssetConfig::GetAbConfig(fileName)) real = config->RealName;
    // Checked after the lookup, on the name that really enters the path; an empty result means
    // there is no file to load.
    if (!IsSafeName(real)) return {};
    return folder + "/" + real;
}

double AssetUtility::NowTime() {
    using namespace std::chrono;
    return static_cast<double>(
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

}  // namespace Korvane::Asset
