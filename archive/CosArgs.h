// One request of the cloud archive (also the shape of the key service's answer), its access
// path and the credential text proving the request to the key service; the local staging
// paths.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace K_SDK {

struct CosArgsConfig {
    std::string region, bucket, url, projectName, dataPath;
};

class CosArgs {
  public:
    enum class Type { Data = 0, CrashLog = 1, User = 2, BugData = 3 };

    CosArgs();
    CosArgs(const CosArgsConfig& cfg, Type cosType);

    std::string secretid, secretkey, token;
    std::string region = "ap-chengdu";
    std::string bucket;
    std::string url;
    Type type = Type::Data;
    std::string projectName;
    std::string cosPath;
    // Unix seconds; kept in 64 bits so expiries past 2038 read.
    std::int64_t expire_time = 0;
    std::int64_t start_time = 0;
    std::string savePathDir, savedFileName;
    std::string updateFilePath;
    std::string unionID;
    // The key service's raw answer: it holds the secret, so it is never logged.
    std::string otherStr;
    std::string err_msg;
    int err_code = 0;
    bool showLoading = true;

    std::string GetAccessPath() const;
    std::vector<std::uint8_t> PutCosBytes(std::int64_t time) const;
    std::vector<std::uint8_t> GetCosBytes(std::int64_t time) const;
};

struct COSPostData {
    std::string action;
    std::string credential;

    static std::vector<std::uint8_t> GetBytes(std::int64_t time, const std::string& openid,
                                              const std::string& type, bool isShowLog);
    // The credential text enciphered under the key; none for an empty text.
    static std::optional<std::string> AesEncrypt_ECB(const std::string& text,
                                                     const std::string& key);
    static std::optional<std::string> AesDecrypt_ECB(const std::string& text,
                                                     const std::string& key);
};

struct CosConst {
    static std::string path();
    static std::string downlocalDir();
    static constexpr const char* localFileName = "cosdata.zip";
    static std::string putdataPath();
    static constexpr const char* putdataFileName = "putdata.zip";
    static std::string putlogPath();
    static constexpr const char* putlogFileName = "putlog.zip";
};

// Joins file-system path parts.
std::string CosJoin(const std::string& a, const std::string& b);

}  // namespace K_SDK
