/*
 * Simulates an ad network whose calls are all static and whose state is one initialised flag, the
 * last configuration and a chosen reward result. "init" sets the flag, which then answers the
 * readiness queries and decides whether a show sends its closing messages.
 */
#include "platform/java/sim_ads.h"

#include <array>
#include <string_view>

#include "platform/java/sim_classes.h"

namespace java {

void SimAdNetworkClass::SetRewardResult(RewardResult result) {
    std::lock_guard guard(lock_);
    reward_ = result;
}

std::string SimAdNetworkClass::config() const {
    std::lock_guard guard(lock_);
    return config_;
}

std::optional<Value> SimAdNetworkClass::Answer(Object* self, std::string_view method,
                                               const Args& args) {
    if (self) return std::nullopt;
    // This mutex is not recursive and stays held while messages are sent, so SendMessageFromJava
    // must not call back into this class before returning.
    std::lock_guard guard(lock_);
    if (method == "init" && FitsSignature(args, "S")) {
        initialised_ = true;
        config_ = As<std::string>(args[0], method);
        return Value{};
    }
    // The remaining methods take no arguments, so one check covers them.
    if (!FitsSignature(args, "")) return std::nullopt;
    static constexpr std::array<std::string_view, 7> kQueries = {
        "isBannerReady",          "isCubeReady",        "isInterstitialReady", "isRewardVideoReady",
        "isFullScreenVideoReady", "isExpressFeedReady", "retryInitSdk"};
    // "retryInitSdk" only reports the flag too; it does not set it.
    for (std::string_view query : kQueries)
        if (method == query) return initialised_;
    if (method == "showRewardVideo") {
        // Before "init" a show is accepted but sends nothing. Afterwards Skipped sends only
        // "RewardClose".
        if (initialised_) {
            // The reward comes before the close, as the maker's classes send them.
            if (reward_ == RewardResult::Watched)
                SendMessageFromJava(kReceiver, "RewardCallBack", "1");
            SendMessageFromJava(kReceiver, "RewardClose", "");
        }
        return Value{};
    }
    if (method == "showInterteristal" || method == "showFullScreenVideo") {
        if (initialised_) SendMessageFromJava(kReceiver, "InterstitialClose", "");
        return Value{};
    }
    static constexpr std::array<std::string_view, 7> kActions = {
        "showBanner",        "hideBanner",        "showCube", "hideCube",
        "showExpressFeedAd", "hideExpressFeedAd", "OnExit"};
    // These are accepted without effect, so callers can tell them from unknown methods, which give
    // nullopt.
    for (std::string_view action : kActions)
        if (method == action) return Value{};
    return std::nullopt;
}

std::vector<std::shared_ptr<SimClass>> MakeAdClasses() {
    return {std::make_shared<SimAdNetworkClass>()};
}

}  // namespace java
