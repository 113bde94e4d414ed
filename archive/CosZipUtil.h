// Zips of the cloud archive: the data staged, zipped, size-gated and test-unzipped before an
// upload; a downloaded archive unpacked and moved over the local data.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace K_SDK {

class CosZipUtil {
  public:
    static constexpr std::uintmax_t kMaxZipBytes = 1024000;

    // Main thread; callback on the main thread, once.
    static void ZipData(std::function<void(bool)> onUnZipCallBack, bool isLog);
    static void TestZipFile(const std::string& zipPath, std::function<void(bool)> CallBack);
    static void UnZipData(std::function<void(bool, const std::string&)> onUnZipCallBack,
                          bool moveData);
    static void Logs(const std::string& message);
};

}  // namespace K_SDK
