// Where the bug reports' group robots are reached. The shipped asset leaves the addresses
// empty: they carry the robots' tokens, so a deployment fills them in (the asset, or the
// build settings the empty fields fall back to).
#pragma once

#include <optional>
#include <string>

#include "core/json_util.h"

namespace K_SDK {

struct FeedBackWebHookAsset {
    static constexpr const char* kName = "FeedBackWebHookAsset";

    std::string dingtalkWebhookUrl;
    std::string feishuWebhookUrl;
    std::string wechatWebhookUrl;

    // The shipped resource; none when it is missing or unreadable.
    static std::optional<FeedBackWebHookAsset> Load();
};
KORVANE_JSON_RECORD(FeedBackWebHookAsset, dingtalkWebhookUrl, feishuWebhookUrl, wechatWebhookUrl)

// The run's feedback settings: the build's webhook addresses (empty unless the build was given
// them) and how long a robot may take to answer. Each engine run starts from the build's values.
struct FeedBackSettings {
    std::string dingtalkWebhookUrl;
    std::string feishuWebhookUrl;
    // Game-independent (unscaled) seconds; a robot that has not answered by then has failed.
    float timeoutSeconds = 10.0f;

    static FeedBackSettings& Get();
};

}  // namespace K_SDK
