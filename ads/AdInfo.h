// The record of one ad impression or revenue report, as plug-ins hand it to callbacks and to
// the event centre (AdRevenue, AdPlayInfo).
#pragma once

#include <string>

#include "platform/engine/json.h"

namespace Korvane::Core {

struct AdInfo {
    std::string ad_platform;
    std::string ad_source;
    std::string ad_unit_name;
    std::string ad_format;
    std::string currency;
    double ecpm = 0;
    double revenue = 0;
    std::string adType;  // "reward" or "interstital"

    // The fields by name, in the order analytics reports them; the revenue goes as "value".
    nlohmann::ordered_json ToDic() const;
    // A stand-in record for runs without a network.
    AdInfo& Editor(const std::string& adType);
};

}  // namespace Korvane::Core
