#include "platform/desktop/dialogs.h"

#include <memory>
#include <string>
#include <utility>

#include "platform/java/bridge.h"
#include "platform/java/sim_classes.h"
#include "platform/vendor/fake_mediation_sdk.h"

namespace desktop {

void DialogQueue::Show(Dialog dialog) {
    dialogs_.push_back(std::move(dialog));
}

void DialogQueue::Answer(int button) {
    if (dialogs_.empty() || button < 0 ||
        button >= static_cast<int>(dialogs_.front().buttons.size()))
        return;
    // The answer may ask the next question: take this one off first.
    Dialog answered = std::move(dialogs_.front());
    dialogs_.pop_front();
    if (answered.answer) answered.answer(button);
}

namespace {

// The helper class whose alert waits for the player; its other methods answer as simulated.
class WindowAppUtils : public java::SimAppUtils {
  public:
    explicit WindowAppUtils(std::shared_ptr<DialogQueue> dialogs) : dialogs_(std::move(dialogs)) {}

  protected:
    std::optional<java::Value> Answer(java::Object* self, std::string_view method,
                                      const java::Args& args) override {
        if (!self || method != "ShowAlert" || !java::FitsSignature(args, "OSSSS"))
            return SimAppUtils::Answer(self, method, args);
        Dialog d;
        d.title = java::As<std::string>(args[1], "title");
        d.text = java::As<std::string>(args[2], "message");
        for (std::size_t i : {3u, 4u}) {
            std::string label = java::As<std::string>(args[i], "button");
            if (!label.empty()) d.buttons.push_back(std::move(label));
        }
        if (d.buttons.empty()) d.buttons.push_back("OK");
        // The alert reports its buttons as "1" and "2", whatever their labels.
        d.answer = [](int button) {
            java::SendMessageFromJava("K_SDK", "AlertCallBack", button == 0 ? "1" : "2");
        };
        dialogs_->Show(std::move(d));
        return java::Value{};
    }

  private:
    std::shared_ptr<DialogQueue> dialogs_;
};

// The simulated SDK whose ads wait for the player before they play out: watched to the end or
// closed early, as the player picks on the card.
class WindowMediationSdk : public vendor::FakeMediationSdk {
  public:
    explicit WindowMediationSdk(std::shared_ptr<DialogQueue> dialogs)
        : dialogs_(std::move(dialogs)) {}

    // One ad at a time, counting its card: a request while a card is up is refused as the SDK
    // refuses one while an ad is on screen; an unready ad, or one asked for while an ad plays,
    // fails as the simulated SDK decides.
    void ShowRewardedAd(const std::string& adUnitId, const std::string& placement,
                        const std::string& customData) override {
        if (cardUp_) return RefuseWhileCardUp(AdKind::Rewarded, adUnitId);
        if (!IsRewardedAdReady(adUnitId) || AnyShowing())
            return FakeMediationSdk::ShowRewardedAd(adUnitId, placement, customData);
        Ask(AdKind::Rewarded, adUnitId, placement, customData);
    }
    void ShowInterstitial(const std::string& adUnitId, const std::string& placement,
                          const std::string& customData) override {
        if (cardUp_) return RefuseWhileCardUp(AdKind::Interstitial, adUnitId);
        if (!IsInterstitialReady(adUnitId) || AnyShowing())
            return FakeMediationSdk::ShowInterstitial(adUnitId, placement, customData);
        Ask(AdKind::Interstitial, adUnitId, placement, customData);
    }

  private:
    void RefuseWhileCardUp(AdKind kind, const std::string& unit) {
        RefuseShow(kind, unit, vendor::MediationErrorCode::FullscreenAdAlreadyShowing,
                   "Another ad is showing");
    }

    void Ask(AdKind kind, const std::string& unit, const std::string& placement,
             const std::string& customData) {
        const bool rewarded = kind == AdKind::Rewarded;
        Dialog d;
        d.title = rewarded ? "Rewarded ad" : "Ad";
        d.text = "A simulated ad (" + unit + (placement.empty() ? "" : ", " + placement) + ")";
        d.buttons = rewarded ? std::vector<std::string>{"Watch to the end", "Close early"}
                             : std::vector<std::string>{"Close"};
        std::weak_ptr<WindowMediationSdk> weak =
            std::static_pointer_cast<WindowMediationSdk>(shared_from_this());
        d.answer = [weak, kind, unit, placement, customData](int button) {
            auto sdk = weak.lock();
            if (!sdk) return;
            sdk->cardUp_ = false;
            // The ad plays out shortly after the click, as the player chose.
            sdk->ScriptShow(kind, unit,
                            button == 0 ? ShowOutcome::Watched(0.2) : ShowOutcome::Skipped(0.2));
            if (kind == AdKind::Rewarded)
                sdk->FakeMediationSdk::ShowRewardedAd(unit, placement, customData);
            else
                sdk->FakeMediationSdk::ShowInterstitial(unit, placement, customData);
        };
        cardUp_ = true;
        dialogs_->Show(std::move(d));
    }

    std::shared_ptr<DialogQueue> dialogs_;
    bool cardUp_ = false;  // main thread: shows are asked and cards answered there
};

}  // namespace

void PresentDeviceDialogs(std::shared_ptr<DialogQueue> dialogs) {
    java::Runtime::Get().Register(std::make_shared<WindowAppUtils>(dialogs));
    vendor::MediationSdk::SetCurrent(std::make_shared<WindowMediationSdk>(std::move(dialogs)));
}

}  // namespace desktop
