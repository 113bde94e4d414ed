/*
 * Builds the privacy and terms page addresses by appending fixed page paths to three site prefixes
 * given by the caller.
 */
#include "accounts/PrivacyUrlAsset.h"

namespace K_SDK::RealName {

// The prefixes are joined unchecked: a partnerSite of "host" gives "host/mirlo/terms_cn.html",
// "host/" would give a double slash, and an empty prefix leaves the bare path.
PrivacyUrlAsset PrivacyUrlAsset::ForHosts(const std::string& cnSite, const std::string& enSite,
                                          const std::string& partnerSite) {
    PrivacyUrlAsset a;
    a.korvane_cn_privacy = cnSite + "/privacy_cn.html";
    a.korvane_cn_terms = cnSite + "/terms_cn.html";
    a.korvane_en_privacy = enSite + "/privacy.html";
    a.korvane_en_terms = enSite + "/terms.html";
    a.mirlo_privacy = partnerSite + "/mirlo/privacy_cn.html";
    a.mirlo_terms = partnerSite + "/mirlo/terms_cn.html";
    a.pru_privacy = partnerSite + "/pru/privacy_cn.html";
    a.pru_terms = partnerSite + "/pru/terms_cn.html";
    a.sela_privacy = partnerSite + "/sela/privacy_cn.html";
    a.sela_terms = partnerSite + "/sela/terms_cn.html";
    a.omvri_privacy = partnerSite + "/omvri/privacy_cn.html";
    a.omvri_terms = partnerSite + "/omvri/terms_cn.html";
    return a;
}

}  // namespace K_SDK::RealName
