// The SDK test page's back end: handlers that drive the ad facade, purchases, notifications
// and the attribution events, reporting on a text element. In this game it is a page of the
// developer panel ("Test/..."), drawn only in a developer run.
#pragma once

#include <string>

namespace K_SDK {

class Test {
  public:
    // The text element the page reports on.
    struct Text {
        std::string text;
    };

    static void Start(Text* text);

    static void Btn_Buy();
    static void Btn_BuySubscription() {}
    static void GetSubscriptionInfo();
    static void Btn_ShowBanner();
    static void Btn_HideBanner();
    static void ShowWeb(const std::string& Url);
    static void Btn_ShowInter();
    static void Btn_ShowCubeAd();
    static void Btn_HideCubeAd();
    static void Btn_ShowRewardAd();
    static void Btn_VungleRewardAd();
    static void Btn_ShowFeedAd();
    static void Btn_HideFeedAd();
    static void Btn_IsNotificationOpen();
    static void Btn_OpenNotificationSetting();
    static void Btn_InitBDTrack() {}
    static void Btn_loginEvent();
    static void Btn_updateLevelEvent();
    static void Btn_questEvent();
    static void Btn_checkoutEvent();
    static void Btn_purchaseEvent();
    static void Btn_EventV3();
    static void Btn_GDTActionTrack(int) {}
    static void OnApplicationPause(bool) {}

    static Text* m_Text;
    static int level;

  private:
    static void Show(const std::string& text);
};

}  // namespace K_SDK
