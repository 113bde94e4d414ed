/*
 * Detects the social login SDK by looking its main class up by name, and reads the first app id
 * out of a JSON text resource, logging a different warning for each way the read can fail.
 */
#include "accounts/FacebookSDK_Check.h"

#include "core/hooks.h"
#include "core/json_util.h"
#include "platform/engine/log.h"
#include "platform/engine/registry.h"

namespace Korvane::GooglePGS {

bool FacebookSDK_Check::HaveFBSDK() {
    return engine::TypeRegistry::Get().Find(kMainClass) != nullptr;
}

std::optional<std::string> FacebookSDK_Check::FbId() {
    const auto text = Korvane::Core::LoadTextResource(kResource);
    if (!text) {
        engine::LogWarning("===FacebookSettings 配置文件未找到。");
        return std::nullopt;
    }
    // Parsing with exceptions off turns malformed text into a non-object value, so it leaves
    // through the branch below instead of throwing.
    const Korvane::Core::Json j = Korvane::Core::Json::parse(*text, nullptr, false);
    if (!j.is_object()) {
        engine::LogWarning("===FacebookSettings 类型未找到。");
        return std::nullopt;
    }
    const auto ids = j.find("appIds");
    if (ids == j.end() || !ids->is_array()) {
        engine::LogWarning("===Facebook appIds 属性未找到。");
        return std::nullopt;
    }
    // Just the first entry counts, and an id written as a bare number is refused.
    if (ids->empty() || !(*ids)[0].is_string()) {
        engine::LogWarning("===FacebookSettings appIds 私有属性未找到。");
        return std::nullopt;
    }
    const std::string id = (*ids)[0].get<std::string>();
    engine::LogInfo("Facebook AppID:" + id);
    return id;
}

}  // namespace Korvane::GooglePGS
