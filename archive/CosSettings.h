// The archive's build settings as the run reads them: buckets, key-service addresses (Base64),
// time-service hosts and the storage domain. Each engine run starts from the build's values;
// tests point them at loopback peers before the first operation.
#pragma once

#include <functional>
#include <string>

namespace K_SDK {

struct CosSettings {
    std::string bucketCN, bucketFeltoCN, bucketFeltoEN, bucketBug;
    std::string keyUrlCN, keyUrlFelto, keyUrlEN, keyUrlBug;  // Base64 of the address
    std::string timeHostCN, timeHostEN, timeHostPlay;
    std::string storageDomain;
    // Requests to the storage peer use HTTPS; a plain-HTTP peer is taken only on loopback.
    bool storageHttps = true;
    // Reports of failures ("cos_exc"), filled by the analytics when it starts. Empty: dropped.
    std::function<void(const std::string& key, const std::string& value)> cosExc;

    static CosSettings& Get();
};

// CosAnalytics.CosExc.
void CosExc(const std::string& key, const std::string& value);

}  // namespace K_SDK
