/*
 * Connects the engine, the core services and the Java side through one component. Install runs
 * once per process and registers the type and hooks; Instance then makes the component, once per
 * engine run. Start launches the three routines without waiting for Init, which a caller runs
 * separately to bring up analytics, ads, purchases and the event listeners. Work for higher layers
 * goes through the function slots in Services, and answers come back through the handlers named in
 * Describe, which pass them to the stored callbacks, Tools, UserData or the event centre.
 */
#include "facade/KSDK.h"

#include <mutex>

#include "assets/Asset.h"
#include "core/EventCenter.h"
#include "core/Loom.h"
#include "core/MainThreadDispatcher.h"
#include "core/TimeMgr.h"
#include "core/hooks.h"
#include "core/json_util.h"
#include "core/log.h"
#include "core/platform.h"
#include "core/tools.h"
#include "facade/AndroidJavaClassMgr.h"
#include "facade/OverlayPopups.h"
#include "net/GetServerTime.h"
#include "net/UserData.h"
#include "net/ZipHelper.h"
#include "platform/engine/application.h"
#include "platform/engine/bundle.h"
#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"

namespace K_SDK {

namespace {

// Kept apart from Instance, so code can look at the current facade without creating it or logging
// a warning.
engine::Ref<KSDK>& InstanceRef() {
    static engine::Ref<KSDK> instance;
    return instance;
}

// The facade is made once per run; a new run (a new engine) makes it again.
std::uint64_t& MadeInRun() {
    // Zero stands for no run yet, matching Instance, which takes run id 0 to mean that no engine
    // is running.
    static std::uint64_t run = 0;
    return run;
}

// Plain pointers suffice because the texts are string literals, which live as long as the program;
// text from a temporary string would dangle.
struct AlertTexts {
    const char* title;
    const char* message;
    const char* button;
};

// Chinese of either script gives 1, Japanese 6, anything else 2.
int GetNowLanguage() {
    switch (engine::Application::systemLanguage()) {
        case engine::SystemLanguage::Chinese:
        case engine::SystemLanguage::ChineseSimplified:
        case engine::SystemLanguage::ChineseTraditional:
            return 1;
        case engine::SystemLanguage::Japanese:
            return 6;
        default:
            return 2;
    }
}

// Takes the codes of GetNowLanguage: 1 picks the Chinese texts, 6 the Japanese, and 2 or any other
// value falls through to English.
AlertTexts NetworkAlertTexts(int language) {
    if (language == 1)
        return {
            "网络错误",
            "请打开网络后重启游戏，独立游戏不易，广告是我们唯一的收入来源，还请支持与理解，谢谢！",
            "退出游戏"};
    if (language == 6)
        return {"ネットワークエラー",
                "ネットを開けってゲームを再開してください、ゲームの開発をサポートしてありがとうござ"
                "います。",
                "クローズ"};
    return {"Network error",
            "Please enable network and try again, indie game development is not easy, please "
            "understand and support us!",
            "Exit"};
}

// Enough of an advertising id for a log line to tell two apart, never the id itself.
std::string RedactedId(const std::string& id) {
    // An id of 36 characters is logged as "(36 chars, md5 " plus the first 8 hex digits of its
    // hash and ")".
    if (id.empty()) return "(empty)";
    return "(" + std::to_string(id.size()) + " chars, md5 " + Tools::md5(id).substr(0, 8) + ")";
}

bool IsHttpsUrl(const std::string& url) {
    constexpr std::string_view kScheme = "https://";
    if (url.size() <= kScheme.size()) return false;
    for (std::size_t i = 0; i < kScheme.size(); ++i)
        if (static_cast<char>(std::tolower(static_cast<unsigned char>(url[i]))) != kScheme[i])
            return false;
    // Refuses spaces, control characters and DEL. The unsigned cast matters: where char is signed,
    // UTF-8 bytes from 0x80 up would be negative and count as control characters.
    for (char ch : url)
        if (static_cast<unsigned char>(ch) <= 0x20 || ch == 0x7f) return false;
    return true;
}

}  // namespace

// Statics outlive an engine run, so Instance puts both back to these values when it makes the
// facade for a new run.
bool KSDK::IsShowSplashAd = true;
bool KSDK::alertIsShow = false;

// Built on first use, so a subsystem can fill in its slot during static initialisation, whatever
// the order of the source files.
KSDK::Services& KSDK::Services::Get() {
    static Services services;
    return services;
}

// The handler strings are the names the native side calls by, so they must keep their exact
// spelling, "IdafCallBack" included, even if a method is renamed.
void KSDK::Describe(engine::ClassBuilder<KSDK>& c) {
    c.field("StartNetWorkCheck", &KSDK::StartNetWorkCheck);
    c.field("interval", &KSDK::interval);
    c.handler("AlertCallBack", &KSDK::AlertCallBack);
    c.handler("PrivacyCall", &KSDK::PrivacyCall);
    c.handler("IdafCallBack", &KSDK::IdafCallBack);
    c.handler("UnZipCallBack", &KSDK::UnZipCallBack);
    c.handler("DeviceInfo", &KSDK::DeviceInfo);
}

void KSDK::Install() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::TypeRegistry::Get().Register<KSDK>();
        // The services hand their worker threads' results over through the dispatcher, so it
        // must be draining before the first scene loads, before any of them can report.
        Korvane::Core::MainThreadDispatcher::RegisterStartupHook();
        // The answer handler is stored in the facade current at the time of the call; when
        // Instance gives none, the handler is dropped. The wrapper also keeps an empty handler
        // from being called.
        Korvane::Core::CoreHooks::Get().setOnAlertCallBack =
            [](std::function<void(const std::string&)> handler) {
                if (KSDK* sdk = Instance())
                    sdk->OnAlertCallBack = [handler = std::move(handler)](std::string id) {
                        if (handler) handler(id);
                    };
            };
        // Reads InstanceRef rather than Instance, so a popup asking for its font never creates the
        // facade. A null result means there is no facade or its font isn't settled yet.
        OverlayFont::SetSource([]() -> std::shared_ptr<engine::Font> {
            KSDK* sdk = InstanceRef().get();
            return sdk ? sdk->font() : nullptr;
        });
    });
}

KSDK* KSDK::Instance() {
    engine::Ref<KSDK>& ref = InstanceRef();
    const std::uint64_t run = Korvane::Core::CurrentRunId();
    // Creation needs an empty reference, a running engine and a run that hasn't made the facade
    // yet. Once a run has made it, an empty reference yields null and a warning, not a second
    // component.
    if (!ref && run != 0 && MadeInRun() != run) {
        // Marked before AddComponent, so a call to Instance from within the component's creation
        // can't start another one.
        MadeInRun() = run;
        IsShowSplashAd = true;
        alertIsShow = false;
        engine::SceneObject* root = engine::FindObjectByName(kObjectName);
        if (!root) {
            root = engine::SceneObject::Create(kObjectName);
            engine::DontDestroyOnLoad(root);
        }
        ref = root->AddComponent<KSDK>();
    } else if (!ref && run == 0) {
        engine::LogWarning(
            "KSDK can only live on its own object while the game runs; it must "
            "not be placed on an object of the scene");
    }
    if (!ref) engine::LogWarning(" KSDK is NUll");
    return ref.get();
}

std::string KSDK::ChannelName() {
    return Tools::ChannelName();
}

bool KSDK::IsHardCore() {
    return Tools::IsHardCore();
}

bool KSDK::CheckSupportASTC() {
    // The stand-in renders from PNG only: there is no ASTC support to report.
    return false;
}

// Later calls only log and return, so services and listeners are set up once per component.
void KSDK::Init() {
    if (_isSDKInit) {
        engine::LogInfo("KSDK IsSdkInit true");
        return;
    }
    Log::i("===渠道:" + Tools::GetChannelStr() +
           " --渠道ID:" + std::to_string(static_cast<int>(Tools::GetChannelID())));
    Log::i("===版本:" + Tools::GetAppVersion() + "_" + Tools::GetAppVersionCode());
    engine::Application::set_targetFrameRate(60);
    Korvane::Core::Loom::Initialize();
    engine::Application::set_sleepTimeout(engine::SleepTimeout::NeverSleep);
    // Asks for the standard time only while no positive server time is held.
    if (GetServerTime::NTPServerTime() <= 0) GetServerTime::DataStandardTime();
    const Services& services = Services::Get();
    if (services.analyzeInit) services.analyzeInit();
    if (services.adManagerCreate) services.adManagerCreate();
    if (services.iapManagerCreate) services.iapManagerCreate();
    (void)Korvane::Core::TimeMgr::Instance();
    using Korvane::Core::EventCenter;
    using Korvane::Core::EventCenterName;
    // Registered under this as owner, which lets OnDestroy drop both listeners with one
    // RemoveEvent. The pointer form of any_cast gives null on another payload type instead of
    // throwing, so such an event logs an empty name.
    EventCenter::AddEvent(this, EventCenterName::PlayVideoName, [](const std::any& name) {
        const auto* text = std::any_cast<std::string>(&name);
        Log::i("KSDK====播放激励 " + (text ? *text : std::string()) + " 广告");
    });
    EventCenter::AddEvent(this, EventCenterName::PlayInterstitialName, [](const std::any& name) {
        const auto* text = std::any_cast<std::string>(&name);
        Log::i("KSDK====播放插页 " + (text ? *text : std::string()) + " 广告");
    });
    UserData::GetData().AddStartCount();
    // Set before the real-name flow starts, so code reached from that flow already sees IsSdkInit
    // as true.
    _isSDKInit = true;
    if (services.realNameInit) services.realNameInit();
}

// Only mini-game and QVMQuick builds depend on the flag given to SetIsLogin; elsewhere the player
// counts as logged in.
bool KSDK::IsLogin() const {
    if (Tools::IsMiniGame() || Platform::IsQVMQuick()) return _isLogin;
    return true;
}

void KSDK::Login(const std::function<void(bool)>& /*callback*/) {}

void KSDK::ShowWeb(const std::string& Url) {
    if (!IsHttpsUrl(Url)) {
        Log::w("ShowWeb: only https addresses are opened, refused '" + Url + "'");
        return;
    }
    if (Platform::IsEditor()) {
        engine::Application::OpenURL(Url);
        return;
    }
    ShowWebView(Url);
}

void KSDK::ShowWebView(const std::string& Url) {
    AndroidJavaClassMgr::Instance().ShowPrivacyWeb(Url);
}

// Only passes the request to the ad layer and doesn't quit by itself; with the slot empty, nothing
// happens.
void KSDK::ExitGame() {
    const Services& services = Services::Get();
    if (services.adManagerExitGame) services.adManagerExitGame();
}

void KSDK::UnZip(const std::string& path, const std::string& destination,
                 std::function<void(bool, std::string)> onUnZipCallBack) {
    // The callback is kept twice: this copy serves UnZipCallBack, the moved one ZipHelper's
    // completion. The copy must come first, as the move may leave the parameter empty. A later
    // UnZip replaces the member, but not the callback a running job captured.
    OnUnZipCallBack = onUnZipCallBack;
    ZipHelper::AsyncUnZip(
        path, destination,
        [callback = std::move(onUnZipCallBack)](bool ok, const std::string& message) {
            if (callback) callback(ok, message);
        },
        "");
}

void KSDK::AlertCallBack(const std::string& id) {
    if (OnAlertCallBack) OnAlertCallBack(id);
}

void KSDK::PrivacyCall(const std::string& /*ignored*/) {
    engine::LogInfo("===同意了隐私协议===");
    // The consent is on disk before anything that acts on it runs.
    engine::StoredSettings::SetInt("GamePrivacyOk", 1);
    engine::StoredSettings::Save();
    if (OnPrivacyCall) OnPrivacyCall();
}

void KSDK::IdafCallBack(const std::string& idfa) {
    engine::LogInfo("===IOS IDFA:" + RedactedId(idfa));
    // Stored before the event goes out, so listeners run when Tools already has the id.
    Tools::SetIOSADFA(idfa);
    Korvane::Core::EventCenter::SendEvent(Korvane::Core::EventCenterName::IDFA, idfa);
}

void KSDK::UnZipCallBack(const std::string& result) {
    // Only the exact text "1" means success; "0", "true" or an empty string reports failure. The
    // message is empty either way.
    if (OnUnZipCallBack) OnUnZipCallBack(result == "1", "");
}

void KSDK::DeviceInfo(const std::string& json) {
    if (json.empty()) return;
    // With exceptions turned off, malformed text yields a discarded value, which fails the
    // is_object test and takes the same path as a JSON array or number.
    const auto info = Korvane::Core::Json::parse(json, nullptr, false);
    if (!info.is_object()) {
        Log::w("DeviceInfo: not a JSON object, ignored");
        return;
    }
    auto it = info.find("device_id");
    // A missing device_id is ignored silently, while one of the wrong type, such as 123, or an
    // empty one is logged.
    if (it == info.end()) return;
    if (!it->is_string() || it->get<std::string>().empty()) {
        Log::w("DeviceInfo: device_id is empty or not text, ignored");
        return;
    }
    // UserData receives the MD5 of the id, not the id itself.
    UserData::GetData().SetDeviceID(Tools::md5(it->get<std::string>()));
}

void KSDK::Start() {
    engine::StartRoutine(this, NetWorkCheck(), "NetWorkCheck");
    engine::StartRoutine(this, PlayTimeCounter(), "PlayTimeCounter");
    engine::StartRoutine(this, WaitFont(), "WaitFont");
}

void KSDK::Update() {
    // Reacts to the release of the key, so holding it down doesn't repeat the request every frame.
    if (engine::Input::GetKeyUp(engine::KeyCode::Escape)) ExitGame();
}

void KSDK::OnDestroy() {
    Korvane::Core::EventCenter::RemoveEvent(this);
}

engine::Routine KSDK::NetWorkCheck() {
    co_await engine::WaitForSeconds(3);
    for (;;) {
        // The 3 added here must equal the wait below, or the developer clock drifts. The clock
        // advances even when StartNetWorkCheck is off, since only CheckNetwork tests that flag.
        if (const auto& add = Services::Get().addDevRealTime) add(3);
        CheckNetwork();
        co_await engine::WaitForSeconds(3);
    }
}

void KSDK::CheckNetwork() {
    if (!StartNetWorkCheck ||
        engine::Application::internetReachability() != engine::NetworkReachability::NotReachable)
        return;
    if (alertIsShow) return;
    // Set before the alert is shown, so the next round, three seconds later, doesn't stack another
    // on top.
    alertIsShow = true;
    const AlertTexts texts = NetworkAlertTexts(GetNowLanguage());
    Tools::ShowNativeAlert(
        texts.title, texts.message, texts.button, "", [] { engine::Application::Quit(); }, nullptr);
}

engine::Routine KSDK::PlayTimeCounter() {
    for (;;) {
        // Added before the wait: with interval 5, the total grows by 5 at about 0, 5 and 10
        // seconds.
        UserData::GetData().AddTotalTime(interval);
        co_await engine::WaitForSeconds(static_cast<float>(interval));
    }
}

engine::Routine KSDK::WaitFont() {
    // Nothing else asks for the font bundle, so the facade does, once the game has started
    // the asset library.
    auto libraryReady = [] { return Korvane::Asset::Asset::Loader() != nullptr; };
    co_await engine::WaitUntil(libraryReady);
    // Cleared before the request, so an answer that arrives during the LoadABAsync call isn't
    // overwritten.
    fontRequestDone_ = false;
    // The load may finish after the component is gone, so the callback holds a reference and
    // checks it instead of using this.
    engine::Ref<KSDK> self = this;
    auto done = [self] {
        if (KSDK* sdk = self.get()) sdk->fontRequestDone_ = true;
    };
    // The same callback serves both outcomes; TakeFont tells them apart by whether the bundle is
    // there.
    Korvane::Asset::Asset::LoadABAsync(kFontBundle, done, done);
    auto settled = [this] { return fontRequestDone_ || Korvane::Asset::Asset::HasAb(kFontBundle); };
    co_await engine::WaitUntil(settled);
    TakeFont();
}

void KSDK::TakeFont() {
    if (auto bundle = Korvane::Asset::Asset::GetAssetBundle(kFontBundle)) {
        for (const auto& candidate : bundle->LoadAllAssets<engine::Font>()) {
            // The first font with "HanSans" in its name wins; the match is case-sensitive.
            if (candidate && candidate->name.find("HanSans") != std::string::npos) {
                font_ = candidate;
                return;
            }
        }
        engine::LogWarning("font bundle has no service font; the default font stands in");
    } else {
        engine::LogWarning("font bundle missing or failed to load; the default font stands in");
    }
    // Without a font every service popup would keep its texts hidden for the rest of the run.
    font_ = std::make_shared<engine::Font>();
    font_->name = kDefaultFontName;
}

}  // namespace K_SDK
