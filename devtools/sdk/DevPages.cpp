/*
 * Installs the developer tools and fills the pages that try the game's services by hand.
 * InstallDeveloperTools registers the manager, the console and the registrar classes, adds the
 * hook that makes the console and connects the panel's clock. The registrars' Init methods run
 * later, when the panel's tree is built, and place buttons that call the Test methods and open the
 * popups. Addresses typed into input fields are kept in run-local strings, which the matching
 * buttons read when clicked.
 */
#include "devtools/sdk/DevPages.h"

#include <mutex>
#include <optional>
#include <string>

#include "accounts/Pop_Authentication.h"
#include "ads/MaxSdkPlugin.h"
#include "archive/ArchivePopups.h"
#include "core/RunLocal.h"
#include "devtools/DevelopeManager.h"
#include "devtools/LogToScreen.h"
#include "facade/KSDK.h"
#include "feedback/CheckVersion.h"
#include "feedback/Pop_BugFeedback.h"
#include "feedback/Pop_Rate.h"
#include "feedback/RateMgr.h"
#include "platform/engine/log.h"
#include "platform/engine/registry.h"

namespace Korvane::Develope {

namespace {

// The developer-run check comes first, so in other runs this never asks for the manager. The
// console sits on the manager's own object, and the GetComponent check keeps a second call from
// adding another one.
void MakeConsole() {
    if (!DevelopeManager::DeveloperRun()) return;
    DevelopeManager* manager = DevelopeManager::Instance();
    if (!manager || manager->gameObject()->GetComponent<LogToScreen>()) return;
    manager->gameObject()->AddComponent<LogToScreen>();
}

}  // namespace

// The registrations happen once per process, however often this is called. The clock hook is set
// on every call, but by assignment, so it replaces the earlier one and no second is counted twice.
void InstallDeveloperTools() {
    static std::once_flag once;
    std::call_once(once, [] {
        DevelopeManager::Install();
        engine::TypeRegistry::Get().Register<LogToScreen>();
        DevUtility::Register<DevBase_Main>("DevBase_Main");
        DevUtility::Register<Dev_AppLovin>("Dev_AppLovin");
        DevUtility::Register<Dev_SDKTest>("Dev_SDKTest");
        DevUtility::Register<Dev_ServicePopups>("Dev_ServicePopups");
        // After the manager's own hook, which makes it.
        engine::TypeRegistry::Get().AddStartupHook(engine::StartupMoment::AfterSceneLoad,
                                                   "LogToScreen", &MakeConsole);
    });
    // The service facade's network loop keeps the panel's running clock.
    K_SDK::KSDK::Services::Get().addDevRealTime = [](float seconds) {
        DevBase_Main::realTime += seconds;
    };
}

// One text object is shared by both sides: Init gives its address to Test::Start, and the label
// reads it through this accessor.
K_SDK::Test::Text& Dev_SDKTest::Report() {
    static Core::RunLocal<K_SDK::Test::Text> text;
    return text.get();
}

void Dev_SDKTest::Init() {
    using K_SDK::Test;
    Test::Start(&Report());
    // The label calls this function for its text, so a changed report shows without rebuilding the
    // page. The dash keeps the label from being blank while there is no report.
    AddLabel("Report", [] {
        const std::string& t = Report().text;
        return t.empty() ? std::string("-") : t;
    });
    // A handler without arguments needs only a row here; one with an argument, like
    // Btn_GDTActionTrack below, needs a lambda of its own. Names and pointers are copied into the
    // buttons, so the table may end with Init. No name holds a slash, so all of them land on this
    // registrar's own page.
    const std::pair<const char*, void (*)()> handlers[] = {
        {"Btn_Buy", &Test::Btn_Buy},
        {"Btn_BuySubscription", &Test::Btn_BuySubscription},
        {"GetSubscriptionInfo", &Test::GetSubscriptionInfo},
        {"Btn_ShowBanner", &Test::Btn_ShowBanner},
        {"Btn_HideBanner", &Test::Btn_HideBanner},
        {"Btn_ShowInter", &Test::Btn_ShowInter},
        {"Btn_ShowCubeAd", &Test::Btn_ShowCubeAd},
        {"Btn_HideCubeAd", &Test::Btn_HideCubeAd},
        {"Btn_ShowRewardAd", &Test::Btn_ShowRewardAd},
        {"Btn_VungleRewardAd", &Test::Btn_VungleRewardAd},
        {"Btn_ShowFeedAd", &Test::Btn_ShowFeedAd},
        {"Btn_HideFeedAd", &Test::Btn_HideFeedAd},
        {"Btn_IsNotificationOpen", &Test::Btn_IsNotificationOpen},
        {"Btn_OpenNotificationSetting", &Test::Btn_OpenNotificationSetting},
        {"Btn_InitBDTrack", &Test::Btn_InitBDTrack},
        {"Btn_loginEvent", &Test::Btn_loginEvent},
        {"Btn_updateLevelEvent", &Test::Btn_updateLevelEvent},
        {"Btn_questEvent", &Test::Btn_questEvent},
        {"Btn_checkoutEvent", &Test::Btn_checkoutEvent},
        {"Btn_purchaseEvent", &Test::Btn_purchaseEvent},
        {"Btn_EventV3", &Test::Btn_EventV3},
    };
    for (const auto& [name, handler] : handlers)
        AddDelegateButton(name, handler);
    AddDelegateButton("Btn_GDTActionTrack", [] { Test::Btn_GDTActionTrack(0); });
    // The address typed into the field is what ShowWeb opens.
    static Core::RunLocal<std::string> url;
    // The dot is not a separator, so the field stays on the same page as its button. The string is
    // static, so the lambdas need no capture and it outlives Init; until the field is completed,
    // ShowWeb gets an empty text.
    AddInput("ShowWeb.Url", [](const std::string& text) { url.get() = text; });
    AddDelegateButton("ShowWeb", [] { Test::ShowWeb(url.get()); });
}

void Dev_ServicePopups::Init() {
    AddDelegateButton("Pop_Authentication",
                      [] { K_SDK::RealName::Pop_Authentication::IfNeedOpen([] {}, false); });
    // The slash puts both buttons on a sub-page "Archive" under this registrar's folder; the page
    // is made if it is missing.
    AddDelegateButton("Archive/Pop_ArchivName", [] { K_SDK::Pop_ArchivName::Open(); });
    AddDelegateButton("Archive/Pop_ArchivList", [] { K_SDK::Pop_ArchivList::Open(); });
    AddPendingServicePopups();
}

void Dev_ServicePopups::AddPendingServicePopups() {
    // Bug feedback, rating and the version check: nothing in the game opens them, so these are
    // the only way to try their roads by hand.
    AddDelegateButton("Feedback/Pop_BugFeedback",
                      [] { K_SDK::Pop_BugFeedback::OpenBugFeedback(); });
    AddDelegateButton("Feedback/Pop_Rate", [] {
        // The callback only writes the chosen number to the log: 4 gives "Pop_Rate: 4 stars".
        K_SDK::Pop_Rate::OpenRate(
            [](int stars) { engine::LogInfo("Pop_Rate: " + std::to_string(stars) + " stars"); });
    });
    AddDelegateButton("Feedback/ShowReview", [] {
        if (K_SDK::RateMgr* rate = K_SDK::RateMgr::Instance()) rate->ShowReview("");
    });
    // The version table's address typed into the field is what the check asks.
    static Core::RunLocal<std::string> versionUrl;
    AddInput("Feedback/CheckVersion.Url", [](const std::string& text) { versionUrl.get() = text; });
    AddDelegateButton("Feedback/CheckVersion", [] {
        // Without an instance the click does nothing, not even a log line.
        K_SDK::CheckVersion* check = K_SDK::CheckVersion::Instance();
        if (!check) return;
        // The address is read at the click, so a changed field counts from the next check on. The
        // result goes only to the log: name "a" with version 3 gives "CheckVersion: a 3", and an
        // empty result gives "CheckVersion: none".
        check->StartCheck(
            [](const std::optional<K_SDK::VersionInfo>& info) {
                engine::LogInfo(info ? "CheckVersion: " + info->name + " " +
                                           std::to_string(info->version)
                                     : std::string("CheckVersion: none"));
            },
            versionUrl.get());
    });
}

}  // namespace Korvane::Develope
