// The version table: one row per channel name, handed to the version check's caller as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json_util.h"

namespace K_SDK {

struct VersionInfo {
    std::string name;  // the channel the row is for
    bool update = false;
    float version = 0;
    bool forced = false;
    std::string title;
    std::string content;
    std::string url;
    int splash = 0;
    std::int64_t expirationTime = 0;
    bool showReview = false;
    float excludeReviewVersion = 0;
};
KORVANE_JSON_RECORD(VersionInfo, name, update, version, forced, title, content, url, splash,
                    expirationTime, showReview, excludeReviewVersion)

struct VersionInfos {
    std::vector<VersionInfo> data;

    // The first row whose name is this run's channel name, letter for letter; none (logged)
    // without rows or without that channel's row.
    std::optional<VersionInfo> GetVersionInfo() const;
};
KORVANE_JSON_RECORD(VersionInfos, data)

}  // namespace K_SDK
