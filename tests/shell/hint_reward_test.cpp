// A hint bought with a rewarded video, the whole way: the game's start-up registers the
// mediation plug-in, the simulated SDK loads and plays the video, and the hint window stores
// the hint for the level that asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "ads/AdManager.h"
#include "ads/MaxSdkPlugin.h"
#include "facade/KSDK.h"
#include "game/shell/GameManager.h"
#include "game/shell/HintWindows.h"
#include "game/shell/MissionManager.h"
#include "game/shell/WindowManager.h"
#include "net/UserData.h"
#include "platform/engine/prefs.h"
#include "platform/engine/registry.h"
#include "platform/vendor/fake_mediation_sdk.h"
#include "tests/shell/shell_fixture.h"

namespace shell_test {
namespace {

namespace fs = std::filesystem;

class HintRewardTest : public ShellTest {
  protected:
    HintRewardTest() {
        for (const char* w : {"Window_ShowTip", "Window_CW", "Window_Tips"}) {
            const std::string file = std::string("prefabs/") + w + ".template.json";
            SetFile(file, SourceFile(file));
        }
        files["resources/MaxSdkAsset.json"] =
            R"({"sdkKey":"test-key","RewardVideoCodeID_Android":"rv-1",)"
            R"("InterteristalCodeID_Android":"in-1","InterteristalCodeID2_Android":"in-2"})";
        K_SDK::KSDK::Install();
        AdManager::InstallServices();
        MaxAdSDKRegister::Install();
        sdk = std::make_shared<vendor::FakeMediationSdk>();
        vendor::MediationSdk::SetCurrent(sdk);
        beforeBoot = [this] {
            engine::StoredSettings::SetInt("GamePrivacyOk", 1);
            engine::TypeRegistry::Get().InstallStartupHooks(engine);
        };
    }
    ~HintRewardTest() override { vendor::MediationSdk::SetCurrent(nullptr); }

    static int Stored(const std::string& key) { return engine::StoredSettings::GetInt(key, 0); }
    template <class F>
    bool StepUntil(F done, int frames) {
        for (int i = 0; i < frames && !done(); ++i)
            Steps(1, 0.1f);
        return done();
    }

    std::shared_ptr<vendor::FakeMediationSdk> sdk;
};

TEST_F(HintRewardTest, AHintBoughtWithARewardedVideoIsStoredForItsLevel) {
    Boot();
    auto rewardReady = [] {
        return AdManager::Instance() && AdManager::Instance()->IsRewardAdOk(K_SDK::ADTYPE::A_Auto);
    };
    EXPECT_FALSE(rewardReady());  // the mediation registers 3.4 s after the first scene
    ASSERT_TRUE(StepUntil(rewardReady, 100));

    GameManager::Instance()->StartMission(MissionName::Mission2, true);
    Steps(3);
    auto* tip = WindowManager::Instance()->OpenWindow<Window_ShowTip>(WindowName::Window_ShowTip);
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->m_fullHintBtn->interactable);
    const int rewardsBefore = K_SDK::UserData::GetData().adRewardCompleteCount;
    tip->OnClickHint();
    EXPECT_EQ(Stored("Mission2Tip"), 0);  // the video plays first
    ASSERT_TRUE(StepUntil([] { return Stored("Mission2Tip") == 1; }, 100));
    EXPECT_EQ(Stored("Mission1Tip"), 0);
    EXPECT_EQ(K_SDK::UserData::GetData().adRewardCompleteCount, rewardsBefore + 1);
    EXPECT_TRUE(tip->m_fullHintBtn->interactable);

    // The hint stays earned: opening the window again shows it without another video.
    tip->Close();
    WindowManager::Instance()->OpenWindow<Window_ShowTip>(WindowName::Window_ShowTip);
    EXPECT_TRUE(tip->m_fullHintBtn->interactable);
}

}  // namespace
}  // namespace shell_test
