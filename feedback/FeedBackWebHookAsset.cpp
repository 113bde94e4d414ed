/*
 * Supplies the robots' webhook addresses from two sources: a shipped JSON resource that is parsed
 * again on every Load, and per-run settings that start from the build's macros.
 */
#include "feedback/FeedBackWebHookAsset.h"

#include "core/RunLocal.h"
#include "core/hooks.h"
#include "core/log.h"

namespace K_SDK {

namespace {
struct Holder {
    FeedBackSettings s{GAME_FEEDBACK_DINGTALK_URL, GAME_FEEDBACK_FEISHU_URL, 10.0f};
};
Korvane::Core::RunLocal<Holder> settings;
}  // namespace

FeedBackSettings& FeedBackSettings::Get() {
    return settings.get().s;
}

std::optional<FeedBackWebHookAsset> FeedBackWebHookAsset::Load() {
    auto text = Korvane::Core::LoadTextResource(kName);
    if (!text) {
        Log::w(std::string("no ") + kName + " in the resources");
        // A missing resource costs a warning and an empty result, not an exception.
        return std::nullopt;
    }
    return Korvane::Core::JsonUtil::FromJsonByField<FeedBackWebHookAsset>(*text, kName);
}

}  // namespace K_SDK
