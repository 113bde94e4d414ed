#include "ads/AdManager.h"

namespace K_SDK {

void AdManager::Create() {}
void AdManager::Init() {}
void AdManager::Update() {}
void AdManager::SetPlugin(std::shared_ptr<IAdPlugin>) {}
IAdPlugin* AdManager::Plugin() {
    return nullptr;
}
bool AdManager::IsBannerReady() {
    return false;
}
void AdManager::ShowBannerAd() {}
void AdManager::HideBannerAd() {}
bool AdManager::IsCubeReady() {
    return false;
}
void AdManager::ShowClueAd() {}
void AdManager::HideClueAd() {}
bool AdManager::IsInterAdOk(ADTYPE) {
    return false;
}
bool AdManager::IsInterAd_WaitTimeOk() {
    return false;
}
void AdManager::ShowInterstitialAd_WaitTime(std::function<void()>) {}
void AdManager::ShowInterstitialAd(std::function<void()>, ADTYPE) {}
bool AdManager::IsRewardAdOk(ADTYPE) {
    return false;
}
void AdManager::ShowRewardAd(std::function<void(bool)>, ADTYPE) {}
void AdManager::ExitGame() {}
void AdManager::OnRewardComplete() {}
void AdManager::OnAdRewardClose() {}
void AdManager::RewardFail() {}
void AdManager::OnInterstitialClose() {}
void AdManager::Queue(std::function<void()>) {}

}  // namespace K_SDK
