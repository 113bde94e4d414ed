// The per-build settings that the build pipeline writes into the text resource "BuildSet":
// a JSON object with "db", "isAppBundle", "customArgs", "privacyUrl", "termsUrl" and
// "channelName". Missing keys keep the defaults; a resource that is missing or does not read
// gives all defaults.
#pragma once

#include <string>

#include "core/json_util.h"

namespace K_SDK {

class BuildSetting {
  public:
    int db = 0;  // 500 marks a debug build
    bool isAppBundle = false;
    std::string customArgs;
    std::string privacyUrl;
    std::string termsUrl;
    std::string channelName;  // a ChannelID member name

    static constexpr const char* kResourcePath = "BuildSet";

    // The cached record, loaded on first use.
    static BuildSetting Setting();
    // Drops the cached record; the next read loads the resource again.
    static void ReLoad();

    static bool IsAppBundle();
    static bool IsDB();
    static std::string CustomArgs();
    static std::string PrivacyUrl();
    static std::string TermsUrl();
    static std::string ChannelName();
    // The values change only through the resource; these setters do nothing.
    static void set_IsAppBundle(bool) {}
    static void set_IsDB(bool) {}
    static void set_CustomArgs(const std::string&) {}
    static void set_PrivacyUrl(const std::string&) {}
    static void set_TermsUrl(const std::string&) {}
    static void set_ChannelName(const std::string&) {}
};

KORVANE_JSON_RECORD(BuildSetting, db, isAppBundle, customArgs, privacyUrl, termsUrl, channelName)

}  // namespace K_SDK
