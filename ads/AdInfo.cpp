/*
 * Writes an ad record out as ordered JSON and fills one with fixed editor values.
 */
#include "ads/AdInfo.h"

namespace Korvane::Core {

nlohmann::ordered_json AdInfo::ToDic() const {
    nlohmann::ordered_json dic = nlohmann::ordered_json::object();
    dic["ad_platform"] = ad_platform;
    dic["ad_source"] = ad_source;
    dic["ad_unit_name"] = ad_unit_name;
    dic["ad_format"] = ad_format;
    dic["currency"] = currency;
    dic["value"] = revenue;
    dic["ecpm"] = ecpm;
    dic["adType"] = adType;
    return dic;
}

// Overwrites the record in place and returns it for chaining; ecpm is per thousand impressions, so
// 1 / 1000 gives 0.001.
AdInfo& AdInfo::Editor(const std::string& type) {
    ad_platform = ad_source = ad_unit_name = ad_format = "editor";
    ecpm = 1;
    revenue = 0.001;
    currency = "USD";
    adType = type;
    return *this;
}

}  // namespace Korvane::Core
