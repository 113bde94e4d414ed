// Settings of the asset library, the bundle name map read from the resource "abmd5", and the
// path and clock helpers the bundle requests share.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Korvane::Asset {

class AssetConfig {
  public:
    enum class AssetRequestEnum {
        Builtin = 0,
        Remote = 1,
        Webgl = 2,
        Webgl_douyin = 3,
        Webgl_weixin = 4
    };

    struct ABConfig {
        std::string ABName;
        std::string Md5;  // 32 hex digits, or empty
        std::string RealName;
    };

    // Per run; a new engine starts from the defaults.
    static AssetRequestEnum& requestType();
    static std::string& cdnUrl_AppRemote();
    static bool& ShowLog();
    // Kept for configuration files that set it; nothing reads it.
    static bool& IsWebGLEditorLocalRes();

    // Reads "abmd5" (comma-separated items "<bundle>_<md5>", each the bundle's file name) into
    // a fresh map. The built-in kind needs no hashes, so it leaves the map empty.
    static void Parse();
    // Replaces the map with one read from a text of the resource's form.
    static void ParseFrom(std::string_view text);
    // Parses one text of the map's form; rows that don't read are skipped with a warning.
    static std::map<std::string, ABConfig> ParseText(std::string_view text);
    // The name's entry, added as {name, "", name} when the map doesn't list it; none while
    // no map exists.
    static std::optional<ABConfig> GetAbConfig(const std::string& AbName);
    static const std::optional<std::map<std::string, ABConfig>>& ABNameMap();
};

class AssetUtility {
  public:
    static constexpr const char* AssetBundlesFodlerName = "AssetBundles";
    static std::string GetPlatformName();
    // The platform's bundle folder under the streaming assets, or the bundle's file in it.
    // Empty for a name that is not a plain file name.
    static std::string GetAbPath(const std::string& fileName);
    static double NowTime();
    // A name used in a path: not empty, no separators, not "." or "..".
    static bool IsSafeName(std::string_view name);
};

}  // namespace Korvane::Asset
