/*
 * Works out what a cloud archive request needs before it is sent: the access path, the JSON body
 * that proves the request to the key service, and the local staging folders. PutCosBytes and
 * GetCosBytes differ only in the action they name; both encrypt the time and the access path into
 * the credential.
 */
#include "archive/CosArgs.h"

#include <filesystem>

#include "archive/CosSettings.h"
#include "core/build_keys.h"
#include "core/json_util.h"
#include "core/log.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"

namespace K_SDK {

using Korvane::Core::Json;
using Korvane::Core::JsonUtil;

std::string CosJoin(const std::string& a, const std::string& b) {
    return (std::filesystem::path(a) / b).string();
}

CosArgs::CosArgs() : bucket(CosSettings::Get().bucketCN) {}

// The delegated constructor's bucket is replaced by the configured one. The configuration's
// dataPath is not carried over.
CosArgs::CosArgs(const CosArgsConfig& cfg, Type cosType) : CosArgs() {
    region = cfg.region;
    bucket = cfg.bucket;
    url = cfg.url;
    projectName = cfg.projectName;
    type = cosType;
}

// Bug data and user records return first because their paths need no unionID; the other types give
// an empty path without one. Project "omsel", type Data and ID "42" give "omsel/data/42", or
// "data/42" with no project.
std::string CosArgs::GetAccessPath() const {
    if (type == Type::BugData) return "bugdata";
    if (type == Type::User) return "user";
    if (unionID.empty()) {
        Log::e("用户唯一标识为空");
        return {};
    }
    if (bucket.find("felto") != std::string::npos && region != "ap-hongkong") return unionID;
    const std::string kind = type == Type::Data ? "data" : "crashlog";
    if (projectName.empty()) return kind + "/" + unionID;
    return projectName + "/" + kind + "/" + unionID;
}

std::vector<std::uint8_t> CosArgs::PutCosBytes(std::int64_t time) const {
    return COSPostData::GetBytes(time, GetAccessPath(), "put", false);
}

std::vector<std::uint8_t> CosArgs::GetCosBytes(std::int64_t time) const {
    return COSPostData::GetBytes(time, GetAccessPath(), "get", false);
}

std::vector<std::uint8_t> COSPostData::GetBytes(std::int64_t time, const std::string& openid,
                                                const std::string& type, bool isShowLog) {
    // Time 100 and path "data/42" give "korvane:100:data/42".
    const std::string text = "korvane:" + std::to_string(time) + ":" + openid;
    if (isShowLog) engine::LogInfo("credential for " + openid);
    Json j;
    j["action"] = type;
    // If encryption yields nothing, the body is still valid JSON, with an empty credential.
    j["credential"] =
        AesEncrypt_ECB(text, std::string(Korvane::Core::UserRecordKey())).value_or("");
    const std::string body = j.dump();
    return {body.begin(), body.end()};
}

std::optional<std::string> COSPostData::AesEncrypt_ECB(const std::string& text,
                                                       const std::string& key) {
    if (text.empty()) return std::nullopt;
    return JsonUtil::AesEncrypt_ECB(text, key);
}

std::optional<std::string> COSPostData::AesDecrypt_ECB(const std::string& text,
                                                       const std::string& key) {
    if (text.empty()) return std::nullopt;
    return JsonUtil::AesDecrypt_ECB(text, key);
}

std::string CosConst::path() {
    return CosJoin(engine::Application::persistentDataPath(), "cos_temp");
}
std::string CosConst::downlocalDir() {
    return CosJoin(path(), "get");
}
std::string CosConst::putdataPath() {
    return CosJoin(path(), "put");
}
std::string CosConst::putlogPath() {
    return CosJoin(path(), "putlog");
}

}  // namespace K_SDK
