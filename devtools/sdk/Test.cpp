/*
 * Drives the ad, purchase, notification and attribution services by hand and reports as page text
 * or log lines. Start stores the text element and sets the callbacks, which report when a service
 * answers later; the handlers act at once when called. All state is static: one text element and
 * one level counter. While the element is null, Show drops its text.
 */
#include "devtools/sdk/Test.h"

#include <any>

#include "ads/AdManager.h"
#include "analytics/AnalyzeAsset.h"
#include "core/EventCenter.h"
#include "core/json_util.h"
#include "core/tools.h"
#include "facade/KSDK.h"
#include "platform/engine/log.h"
#include "platform/vendor/local_notifications.h"
#include "purchases/IAPManager.h"
#include "purchases/IAPResult.h"

namespace K_SDK {

using Korvane::Core::EventCenter;
using Korvane::Core::EventCenterName;

// Not owned: the element must stay alive as long as it is set here, since the callbacks from Start
// write through this pointer whenever they fire.
Test::Text* Test::m_Text = nullptr;
int Test::level = 0;

namespace {
// The owner of the page's event listeners: an entry without one would be dropped at its first
// send without being called.
const int kListenerOwner = 0;
}  // namespace

void Test::Show(const std::string& text) {
    if (m_Text) m_Text->text = text;
}

// The element is stored first, so a callback that fires during the setup below already has a place
// to report. A null Instance skips only its own step. The lambdas capture nothing and reach the
// element through Show, so after a second Start they write to the new one.
void Test::Start(Text* text) {
    m_Text = text;
    if (KSDK* sdk = KSDK::Instance()) sdk->Init();
    if (IAPManager* iap = IAPManager::Instance())
        iap->OnExtraGameData = [](bool success, const IAPResult& result) {
            if (!success) return;
            engine::LogInfo("-----补单----购买成功! " + result.ID);
            Show("商品:" + result.ID + "--补单--购买成功!");
        };
    vendor::LocalNotifications::SetOnNotificationClick([](const std::string& id) {
        engine::LogInfo("===OnNotificationClick===:" + id);
        Show("这是点击通知的ID:" + id);
    });
    AdManager::OnRewardClose() = [] { Show("激励视频关闭了"); };
    engine::LogInfo("AppVersionCode:" + Tools::GetAppVersionCode());
    engine::LogInfo("=========Test.Start()==============");
    // Start may run again (the page is rebuilt): one listener, not one a start. Added beside
    // the others rather than replacing them: the page lives in the game, whose ad facade
    // listens to the same close and would otherwise never end its rewarded requests.
    EventCenter::RemoveEvent(&kListenerOwner);
    // The removal by owner has to come before both adds; after them it would take away what was
    // just added.
    EventCenter::AddEvent(&kListenerOwner, EventCenterName::RewardClose,
                          [] { Show("激励视频关闭了"); });
    EventCenter::AddEvent(&kListenerOwner, EventCenterName::PlayVideoName, [](const std::any& arg) {
        // The pointer form of any_cast gives null instead of throwing when the payload is not
        // exactly a std::string; a const char* payload, for instance, is logged with an empty
        // name.
        const auto* name = std::any_cast<std::string>(&arg);
        engine::LogInfo("=========================播放 " + (name ? *name : std::string()) +
                        " 广告");
    });
}

void Test::Btn_Buy() {
    engine::LogInfo("AppVersionCode:" + Tools::GetAppVersionCode());
}

void Test::GetSubscriptionInfo() {
    IAPManager* iap = IAPManager::Instance();
    if (!iap) return;
    if (auto info = iap->GetSubscriptionInfoByID(""))
        engine::LogInfo(Korvane::Core::JsonUtil::ToJson(*info));
}

void Test::Btn_ShowBanner() {
    if (AdManager* ads = AdManager::Instance()) ads->ShowBannerAd();
}

// The text appears whether or not there was a manager to call, so it confirms the press and not
// the result.
void Test::Btn_HideBanner() {
    if (AdManager* ads = AdManager::Instance()) ads->HideBannerAd();
    Show("隐藏底部广告");
}

void Test::ShowWeb(const std::string& Url) {
    if (KSDK* sdk = KSDK::Instance()) sdk->ShowWeb(Url);
}

// A missing manager and an ad that is not ready end in the same log line; the page text stays as
// it was.
void Test::Btn_ShowInter() {
    AdManager* ads = AdManager::Instance();
    if (ads && ads->IsInterAdOk(ADTYPE::A_Auto))
        ads->ShowInterstitialAd(ADTYPE::A_Auto);
    else
        engine::LogInfo("插页广告未准备好");
}

void Test::Btn_ShowCubeAd() {
    if (AdManager* ads = AdManager::Instance()) ads->ShowClueAd();
}

void Test::Btn_HideCubeAd() {
    if (AdManager* ads = AdManager::Instance()) ads->HideClueAd();
}

// Without a ready ad this returns with no text and no log line. The callback reports only a
// granted reward; a false result leaves the page unchanged.
void Test::Btn_ShowRewardAd() {
    AdManager* ads = AdManager::Instance();
    if (!ads || !ads->IsRewardAdOk(ADTYPE::A_Auto)) return;
    ads->ShowRewardAdConfig([](bool rewarded) {
        if (rewarded) Show("服务器配置广告->发放了奖励");
    });
}

// The readiness check and the show call name the same ad type and must be changed together. The
// result goes to the log, not to the page.
void Test::Btn_VungleRewardAd() {
    AdManager* ads = AdManager::Instance();
    if (!ads || !ads->IsRewardAdOk(ADTYPE::A_VungleAd)) return;
    engine::LogInfo("-----ad----");
    ads->ShowRewardAd(
        [](bool rewarded) {
            if (rewarded) engine::LogInfo("发放奖励物品");
        },
        ADTYPE::A_VungleAd);
}

void Test::Btn_ShowFeedAd() {
    if (AdManager* ads = AdManager::Instance()) ads->ShowExpressFeedAd(ADTYPE::A_Auto);
}

void Test::Btn_HideFeedAd() {
    if (AdManager* ads = AdManager::Instance()) ads->HideExpressFeedAd();
}

void Test::Btn_IsNotificationOpen() {
    Show(Tools::IsNotificationOpen() ? "通知打开了" : "通知未打开");
}

void Test::Btn_OpenNotificationSetting() {
    Tools::OpenNotificationSetting();
}

void Test::Btn_loginEvent() {
    BDTrackAdapter::loginEventByMethod("teacher_login");
}

// Counts up before sending, so from 0 the first call sends "1" and the next "2". Start does not
// reset the counter, so a rebuilt page carries on the sequence.
void Test::Btn_updateLevelEvent() {
    ++level;
    BDTrackAdapter::updateLevelEventWithLevel(std::to_string(level));
}

void Test::Btn_questEvent() {
    BDTrackAdapter::questEventWithQuestID("questid_1", "questtype_type", "questname_name", "1",
                                          "first_quest");
}

void Test::Btn_checkoutEvent() {
    BDTrackAdapter::checkoutEvent("buy_hp", "hp", "hp_1", 1, 1);
}

void Test::Btn_purchaseEvent() {
    BDTrackAdapter::purchaseEvent("buy_hp", "hp", "hp_1", 1, "watch_ad", 1);
}

void Test::Btn_EventV3() {
    BDTrackAdapter::EventV3("test_eventid", R"({"lookvideo1":"testvalue"})");
}

}  // namespace K_SDK
