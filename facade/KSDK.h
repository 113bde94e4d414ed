// The service layer's facade: one component on the persistent root object "K_SDK". It starts
// the core services once, keeps three background routines going for the whole run (network
// check, service font, play-time counter), turns the back key into the ad layer's exit
// request, opens web pages and receives the Java side's string callbacks by method name.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/asset.h"
#include "platform/engine/object.h"
#include "platform/engine/registry.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene_object.h"

namespace K_SDK {

class KSDK : public engine::Component {
    ENGINE_TYPE(KSDK, engine::Component)
  public:
    static constexpr const char* kObjectName = "K_SDK";
    static constexpr const char* kFontBundle = "font";
    // The font that stands in when the font bundle is missing or holds no service font.
    static constexpr const char* kDefaultFontName = "Default";

    // What the facade starts in the services built above it. Each is filled in by its
    // subsystem at start-up; an empty one is skipped.
    struct Services {
        std::function<void()> analyzeInit;          // analytics start-up
        std::function<void()> adManagerCreate;      // the ad facade
        std::function<void()> iapManagerCreate;     // the purchase facade
        std::function<void()> adManagerExitGame;    // the ad layer's exit request
        std::function<void(float)> addDevRealTime;  // the developer panel's running clock
        std::function<void()> realNameInit;         // the real-name flow, on the builds that run it
        static Services& Get();
    };

    static void Describe(engine::ClassBuilder<KSDK>& c);
    // Registers the type, adds the main-thread dispatcher's before-scene-load start, and gives
    // the core and the overlay what they ask of the facade (the native alert's answer
    // handler, the service font). Once per process.
    static void Install();

    // The facade, made on first use on "K_SDK" (an existing object of that name, else a new
    // one kept across scene loads). None, with the warning " KSDK is NUll", while no engine runs.
    static KSDK* Instance();

    static std::string ChannelName();
    static bool IsHardCore();
    static bool CheckSupportASTC();

    void Init();
    bool IsSdkInit() const { return _isSDKInit; }
    bool IsLogin() const;
    void SetIsLogin(bool value) { _isLogin = value; }
    void Login(const std::function<void(bool)>& callback);

    // Only https addresses are opened.
    void ShowWeb(const std::string& Url);
    void ExitGame();
    void UnZip(const std::string& path, const std::string& destination,
               std::function<void(bool, std::string)> onUnZipCallBack);

    // The service font; none until the font routine has found one.
    const std::shared_ptr<engine::Font>& font() const { return font_; }

    // Native callbacks, by method name from the Java side.
    void AlertCallBack(const std::string& id);
    void PrivacyCall(const std::string& ignored);
    void IdafCallBack(const std::string& idfa);
    void UnZipCallBack(const std::string& result);
    void DeviceInfo(const std::string& json);

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    bool StartNetWorkCheck = false;
    int interval = 5;
    static bool IsShowSplashAd;
    static bool alertIsShow;
    std::function<void(std::string)> OnAlertCallBack;
    std::function<void()> OnPrivacyCall;
    std::function<void(bool, std::string)> OnUnZipCallBack;

  private:
    void ShowWebView(const std::string& Url);
    void CheckNetwork();
    engine::Routine NetWorkCheck();
    engine::Routine PlayTimeCounter();
    engine::Routine WaitFont();
    void TakeFont();

    bool _isSDKInit = false;
    bool _isLogin = false;
    bool fontRequestDone_ = false;
    std::shared_ptr<engine::Font> font_;
};

}  // namespace K_SDK
