// The privacy and terms page addresses of the maker's sites and a partner studio's, in pairs.
// Nothing reads them while the game runs; the addresses the game opens are build settings.
#pragma once

#include <string>

namespace K_SDK::RealName {

struct PrivacyUrlAsset {
    std::string korvane_cn_privacy, korvane_cn_terms;
    std::string korvane_en_privacy, korvane_en_terms;
    std::string mirlo_privacy, mirlo_terms;
    std::string pru_privacy, pru_terms;
    std::string sela_privacy, sela_terms;
    std::string omvri_privacy, omvri_terms;

    // The pages on the given sites (hosts without a trailing slash).
    static PrivacyUrlAsset ForHosts(const std::string& cnSite, const std::string& enSite,
                                    const std::string& partnerSite);
};

class PrivacyConstUrl {};

}  // namespace K_SDK::RealName
