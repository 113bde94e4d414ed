// A running game as it starts: the service facade installed with the purchase facade's hook,
// the shipped resources mounted, the channel chosen, and KSDK.Init creating the purchase
// facade. Time moves only through Steps (the engine's clocks); a restart is a new engine over
// the same stored settings.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/channel_id.h"
#include "core/tools.h"
#include "facade/Authentication_Flow.h"
#include "facade/KSDK.h"
#include "net/GetServerTime.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/resources.h"
#include "platform/engine/startup.h"
#include "platform/engine/template.h"
#include "platform/engine/ui/ui_types.h"
#include "platform/java/bridge.h"
#include "purchases/IAPManager.h"
#include "tests/support/game_engine.h"
#include "tests/support/shipped_content.h"
#include "tests/support/temp_dir.h"

namespace purchase_test {

namespace fs = std::filesystem;
using K_SDK::ChannelID;
using K_SDK::IAPManager;
using K_SDK::IAPResult;
using Kind = K_SDK::IAPResult::ErrorType;

// What a caller of BuyProduct got.
struct Answer {
    bool ok = false;
    IAPResult result;
};

class PurchaseRun : public ::testing::Test {
  protected:
    PurchaseRun() {
        engine::RegisterUiTypes();
        K_SDK::RegisterOverlayTypes();
        K_SDK::KSDK::Install();
        K_SDK::KSDK::Services::Get() = {};
        IAPManager::InstallServices();
        // The server clock's sources stay untouched: nothing leaves the machine.
        K_SDK::GetServerTime::Settings().haveNetwork = [] { return false; };
    }
    ~PurchaseRun() override {
        run.reset();
        K_SDK::KSDK::Services::Get() = {};
        K_SDK::GetServerTime::Settings().haveNetwork = nullptr;
        K_SDK::Tools::SetChannelID(0);
        engine::SetAssetResolver(nullptr);
        engine::Resources::Unmount();
        java::Runtime::Get().Reset();
    }

    // A fresh engine over the same data folder, without starting the services.
    void NewEngine() {
        run.reset();
        run = test_support::NewGameEngine(dir / "data");
        java::InstallMessagePump();
        ASSERT_TRUE(test_support::MountShippedResources());
    }
    // Boots the game's services on the channel, as the game does: KSDK.Init makes the facade.
    void Boot(ChannelID channel) {
        K_SDK::Tools::SetChannelID(static_cast<int>(channel));
        if (!run) NewEngine();
        if (beforeInit) beforeInit();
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
    static IAPManager& Facade() {
        IAPManager* m = IAPManager::Instance();
        EXPECT_NE(m, nullptr);
        return *m;
    }
    // Buys and records every answer the caller gets.
    std::shared_ptr<std::vector<Answer>> Buy(const std::string& id) {
        auto answers = std::make_shared<std::vector<Answer>>();
        Facade().BuyProduct(id, [answers](bool ok, const IAPResult& r) {
            answers->push_back({ok, r});
        });
        return answers;
    }
    static bool VeilShown() { return K_SDK::Authentication_Flow::GetChildByName("KVLoading"); }

    std::unique_ptr<engine::Engine> run;
    engine::LogCapture log;
    test_support::TempDir dir{"purchase-test"};
    std::function<void()> beforeInit;  // runs in the new engine before KSDK.Init
};

}  // namespace purchase_test
