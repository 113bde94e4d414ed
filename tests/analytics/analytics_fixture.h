// A running game's services as they start: the game's service set installed, the shipped
// resources mounted (a test may put its own configuration records over them), the channel
// chosen, the first scene loaded with the start-up hooks, and KSDK.Init starting analytics.
// Time moves only through Steps; Java answers come from the simulated classes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ads/NativeCallBack.h"
#include "analytics/AnalyticsServices.h"
#include "analytics/InstallReferrer.h"
#include "analytics/TalkingDataGA.h"
#include "app/start_scene.h"
#include "core/channel_id.h"
#include "core/hooks.h"
#include "core/tools.h"
#include "facade/AndroidJavaClassMgr.h"
#include "facade/Authentication_Flow.h"
#include "facade/KSDK.h"
#include "net/GetServerTime.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/registry.h"
#include "platform/engine/resources.h"
#include "platform/engine/startup.h"
#include "platform/engine/template.h"
#include "platform/engine/ui/ui_types.h"
#include "platform/java/bridge.h"
#include "platform/java/sim_analytics.h"
#include "platform/java/sim_classes.h"
#include "platform/java/sim_lang.h"
#include "tests/support/game_engine.h"
#include "tests/support/shipped_content.h"

namespace analytics_test {

namespace fs = std::filesystem;
using K_SDK::ChannelID;

inline constexpr const char* kScene = "AnalyticsStart";

class AnalyticsRun : public ::testing::Test {
  protected:
    AnalyticsRun() {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("analytics-test-" + std::to_string(rd()));
        fs::create_directories(dir);
        engine::RegisterUiTypes();
        K_SDK::RegisterOverlayTypes();
        K_SDK::KSDK::Services::Get() = {};
        game::InstallServices();
        // Only the analytics start: ads, purchases and the real-name step have tests of their
        // own. A test of the whole shipped start puts the real-name step back.
        auto analyzeInit = K_SDK::KSDK::Services::Get().analyzeInit;
        realNameStep = K_SDK::KSDK::Services::Get().realNameInit;
        K_SDK::KSDK::Services::Get() = {};
        K_SDK::KSDK::Services::Get().analyzeInit = analyzeInit;
        K_SDK::GetServerTime::Settings().haveNetwork = [] { return false; };
        Korvane::Core::CoreHooks::Get().loadTextResource =
            [this](std::string_view path) -> std::optional<std::string> {
            if (auto it = files.find(std::string(path)); it != files.end()) return it->second;
            auto asset = engine::Resources::Load<engine::TextAsset>(std::string(path));
            if (!asset) return std::nullopt;
            return std::string(asset->text());
        };
    }
    ~AnalyticsRun() override {
        run.reset();
        K_SDK::KSDK::Services::Get() = {};
        K_SDK::AnalyticsServices::Get() = {};
        K_SDK::AnalyticsSettings::Get() = {};
        K_SDK::AnalyticsSinks::Unregister(K_SDK::AnalyticsSinks::kFirebase);
        K_SDK::GetServerTime::Settings().haveNetwork = nullptr;
        Korvane::Core::CoreHooks::Get().loadTextResource = nullptr;
        K_SDK::Tools::SetChannelID(0);
        engine::SetAssetResolver(nullptr);
        engine::Resources::Unmount();
        java::Runtime::Get().Reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // A fresh engine over the same data folder, without starting anything.
    void NewEngine() {
        run.reset();
        run = test_support::NewGameEngine(dir / "data");
        K_SDK::AndroidJavaClassMgr::Reset();
        ASSERT_TRUE(test_support::MountShippedResources());
        run->RegisterScene(kScene, [] {});
        engine::TypeRegistry::Get().InstallStartupHooks(*run);
    }
    // Starts the game on the channel: the first scene with its hooks, then KSDK.Init.
    void Boot(ChannelID channel) {
        K_SDK::Tools::SetChannelID(static_cast<int>(channel));
        if (!run) NewEngine();
        if (beforeBoot) beforeBoot();
        run->Boot(kScene);
        java::InstallMessagePump();
        K_SDK::KSDK* sdk = K_SDK::KSDK::Instance();
        ASSERT_NE(sdk, nullptr);
        sdk->Init();
        Steps(1);
    }
    void Restart(ChannelID channel) {
        NewEngine();
        Boot(channel);
    }
    void Steps(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i)
            run->Step(dt);
    }
    void FromJava(const std::string& method, const std::string& text = "") {
        java::SendMessageFromJava(NativeCallBack::kObjectName, method, text);
    }
    static std::shared_ptr<java::SimTalkingDataClass> TalkingData() {
        return java::Runtime::Get().FindAs<java::SimTalkingDataClass>(
            java::SimTalkingDataClass::kName);
    }
    // The channel's analytics record, with this app id.
    void SetAnalyzeAsset(const std::string& channel, const std::string& json) {
        files["KSDK/Android/" + channel + "/AnalyzeAsset"] = json;
    }
    static std::string AnalyzeJson(const std::string& talkingDataId,
                                   const std::string& extra = {}) {
        return R"({"TalkingDataAppId":")" + talkingDataId + "\"" + extra + "}";
    }
    bool Logged(const std::string& text) const {
        for (const auto& line : log.lines())
            if (line.text.find(text) != std::string::npos) return true;
        return false;
    }
    int LoggedCount(const std::string& text) const {
        int n = 0;
        for (const auto& line : log.lines())
            if (line.text.find(text) != std::string::npos) ++n;
        return n;
    }

    std::unique_ptr<engine::Engine> run;
    engine::LogCapture log;
    fs::path dir;
    std::map<std::string, std::string> files;  // resources by path, over the shipped ones
    std::function<void()> beforeBoot;
    // The service facade's real-name step, as the game's start-up installs it.
    std::function<void()> realNameStep;
};

}  // namespace analytics_test
