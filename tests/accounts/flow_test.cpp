// The real-name road as the game runs it on a channel that needs it: the service facade starts
// the flow, the consent popup waits for the player, the settings arrive from a loopback peer,
// the identity popup submits to the loopback relay and polls its pending answer, and the
// minors' gate decides on the server clock. Time moves only through the engine's steps.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "accounts/AccountSettings.h"
#include "accounts/AuthData.h"
#include "accounts/Authentication.h"
#include "accounts/AuthenticationAsset.h"
#include "accounts/AuthenticationTest.h"
#include "accounts/FacebookSDK_Check.h"
#include "accounts/IdCardRules.h"
#include "accounts/LoginMgr.h"
#include "accounts/NonageRequest.h"
#include "accounts/PermissionCallbacks.h"
#include "accounts/Pop_Authentication.h"
#include "accounts/Pop_NonageTip.h"
#include "accounts/Pop_PermissionsRequest.h"
#include "accounts/UserPermissionRequest.h"
#include "app/start_scene.h"
#include "core/build_setting.h"
#include "core/channel_id.h"
#include "core/server_time_state.h"
#include "core/tools.h"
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
#include "platform/engine/ui/selectable.h"
#include "platform/engine/ui/ui_types.h"
#include "platform/java/bridge.h"
#include "platform/java/sim_accounts.h"
#include "platform/web/web_settings.h"
#include "tests/fakes/http_server.h"
#include "tests/fakes/real_name_relay.h"
#include "tests/support/game_engine.h"
#include "tests/support/shipped_content.h"

namespace {

namespace fs = std::filesystem;
using fakes::RealNameRelay;
using K_SDK::AccountSettings;
using K_SDK::ChannelID;
using Korvane::Authentication::Authentication;
namespace RN = K_SDK::RealName;
using Overlay = K_SDK::Authentication_Flow;

constexpr const char* kKey = "00112233445566778899aabbccddeeff";
constexpr const char* kAppId = "0123456789abcdef0123456789abcdef";
constexpr const char* kBizId = "1234567890";

// Completes a 17-digit identity number with its check character, so tests can write the region,
// birth date and sequence and still get a valid number. For 11010519900101003 the standard weights
// sum to 126, which is 5 modulo 11 and gives the character 7. If no character can be computed, the
// '?' makes the number plainly invalid.
std::string Id(const std::string& first17) {
    return first17 + K_SDK::IdCardRules::CheckCharacter(first17).value_or('?');
}

// 2026-12-26, a Saturday, at hh:mm in UTC+8.
std::int64_t Saturday(int hh, int mm) {
    // 1798243200 is midnight UTC of that day; taking off eight hours gives midnight in UTC+8.
    // Saturday(20, 30) is then 1798288200, which is 12:30 UTC.
    return 1798243200 - 8 * 3600 + hh * 3600 + mm * 60;
}

// Puts a malformed row named "nv" ahead of the good one, so code that simply took the first row
// would end up with the wrong ids. rowName names the good row.
std::string SettingsReply(const std::string& rowName) {
    return R"({"data":[{"name":"nv","appID":"bad","secretKey":"bad","bizId":"x"},{"name":")" +
           rowName + R"(","appID":")" + kAppId + R"(","secretKey":")" + kKey + R"(","bizId":")" +
           kBizId + R"("}],"selfAntiAddiction":true})";
}

// Runs the game against two loopback peers, the relay for identity requests and the web server for
// settings and calendar. The settings it changes are process-wide, so the constructor sets them
// and the destructor puts them back; a test picks its replies, then calls Boot, then plays the
// player through Agree and Submit.
class RealNameRoad : public ::testing::Test {
  protected:
    RealNameRoad() : saved(AccountSettings::Get()), relay(kKey, kAppId, kBizId) {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("account-test-" + std::to_string(rd()));
        fs::create_directories(dir);
        engine::RegisterUiTypes();
        game::RegisterGameTypes();
        // The time code is told there is no network, because Boot supplies the server time by
        // hand.
        K_SDK::GetServerTime::Settings().haveNetwork = [] { return false; };
        AccountSettings& s = AccountSettings::Get();
        s.realNameCheck = true;
        // The live and test hosts all lead to the same relay, so a request is caught whichever
        // host the code picks.
        s.relayApiHost = s.relayApiHost2 = s.relayTestHost = relay.Host();
        s.webApiHost = "http://127.0.0.1:" + std::to_string(web.port());
        // The ids start empty both here and in Authentication, so a value a test later finds there
        // came from the settings reply.
        s.appID = s.bizId = s.secretKey = "";
        Authentication::appID = Authentication::secretKey = Authentication::bizId = "";
        Authentication::isTest = false;
        // These are the default replies. A test that needs another one routes the same path again
        // before Boot, since the flow may fetch as soon as it starts.
        web.Route("/api/get_authentication_setting.php",
                  fakes::HttpAnswer::With(200, SettingsReply("universal")));
        // Both lists are empty, so the calendar names no exception for the Saturday the tests use.
        web.Route("/api/getHolidayDate.php",
                  fakes::HttpAnswer::With(200, R"({"holiday":[],"notrestday":[]})"));
    }
    ~RealNameRoad() override {
        // The engine goes first, while the settings, assets and Java runtime it uses are still in
        // place; the lines after it undo state that the next test in this process would otherwise
        // inherit.
        run.reset();
        AccountSettings::Get() = saved;
        Authentication::appID = Authentication::secretKey = Authentication::bizId = "";
        K_SDK::GetServerTime::Settings().haveNetwork = nullptr;
        K_SDK::Tools::SetChannelID(0);
        engine::SetAssetResolver(nullptr);
        engine::Resources::Unmount();
        java::Runtime::Get().Reset();
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // The game's start on the channel, at the server time given: the first scene with its
    // start-up hooks, then the service facade's start, which runs the flow.
    void Boot(ChannelID channel, std::int64_t serverNow) {
        // The channel decides whether the player needs a real-name check, so it must be set before
        // the start-up hooks and the facade run.
        K_SDK::Tools::SetChannelID(static_cast<int>(channel));
        // The data directory is the same for each Boot in one test, so a second Boot finds what
        // the first run saved unless the test deletes it.
        run = test_support::NewGameEngine(dir / "data");
        java::InstallMessagePump();
        game::InstallServices();
        // The loopback peers are reachable whatever interfaces the machine has.
        web::OverrideReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
        // An ASSERT in this helper leaves Boot but not the test that called it; the test goes on
        // and fails at its own checks.
        ASSERT_TRUE(test_support::MountShippedResources());
        K_SDK::AuthenticationAsset::Reset();
        // The game and the relay get the same clock, so the times in the game's requests agree
        // with the relay's.
        Korvane::Core::ServerTimeState::Get().NTPServerTime = serverNow;
        relay.SetNow(serverNow);
        run->RegisterScene("AccountStart", [] {});
        // The hooks have to be installed before the first scene boots, or that boot would pass
        // without them.
        engine::TypeRegistry::Get().InstallStartupHooks(*run);
        run->Boot("AccountStart");
        K_SDK::KSDK* sdk = K_SDK::KSDK::Instance();
        ASSERT_NE(sdk, nullptr);
        sdk->Init();
        Steps(1);
    }
    void Steps(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i)
            run->Step(dt);
    }
    // Steps small frames until the condition holds or five seconds of real time pass (the
    // loopback peers answer on their own threads).
    bool StepUntil(const std::function<bool()>& done) {
        // The limit is real time, while the engine advances 0.02 s a pass however short the pass
        // is. A wait of 3 s in engine time therefore takes 150 passes and usually far less real
        // time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            Steps(1, 0.02f);
            std::this_thread::yield();
        }
        // Asked once more after the loop, so a condition met by the last step before the deadline
        // still counts.
        return done();
    }
    // Gives null when no such popup is on the overlay, which the tests use as the sign that it is
    // closed.
    static engine::SceneObject* Popup(const char* name) { return Overlay::GetChildByName(name); }
    static void Click(engine::SceneObject* popup, const char* path) {
        ASSERT_NE(popup, nullptr);
        engine::SceneObject* child = popup->Find(path);
        ASSERT_NE(child, nullptr) << path;
        auto* button = child->GetComponent<engine::Button>();
        ASSERT_NE(button, nullptr) << path;
        // The handler runs inside this call, so its direct effects can be checked without a step;
        // the removal of an object may need one.
        button->onClick.Invoke();
    }
    void Agree() {
        ASSERT_TRUE(StepUntil([] { return Popup("Pop_PermissionsRequest") != nullptr; }));
        Click(Popup("Pop_PermissionsRequest"), "Panel/Btn_Permissions");
    }
    // Waits for the identity popup, enters both fields and then presses the button, in that order
    // because the press is what starts the check. It can be called again while the popup stays
    // open after a refusal.
    void Submit(const std::string& name, const std::string& id) {
        ASSERT_TRUE(StepUntil([] { return Popup("Pop_Authentication") != nullptr; }));
        engine::SceneObject* pop = Popup("Pop_Authentication");
        pop->Find("Panel/Inpt_Name")->GetComponent<engine::InputField>()->SetTextAndSubmit(name);
        pop->Find("Panel/Inpt_IDnumber")->GetComponent<engine::InputField>()->SetTextAndSubmit(id);
        Click(pop, "Panel/Btn_IDcheck");
    }
    // Collects what the relay found wrong with the requests it got, as "route: fault", so that a
    // failing test prints the reasons. An empty list means the relay had no complaint.
    std::vector<std::string> Faults() const {
        std::vector<std::string> out;
        for (const auto& s : relay.Received())
            if (!s.fault.empty()) out.push_back(s.route + ": " + s.fault);
        return out;
    }

    // Copied in the initializer list, before the constructor body overwrites the live settings.
    AccountSettings saved;
    RealNameRelay relay;
    fakes::HttpServer web;
    // Null until Boot. It is declared after the peers, so even without the explicit reset it would
    // be destroyed before them.
    std::unique_ptr<engine::Engine> run;
    // Gathers lines for the whole test, across several Boots, until a test clears it.
    engine::LogCapture log;
    fs::path dir;
};

// The script is used up in order: the check takes the first pending answer, three queries take the
// next three, and the fourth query gets the pass. Hence one check and four queries.
TEST_F(RealNameRoad, AnAdultPassesAfterThreePendingAnswers) {
    relay.Script({RealNameRelay::Answer::Pending(), RealNameRelay::Answer::Pending(),
                  RealNameRelay::Answer::Pending(), RealNameRelay::Answer::Pending(),
                  RealNameRelay::Answer::Passed("pi-test-1")});
    Boot(ChannelID::Baidu, Saturday(10, 0));
    EXPECT_FALSE(RN::Authentication_Flow::isAuth());
    Agree();
    EXPECT_TRUE(RN::AuthData::IsAgreement());
    EXPECT_TRUE(StepUntil([] { return RN::Authentication_Flow::isReqAuthenticationOk(); }));
    EXPECT_EQ(Authentication::appID, kAppId) << "the universal row, not the malformed first one";
    Submit("测试成年", Id("11010519900101003"));
    ASSERT_TRUE(StepUntil([] { return RN::Authentication_Flow::isAuth(); }));
    EXPECT_EQ(relay.Count("check"), 1);
    EXPECT_EQ(relay.Count("query"), 4);
    EXPECT_TRUE(Faults().empty()) << ::testing::PrintToString(Faults());
    EXPECT_EQ(RN::AuthData::GetPi(), "pi-test-1");
    EXPECT_EQ(RN::AuthData::GetIDNumber(), Id("11010519900101003"));
    EXPECT_EQ(Popup("Pop_Authentication"), nullptr);
    EXPECT_EQ(Popup("Pop_NonageTip"), nullptr) << "an adult plays at any hour";
    // The calendar matters to minors alone, so an adult's run must not ask for it.
    EXPECT_EQ(web.Count("/api/getHolidayDate.php"), 0);
    EXPECT_FALSE(log.Contains(kKey)) << "the secret key is never logged";
}

// No script is set, and the relay then keeps the answer pending. The awaited log line says that
// after ten queries without success the attempt counts as failed and the player has to apply
// again.
TEST_F(RealNameRoad, TenPendingAnswersGiveTheToast) {
    Boot(ChannelID::Baidu, Saturday(10, 0));
    Agree();
    Submit("测试成年", Id("11010519900101003"));
    ASSERT_TRUE(StepUntil([this] {
        return log.Contains("超过10次查询结果仍然未成功 则默认失败 需要玩家重新发起认证请求");
    }));
    EXPECT_EQ(relay.Count("check"), 1);
    EXPECT_EQ(relay.Count("query"), 10);
    EXPECT_FALSE(RN::Authentication_Flow::isAuth());
    EXPECT_NE(Popup("Pop_Authentication"), nullptr) << "the popup stays for another try";
    // The loading overlay must be gone, or it would cover the popup the player needs for the next
    // try.
    EXPECT_EQ(Popup("KVLoading"), nullptr);
}

TEST_F(RealNameRoad, RefusedInputsSendNothing) {
    Boot(ChannelID::Baidu, Saturday(10, 0));
    Agree();
    struct Case {
        const char* name;
        std::string id;
    };
    // The first number lacks its check character. The second has all 18, but ends in 0 where its
    // digits call for 7.
    const std::vector<Case> cases = {{"17 characters", Id("11010519900101003").substr(0, 17)},
                                     {"bad checksum", "110105199001010030"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Submit("测试成年", c.id);
        // A few frames give a request that was started in error the time to go out before the
        // count below is read.
        Steps(3);
        EXPECT_TRUE(log.Contains("实名认证请求失败 ErroCode:-2"));
        // Without this the second case could pass on the line the first one logged.
        log.Clear();
    }
    EXPECT_EQ(relay.Count("check"), 0);
    EXPECT_EQ(Popup("KVLoading"), nullptr);
}

// The relay fails the first check with status 500 and passes the next, so the game must retry by
// itself with no second press.
TEST_F(RealNameRoad, AFailedStatusThenARetriedCheckWithTheSameBytes) {
    relay.Script({RealNameRelay::Answer::Status(500), RealNameRelay::Answer::Passed("pi-2")});
    Boot(ChannelID::Baidu, Saturday(10, 0));
    Agree();
    Submit("测试成年", Id("11010519900101003"));
    ASSERT_TRUE(StepUntil([] { return RN::Authentication_Flow::isAuth(); }));
    const auto seen = relay.Received();
    ASSERT_EQ(seen.size(), 2u);
    // Equal body and signature show that the retry resends the finished request; encrypting or
    // stamping it anew would change the bytes.
    EXPECT_EQ(seen[0].rawBody, seen[1].rawBody);
    EXPECT_EQ(seen[0].sign, seen[1].sign);
    EXPECT_TRUE(Faults().empty()) << ::testing::PrintToString(Faults());
}

// A reply that can't be read ends the attempt with code -1, unlike the -2 of input refused before
// sending, and must not leave the player behind the loading overlay.
TEST_F(RealNameRoad, GarbageFromTheRelay) {
    relay.Script({RealNameRelay::Answer::Garbage()});
    Boot(ChannelID::Baidu, Saturday(10, 0));
    Agree();
    Submit("测试成年", Id("11010519900101003"));
    ASSERT_TRUE(StepUntil([this] { return log.Contains("实名认证请求失败 ErroCode:-1"); }));
    EXPECT_FALSE(RN::Authentication_Flow::isAuth());
    EXPECT_EQ(Popup("KVLoading"), nullptr);
}

// Refusing is repeated to show that no count of presses gets past consent: nothing is stored, no
// identity popup opens and Android is not asked for permissions.
TEST_F(RealNameRoad, RefuseKeepsTheConsentPopup) {
    Boot(ChannelID::Baidu, Saturday(10, 0));
    ASSERT_TRUE(StepUntil([] { return Popup("Pop_PermissionsRequest") != nullptr; }));
    for (int i = 0; i < 3; ++i)
        Click(Popup("Pop_PermissionsRequest"), "Panel/Btn_Refuse");
    Steps(5);
    EXPECT_NE(Popup("Pop_PermissionsRequest"), nullptr);
    EXPECT_FALSE(RN::AuthData::IsAgreement());
    EXPECT_EQ(Popup("Pop_Authentication"), nullptr);
    EXPECT_TRUE(java::Runtime::Get()
                    .Find("com.korvane.sdk.AppUtils")
                    ->CallsOf("requestPermissions")
                    .empty());
}

TEST_F(RealNameRoad, AMinorMeetsTheGate) {
    struct Case {
        const char* name;
        std::int64_t when;
        bool blocked;
        int calendarRequests;
    };
    // At 19:59 the hour alone settles it, so the calendar is not asked. At 20:30 the hour is
    // allowed and the day has to be looked up, which costs one request.
    const std::vector<Case> cases = {
        {"19:59 on a Saturday", Saturday(19, 59), true, 0},
        {"20:30 on a Saturday", Saturday(20, 30), false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        relay.Script({RealNameRelay::Answer::Passed("pi-minor")});
        Boot(ChannelID::Baidu, c.when);
        // The web server outlives the loop's engines and its counts add up, so each case compares
        // with the count at its own start.
        const int before = web.Count("/api/getHolidayDate.php");
        Agree();
        Submit("测试未成年", Id("11010520150601004"));
        ASSERT_TRUE(StepUntil([] { return RN::Authentication_Flow::isAuth(); }));
        // The result is dropped on purpose: after a timeout the two EXPECTs below report which
        // half of the condition failed.
        StepUntil([&] {
            return (Popup("Pop_NonageTip") != nullptr) == c.blocked &&
                   web.Count("/api/getHolidayDate.php") - before == c.calendarRequests;
        });
        EXPECT_EQ(Popup("Pop_NonageTip") != nullptr, c.blocked);
        EXPECT_EQ(web.Count("/api/getHolidayDate.php") - before, c.calendarRequests);
        // The next case needs a new player. Saved identity data would change the flow, so the data
        // directory is removed, after the engine that uses it has ended.
        run.reset();
        fs::remove_all(dir / "data");
    }
}

TEST_F(RealNameRoad, AnExemptChannelWritesThePlaceholder) {
    Boot(ChannelID::Oppo, Saturday(10, 0));
    EXPECT_TRUE(RN::Authentication_Flow::IsEn());
    EXPECT_EQ(engine::StoredSettings::GetString("IsAgreement"), "1");
    EXPECT_EQ(RN::AuthData::GetName(), "TapTap实名");
    EXPECT_EQ(RN::AuthData::GetIDNumber(), RN::AuthData::PlaceholderIdNumber());
    // The stored number has to belong to an adult on the test's date, or the minors' gate would
    // apply to players who were never asked for their age.
    EXPECT_GE(
        K_SDK::IdCardRules::CalculateAge(RN::AuthData::PlaceholderIdNumber(), Saturday(10, 0)), 18);
    EXPECT_TRUE(RN::Authentication_Flow::isAuth());
    EXPECT_EQ(Popup("Pop_PermissionsRequest"), nullptr);
    EXPECT_EQ(web.Count("/api/get_authentication_setting.php"), 0);
}

}  // namespace

namespace {

// At 15:00 a minor is blocked. The quit flag is read before the press as well, to show that the
// button and not the popup's opening asks for the end.
TEST_F(RealNameRoad, TheBlockingButtonEndsTheProgram) {
    relay.Script({RealNameRelay::Answer::Passed("pi-minor")});
    Boot(ChannelID::Baidu, Saturday(15, 0));
    Agree();
    Submit("测试未成年", Id("11010520150601004"));
    ASSERT_TRUE(StepUntil([] { return Popup("Pop_NonageTip") != nullptr; }));
    EXPECT_FALSE(run->quitRequested());
    Click(Popup("Pop_NonageTip"), "Panel/Btn_Know");
    EXPECT_TRUE(run->quitRequested());
}

TEST_F(RealNameRoad, TapTapsAntiAddictionAnswersThroughItsMessage) {
    // Replaces the fixture's reply: no rows, and selfAntiAddiction false hands the age check to
    // TapTap's own service.
    web.Route("/api/get_authentication_setting.php",
              fakes::HttpAnswer::With(200, R"({"data":[],"selfAntiAddiction":false})"));
    Boot(ChannelID::TapTap, Saturday(10, 0));
    auto tap = java::Runtime::Get().FindAs<java::SimTapTapLogin>(java::SimTapTapLogin::kName);
    ASSERT_NE(tap, nullptr);
    // The codes must be in place before consent, which lets the flow go on to TapTap. The first
    // call gets 1001 and the second 500, which lets the player in.
    tap->SetAntiCodes({"1001", "500"});
    Agree();
    ASSERT_TRUE(StepUntil([] { return RN::Authentication_Flow::isAuth(); }));
    EXPECT_EQ(Popup("Pop_Authentication"), nullptr) << "TapTap's service, not the popup";
    const auto calls = tap->CallsOf("TapTapAnti");
    ASSERT_EQ(calls.size(), 2u);
    const std::string first = std::get<std::string>(calls[0].args[0]);
    const std::string second = std::get<std::string>(calls[1].args[0]);
    EXPECT_EQ(second.size(), 32u);
    EXPECT_NE(first, second) << "1001 makes a new user id before the retry";
    // The id that succeeded is the one stored, so a later start can use it again.
    EXPECT_EQ(engine::StoredSettings::GetString("tatap_UserID"), second);
    EXPECT_EQ(RN::AuthData::GetName(), "TapTap实名");
}

}  // namespace

namespace {

// Checks the thread hand-over for a channel with outside logins: the answer is queued on the Java
// side and delivered by a step on the test's own thread.
TEST_F(RealNameRoad, LoginAnswersFromAJavaThreadArriveOnTheMainThread) {
    Boot(ChannelID::GooglePlay, Saturday(10, 0));
    using Korvane::Login::LoginMgr;
    using Korvane::Login::LoginType;
    LoginMgr* mgr = LoginMgr::Instance();
    ASSERT_NE(mgr, nullptr);
    ASSERT_NE(mgr->Find(LoginType::Google), nullptr);
    ASSERT_NE(mgr->Find(LoginType::Facebook), nullptr);
    // 25 steps of 0.1 s make 2.5 s, just past the delay.
    Steps(25);  // the Google helper starts 2 s after registration
    auto google = java::Runtime::Get().Find(java::SimGoogleLogin::kName);
    ASSERT_EQ(google->CallsOf("Init").size(), 1u);

    struct Answer {
        bool ok = false;
        std::string id;
        std::thread::id thread;
    };
    // Shared with the callbacks, so an answer that came after the test had left this scope would
    // still have a valid list to write to.
    auto got = std::make_shared<std::vector<Answer>>();
    mgr->Login(LoginType::Google, [got](bool ok, const Korvane::Login::LoginInfo* info) {
        got->push_back({ok, info ? info->LoginID : "", std::this_thread::get_id()});
    });
    EXPECT_TRUE(got->empty()) << "the answer waits for the main thread's pump";
    ASSERT_TRUE(StepUntil([&] { return !got->empty(); }));
    EXPECT_TRUE(got->front().ok);
    // 35 characters are the prefix "gp_" and 32 more.
    EXPECT_EQ(got->front().id.size(), 35u);
    EXPECT_EQ(got->front().id.rfind("gp_", 0), 0u);
    EXPECT_EQ(got->front().thread, std::this_thread::get_id());

    got->clear();
    mgr->Login(LoginType::Guest, [got](bool ok, const Korvane::Login::LoginInfo* info) {
        got->push_back({ok, info ? info->LoginID : "", std::this_thread::get_id()});
    });
    // No step is taken here: the guest login has no helper to wait for and answers false inside
    // the Login call.
    ASSERT_EQ(got->size(), 1u);
    EXPECT_FALSE(got->front().ok);

    auto* pgs = Korvane::GooglePGS::PGS::Instance();
    ASSERT_NE(pgs, nullptr);
    EXPECT_EQ(pgs->playid, K_SDK::Tools::GetDeviceID()) << "no Play Games id in the asset";
}

}  // namespace

namespace {

TEST_F(RealNameRoad, TheSettingsRowTheAssetNames) {
    // The fetch is made to fail so that no reply from the server mixes with the ones handed to
    // ApplyReply below.
    web.Route("/api/get_authentication_setting.php", fakes::HttpAnswer::With(500, "down"));
    Boot(ChannelID::Baidu, Saturday(10, 0));
    ASSERT_NE(K_SDK::AuthenticationAsset::GetConfig(), nullptr);
    // In the shipped asset the row is chosen by number, and 99 selects the row named "universal".
    EXPECT_EQ(K_SDK::AuthenticationAsset::GetConfig()->netCfg, 99);
    const std::string good = std::string(R"("appID":")") + kAppId + R"(","secretKey":")" + kKey +
                             R"(","bizId":")" + kBizId + R"(")";
    struct Case {
        const char* name;
        std::string reply;
        bool taken;
        bool useSelf;
    };
    // The row and the selfAntiAddiction flag are read apart from each other: "no rows at all"
    // takes no ids but still sets the flag, while a reply without the flag leaves it false.
    const std::vector<Case> cases = {
        {"universal after another row",
         R"({"data":[{"name":"nv",)" + good + R"(},{"name":"universal",)" + good +
             R"(}],"selfAntiAddiction":true})",
         true, true},
        {"no universal row", R"({"data":[{"name":"nv",)" + good + R"(}]})", false, false},
        {"a malformed universal row",
         R"({"data":[{"name":"universal","appID":"x","secretKey":"y","bizId":"z"}]})", false,
         false},
        {"no rows at all", R"({"selfAntiAddiction":true})", false, true},
        {"not JSON", "<html>", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The marker shows whether a reply was taken: a refused one must leave the old ids
        // untouched, not half overwritten.
        Authentication::appID = Authentication::secretKey = Authentication::bizId = "kept";
        RN::Authentication_Flow::isReqAuthenticationOk() = false;
        RN::Authentication_Flow::isUseSelf() = false;
        K_SDK::AuthenticationAsset::ApplyReply(c.reply);
        EXPECT_EQ(Authentication::secretKey, c.taken ? kKey : "kept");
        // Set even for a reply that can't be used, since the flow waits on this flag and would
        // otherwise sit until its timeout.
        EXPECT_TRUE(RN::Authentication_Flow::isReqAuthenticationOk());
        EXPECT_EQ(RN::Authentication_Flow::isUseSelf(), c.useSelf);
    }
    EXPECT_FALSE(log.Contains(kKey)) << "a settings reply is never logged";
}

TEST_F(RealNameRoad, AFailingSettingsFetchBacksOffAndTheIdentityStepStillOpens) {
    web.Route("/api/get_authentication_setting.php", fakes::HttpAnswer::With(500, "down"));
    Boot(ChannelID::Baidu, Saturday(10, 0));
    Agree();
    ASSERT_TRUE(
        StepUntil([this] { return web.Count("/api/get_authentication_setting.php") >= 2; }));
    // The settings wait gives up after ten seconds of real time and opens the identity step.
    Steps(120);
    EXPECT_NE(Popup("Pop_Authentication"), nullptr);
    // With waits of 3, 6 and 12 s the requests fall at about 0, 3, 9 and 21 s. The limit of 8
    // leaves slack, yet catches a retry that runs without a growing wait.
    EXPECT_LE(web.Count("/api/get_authentication_setting.php"), 8) << "3 s, 6 s, 12 s apart";
}

}  // namespace

namespace {

TEST_F(RealNameRoad, TheContentPopupShowsItsTitleAndCloses) {
    Boot(ChannelID::Oppo, Saturday(10, 0));
    struct Case {
        const char* name;
        int type;
        const char* title;
    };
    // The type number selects the text: 1 opens the privacy policy and 2 the user agreement, as
    // the titles show.
    for (const Case& c : {Case{"privacy", 1, "隐私政策"}, Case{"terms", 2, "用户协议"}}) {
        SCOPED_TRACE(c.name);
        RN::Pop_ContentTip::Open(c.type);
        engine::SceneObject* pop = Popup("Pop_ContentTip");
        ASSERT_NE(pop, nullptr);
        EXPECT_EQ(pop->Find("Panel/m_TextTitle")->GetComponent<engine::Text>()->text(), c.title);
        Click(pop, "Panel/Btn_Know");
        // The popup leaves the overlay with the next step, not inside the click.
        Steps(1);
        EXPECT_EQ(Popup("Pop_ContentTip"), nullptr);
    }
}

// The pages a web view was asked for: the desktop's list or the device's Java helper.
std::vector<std::string> OpenedPages() {
    // Both sources keep growing for the whole test, so callers compare sizes. The Java calls are
    // appended last, which makes back() the newest page as long as a run uses just one of the two.
    std::vector<std::string> pages = engine::Application::openedURLs();
    if (auto utils = java::Runtime::Get().Find("com.korvane.sdk.AppUtils"))
        for (const auto& call : utils->CallsOf("ShowWeb"))
            if (!call.args.empty())
                if (const auto* url = std::get_if<std::string>(&call.args[0]))
                    pages.push_back(*url);
    return pages;
}

TEST_F(RealNameRoad, PageButtonsLogAndOpenTheirAddresses) {
    Boot(ChannelID::Oppo, Saturday(10, 0));
    const std::string notice = "https://notice.test/nonage.html";
    struct Case {
        const char* name;
        int button;
        const char* line;
        std::string page;
    };
    // The first two addresses come from the build and may not be https. The test then expects the
    // log line but no opened page.
    for (const Case& c :
         {Case{"terms", 1, "点击 用户协议 按钮", K_SDK::BuildSetting::TermsUrl()},
          Case{"privacy", 2, "点击 隐私政策 按钮", K_SDK::BuildSetting::PrivacyUrl()},
          Case{"notice first", 1, "点击 未成年通知 按钮", notice},
          Case{"notice second", 2, "点击 未成年通知 按钮", notice}}) {
        SCOPED_TRACE(c.name);
        engine::SceneObject* page = engine::SceneObject::Create("Page", nullptr, true);
        // The page is built inactive so that the buttons and the address are set before it is
        // enabled; enabling it first would run its start with empty fields.
        page->SetActive(false);
        auto* one = engine::SceneObject::Create("One", page, true)->AddComponent<engine::Button>();
        auto* two = engine::SceneObject::Create("Two", page, true)->AddComponent<engine::Button>();
        if (std::string(c.line) == "点击 未成年通知 按钮") {
            auto* request = page->AddComponent<RN::NonageRequest>();
            // One address is set, and the cases expect both notice buttons to open it.
            request->m_Url1 = notice;
            request->m_Button1 = engine::Ref<engine::Button>(one);
            request->m_Button2 = engine::Ref<engine::Button>(two);
        } else {
            auto* request = page->AddComponent<RN::UserPermissionRequest>();
            request->m_Button1 = engine::Ref<engine::Button>(one);
            request->m_Button2 = engine::Ref<engine::Button>(two);
        }
        page->SetActive(true);
        // Taken just before the press, so pages opened by earlier cases don't count.
        const std::size_t before = OpenedPages().size();
        (c.button == 1 ? one : two)->onClick.Invoke();
        EXPECT_TRUE(log.Contains(c.line));
        const std::vector<std::string> pages = OpenedPages();
        if (c.page.rfind("https://", 0) == 0) {
            ASSERT_EQ(pages.size(), before + 1);
            EXPECT_EQ(pages.back(), c.page);
        } else {
            EXPECT_EQ(pages.size(), before);
        }
        // Disabled, the page's buttons do nothing.
        page->SetActive(false);
        (c.button == 1 ? one : two)->onClick.Invoke();
        EXPECT_EQ(OpenedPages().size(), pages.size());
        engine::Destroy(page);
    }
}

// Feeds the callback object the method names Android uses and checks that exactly one event fires.
// In the last case nobody listens for "denied for good", so the answer must arrive as a plain
// denial and not be lost.
TEST_F(RealNameRoad, PermissionResultsReachTheirEvents) {
    struct Case {
        const char* name;
        const char* method;
        bool forGoodHandled;
        const char* expected;  // the event that fires: "granted", "denied", "for good"
    };
    for (const Case& c : {
             Case{"granted", "onPermissionGranted", true, "granted"},
             Case{"denied", "onPermissionDenied", true, "denied"},
             Case{"denied for good", "onPermissionDeniedAndDontAskAgain", true, "for good"},
             Case{"for good without its handler", "onPermissionDeniedAndDontAskAgain", false,
                  "denied"},
         }) {
        SCOPED_TRACE(c.name);
        RN::PermissionCallbacks callbacks;
        std::vector<std::string> fired;
        std::mutex m;
        auto record = [&](const char* what) {
            // The word is captured by value because it is a parameter of the outer lambda, which
            // has returned by the time the event fires. The list and the mutex belong to the loop
            // body and outlive the thread.
            return [&, what](const std::string& name) {
                std::lock_guard lock(m);
                fired.push_back(std::string(what) + ":" + name);
            };
        };
        callbacks.PermissionGranted.Add(record("granted"));
        callbacks.PermissionDenied.Add(record("denied"));
        const int token = callbacks.PermissionDeniedAndDontAskAgain.Add(record("for good"));
        // Removing the handler by its token leaves the event as if nobody had subscribed.
        if (!c.forGoodHandled) callbacks.PermissionDeniedAndDontAskAgain.Remove(token);
        // The platform answers on a Java thread.
        std::thread java([&] {
            callbacks.Invoke(c.method, {std::string("android.permission.READ_PHONE_STATE")});
        });
        // After the join no other thread writes to the list, so it is read without the lock.
        java.join();
        EXPECT_EQ(fired, std::vector<std::string>{std::string(c.expected) +
                                                  ":android.permission.READ_PHONE_STATE"});
    }
    RN::PermissionCallbacks callbacks;
    // A call with no permission name is harmless, while an unknown method name throws, as it would
    // for a Java proxy that lacks the method.
    EXPECT_NO_THROW(callbacks.Invoke("onPermissionGranted", {}));
    EXPECT_THROW(callbacks.Invoke("onSomethingElse", {std::string("x")}), java::JavaException);
}

TEST_F(RealNameRoad, TheConsentPopupClosesWhenEveryAskedNameIsAnswered) {
    // This channel shows no consent popup of its own, so the one found below is the one opened
    // here.
    Boot(ChannelID::Oppo, Saturday(10, 0));
    bool closed = false;
    RN::Pop_PermissionsRequest::Open(
        [&] { closed = true; },
        {"android.permission.READ_PHONE_STATE", "android.permission.READ_EXTERNAL_STORAGE"});
    engine::SceneObject* pop = Popup("Pop_PermissionsRequest");
    ASSERT_NE(pop, nullptr);
    auto* request = pop->GetComponent<RN::Pop_PermissionsRequest>();
    ASSERT_NE(request->permissionCallbacks, nullptr);
    request->permissionCallbacks->Invoke("onPermissionGranted",
                                         {std::string("android.permission.READ_PHONE_STATE")});
    // One of two names is answered, so the popup has to keep waiting.
    EXPECT_FALSE(closed);
    request->permissionCallbacks->Invoke("onPermissionDeniedAndDontAskAgain",
                                         {std::string("android.permission.READ_EXTERNAL_STORAGE")});
    // A refusal for good counts as an answer too. It closes the popup, and the name is kept in the
    // list of denied ones.
    EXPECT_TRUE(closed);
    EXPECT_EQ(request->den, std::vector<std::string>{"android.permission.READ_EXTERNAL_STORAGE"});
    Steps(1);
    EXPECT_EQ(Popup("Pop_PermissionsRequest"), nullptr);
}

// The developer test scene's buttons: every check, query and report reaches the relay, which
// opens and verifies each as it does the game's own requests.
TEST_F(RealNameRoad, TheTestComponentsReachEveryRoute) {
    Boot(ChannelID::Baidu, Saturday(10, 0));
    Agree();
    // The identity popup follows the wait for the settings, so the ids and the key that the
    // requests are signed with are in place by now.
    ASSERT_TRUE(StepUntil([] { return Popup("Pop_Authentication") != nullptr; }));
    struct Case {
        const char* name;
        std::function<void(engine::SceneObject*)> press;
        const char* route;
        const char* path;
        const char* line;
    };
    // RunCase counts from 0, so index 2 is the third test check.
    auto testCase = [](int index) {
        return [index](engine::SceneObject* o) {
            o->GetComponent<Korvane::Authentication::AuthenticationTest>()->RunCase(index);
        };
    };
    auto normal = [](void (Korvane::Authentication::AuthenticationTest2::*fn)()) {
        return [fn](engine::SceneObject* o) {
            (o->GetComponent<Korvane::Authentication::AuthenticationTest2>()->*fn)();
        };
    };
    const std::vector<Case> cases = {
        {"test check", testCase(0), "check", "/test/authentication/check/k7Q2", "认证成功"},
        {"test check 3", testCase(2), "check", "/test/authentication/check/k7Q2", "认证成功"},
        {"test query", testCase(3), "query", "/test/authentication/query/k7Q2", "查询成功"},
        {"test report online", testCase(6), "report", "/test/collection/loginout/k7Q2",
         "Authentication Loginout: 200"},
        {"test report offline", testCase(7), "report", "/test/collection/loginout/k7Q2",
         "Authentication Loginout: 200"},
        {"check", normal(&Korvane::Authentication::AuthenticationTest2::OnCheck), "check",
         "/idcard/authentication/check", "认证成功"},
        {"query", normal(&Korvane::Authentication::AuthenticationTest2::OnQuery), "query",
         "/idcard/authentication/query", "查询成功"},
        {"report online", normal(&Korvane::Authentication::AuthenticationTest2::OnReportOnline),
         "report", "/behavior/collection/loginout", "Authentication Loginout: 200"},
        {"report offline", normal(&Korvane::Authentication::AuthenticationTest2::OnReportOffline),
         "report", "/behavior/collection/loginout", "Authentication Loginout: 200"},
    };
    engine::SceneObject* scene = engine::SceneObject::Create("AuthenticationTestScene");
    // The code becomes the last part of the test routes' paths, as in
    // /test/authentication/check/k7Q2.
    scene->AddComponent<Korvane::Authentication::AuthenticationTest>()->testCode = "k7Q2";
    scene->AddComponent<Korvane::Authentication::AuthenticationTest2>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test routes are taken by a build whose service asset is marked as a test one.
        Authentication::isTest = std::string(c.path).rfind("/test/", 0) == 0;
        // Several cases wait for the same success line, so an old one has to go before the press.
        log.Clear();
        relay.Script({RealNameRelay::Answer::Passed("pi-test-2")});
        const std::size_t before = relay.Received().size();
        c.press(scene);
        ASSERT_TRUE(StepUntil([&] { return log.Contains(c.line); }));
        const auto seen = relay.Received();
        // One press must send one request: a check that passes at once needs no query after it.
        ASSERT_EQ(seen.size(), before + 1);
        EXPECT_EQ(seen.back().route, c.route);
        EXPECT_EQ(seen.back().path, c.path);
        EXPECT_EQ(seen.back().fault, "");
    }
    Authentication::isTest = false;
    EXPECT_EQ(Faults(), std::vector<std::string>{});
}

// A player whose identity file survived but whose stored settings were lost meets the quick
// confirmation; cancel takes it off the overlay and the identity popup follows.
TEST_F(RealNameRoad, CancelOnTheQuickConfirmationLeavesTheOverlay) {
    relay.Script({RealNameRelay::Answer::Passed("pi-test-3")});
    Boot(ChannelID::Baidu, Saturday(10, 0));
    Agree();
    Submit("测试成年", Id("11010519900101003"));
    ASSERT_TRUE(StepUntil([] { return RN::Authentication_Flow::isAuth(); }));
    // The engine is ended before its file is deleted, so that it can't write the settings back
    // afterwards. Just the settings file goes; the identity file next to it stays.
    run.reset();
    fs::remove(dir / "data" / "prefs.json");

    Boot(ChannelID::Baidu, Saturday(10, 0));
    // Consent was among the lost settings, so the player is asked again.
    Agree();
    ASSERT_TRUE(StepUntil([] { return Popup("Pop_AlreadyRegister") != nullptr; }));
    Click(Popup("Pop_AlreadyRegister"), "Panel/Btn_Cancel");
    ASSERT_TRUE(StepUntil([] { return Popup("Pop_Authentication") != nullptr; }));
    EXPECT_EQ(Popup("Pop_AlreadyRegister"), nullptr);
}

// A minor let in at 20:59:30 is stopped when the allowed hour ends on the server clock.
TEST_F(RealNameRoad, AMinorAdmittedLateIsStoppedWhenTheHourEnds) {
    relay.Script({RealNameRelay::Answer::Passed("pi-minor")});
    // This is 20:59:30, half a minute before the end of the allowed hour.
    Boot(ChannelID::Baidu, Saturday(20, 59) + 30);
    Agree();
    Submit("测试未成年", Id("11010520150601004"));
    ASSERT_TRUE(StepUntil([] { return RN::Authentication_Flow::isAuth(); }));
    // The calendar request shows that the gate has been reached; without it, a missing popup would
    // prove nothing.
    ASSERT_TRUE(StepUntil([&] { return web.Count("/api/getHolidayDate.php") > 0; }));
    Steps(5);
    EXPECT_EQ(Popup("Pop_NonageTip"), nullptr);
    // The waits above also move the server clock, by 0.02 s a pass. If they had used up the 30 s,
    // the check that the minor was let in would have no meaning.
    ASSERT_LT(K_SDK::Tools::GetServerTime(), Saturday(21, 0));
    // The server clock moves with the engine's time.
    while (K_SDK::Tools::GetServerTime() < Saturday(21, 0))
        Steps(1, 1.0f);
    ASSERT_TRUE(StepUntil([] { return Popup("Pop_NonageTip") != nullptr; }));
}

// The flow entered again while it runs (the app's start and a later entry) stays one flow:
// one consent popup, which agreeing once clears.
TEST_F(RealNameRoad, OneFlowRoutineAtATime) {
    Boot(ChannelID::Baidu, Saturday(10, 0));
    ASSERT_TRUE(StepUntil([] { return Popup("Pop_PermissionsRequest") != nullptr; }));
    ASSERT_TRUE(RN::Authentication_Flow::isFlowRunning());
    // A second entry while the first still waits for consent, with no callback given.
    RN::Authentication_Flow::Init(nullptr);
    // Gives a second routine, if one had started, the frames it needs to open its own popup.
    Steps(3);
    Click(Popup("Pop_PermissionsRequest"), "Panel/Btn_Permissions");
    ASSERT_TRUE(StepUntil([] { return Popup("Pop_Authentication") != nullptr; }));
    // A second popup could also appear after the first is answered, so a few more frames pass
    // before the check.
    Steps(3);
    EXPECT_EQ(Popup("Pop_PermissionsRequest"), nullptr) << "a second consent popup";
}

// The shipped social login settings carry no app id: the install referrer is told none.
TEST_F(RealNameRoad, TheShippedSocialSettingsGiveNoAppId) {
    // Needs a channel with outside logins, because the social settings are looked up there at
    // start.
    Boot(ChannelID::GooglePlay, Saturday(10, 0));
    EXPECT_FALSE(Korvane::GooglePGS::FacebookSDK_Check::HaveFBSDK());
    EXPECT_EQ(Korvane::GooglePGS::FacebookSDK_Check::FbId(), std::nullopt);
    // The awaited line reports that the app id list was not found in the settings, so the missing
    // id comes from a lookup that ran and not from one that was skipped.
    EXPECT_TRUE(log.Contains("===FacebookSettings appIds 私有属性未找到。"));
}

}  // namespace
