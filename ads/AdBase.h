// The base of every ad plug-in: one network's requests forwarded to its bridge, the show
// counters and announcements, and the helpers plug-ins are made and configured with.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ads/ADTYPE.h"
#include "ads/AdMap.h"
#include "ads/AdNetworkAssets.h"
#include "ads/IAdInterface.h"

// Which kind of show a network confirms on screen (see AdBase::OnAdDisplayed).
enum class AdShowKind { Reward = 0, Interstitial = 1, FullScreenVideo = 2 };

class AdBase : public IAdInterface {
  public:
    AdBase() = default;
    ~AdBase() override = default;
    AdBase(const AdBase&) = delete;
    AdBase& operator=(const AdBase&) = delete;

    bool IsInitOk = false;
    // The network's bridge; none means every query answers false and every request is ignored.
    std::shared_ptr<IAdInterface> m_IAd;
    // The callback-style bridge; may be none.
    std::shared_ptr<INewAdInterface> m_INewAd;
    std::string AppID;
    K_SDK::ADTYPE adType = K_SDK::ADTYPE::A_Auto;

    void Init() override {}
    virtual void RegisterInit() {}
    void RetryInitSdk() override {}
    virtual void Update() {}
    bool IsBannerReady(K_SDK::ADTYPE adtype) override;
    void ShowBannerAd(K_SDK::ADTYPE adtype) override;
    void HideBannerAd() override;
    bool IsCubeReady(K_SDK::ADTYPE adtype) override;
    void ShowClueAd(K_SDK::ADTYPE adtype) override;
    void HideClueAd() override;
    bool IsInterAdReady(K_SDK::ADTYPE adtype) override;
    bool IsInterAd_WaitTimeReady(K_SDK::ADTYPE adtype) override;
    void ShowInterstitialAd_WaitTime(K_SDK::ADTYPE adtype) override;
    void ShowInterstitialAd(K_SDK::ADTYPE adtype) override;
    bool IsRewardAdReady(K_SDK::ADTYPE adtype) override;
    void ShowRewardAd(K_SDK::ADTYPE adtype) override;
    void ShowRewardAdConfig() override;
    void ShowRewardAd2() override;
    bool IsFullScreenVideoAdReady() override;
    void ShowFullScreenVideoAd() override;
    bool IsExpressFeedReady(K_SDK::ADTYPE adtype) override;
    void ShowExpressFeedAd(K_SDK::ADTYPE adtype) override;
    void HideExpressFeedAd() override;
    void OnExitGame() override;
    virtual void LoginAccount() {}

    // The callback-style requests, through m_INewAd.
    bool IsInterAdReady(std::string& errorMsg);
    void ShowInterstitialAd(AdInfoAction receivedReward, AdInfoAction startShow,
                            AdInfoAction closeAd);
    bool IsRewardAdReady(std::string& errorMsg);
    void ShowRewardAd(AdInfoAction receivedReward, AdInfoAction startShow, AdInfoAction closeAd);

    // The plug-in reports here that its network has put the ad of its last show request of
    // this kind on screen. The show is counted in the user record and (for the plain requests)
    // announced on the event centre now, once per request: a request the network never
    // displays counts nothing, and a repeated report counts nothing more.
    void OnAdDisplayed(AdShowKind kind);

    // A new plug-in of the type with its key set and its Init run.
    template <class T>
    static std::unique_ptr<T> CreateObj(K_SDK::ADTYPE type) {
        auto ad = std::make_unique<T>();
        ad->adType = type;
        ad->Init();
        return ad;
    }
    // The same, kept in the map; none (with a warning) when the map has the key already.
    template <class T>
    static T* CreateObj(K_SDK::ADTYPE type, K_SDK::AdMap& map) {
        if (map.ContainsKey(type)) {
            WarnCreatedTwice(type);
            return nullptr;
        }
        auto ad = CreateObj<T>(type);
        T* kept = ad.get();
        map.Add(type, std::move(ad));
        return kept;
    }

    // The network's configuration asset for this platform and channel: the resource
    // "KSDK/<platform>/<channel>/<assetName>", else "<assetName>" at the resource root. None,
    // with the native alert, when the channel is unknown or wrong or the asset is missing;
    // jsonStr is then "{}", else the asset as JSON.
    template <class T>
    static std::optional<T> GetConfig(const std::string& assetName, std::string& jsonStr) {
        jsonStr = "{}";
        auto text = LoadConfigText(T::kName, assetName);
        if (!text) return std::nullopt;
        auto asset = K_SDK::AdNetworkAssets::Parse<T>(*text);
        if (!asset) return std::nullopt;
        jsonStr = K_SDK::AdNetworkAssets::ToJson(*asset);
        return asset;
    }

    // The native alert "未配置 <type> 相关ID" when any of the ids is empty.
    static void CheckID(K_SDK::ADTYPE type, const std::vector<std::string>& appID);

  private:
    static void WarnCreatedTwice(K_SDK::ADTYPE type);
    // The asset's text by the path rule of GetConfig; none after the alert.
    static std::optional<std::string> LoadConfigText(std::string_view typeName,
                                                     const std::string& assetName);
    void ExpectDisplay(AdShowKind kind, bool announce);

    struct ExpectedShow {
        bool waiting = false;
        bool announce = false;
    };
    std::array<ExpectedShow, 3> expectedShows_{};
};
