// The bug-report popup as the game installs it: opened on the overlay, typed into and sent
// with its own button, the save data uploaded to the archive's storage peer and the report
// posted to the loopback group robots, DingTalk first, then Feishu, then e-mail.
#include <algorithm>
#include <fstream>
#include <optional>
#include <set>

#include "app/start_scene.h"
#include "assets/ABMgr.h"
#include "core/hooks.h"
#include "core/tools.h"
#include "facade/OverlayPopups.h"
#include "feedback/FeedBack.h"
#include "feedback/FeedBackWebHookAsset.h"
#include "feedback/Pop_BugFeedback.h"
#include "platform/engine/bundle.h"
#include "platform/engine/ui/selectable.h"
#include "tests/archive/archive_fixture.h"
#include "tests/fakes/webhook_peer.h"
#include "tests/support/case_names.h"

namespace feedback_test {
namespace {

namespace fs = std::filesystem;
using archive_test::ArchiveRun;
using fakes::WebhookPeer;
using Json = nlohmann::ordered_json;
using K_SDK::Authentication_Flow;
using K_SDK::ChannelID;
using K_SDK::Pop_BugFeedback;
using Reply = WebhookPeer::Reply;
using Robot = WebhookPeer::Robot;

// The Chinese toasts: the first as a report goes out, then one of the other two as its result.
// They match only because the constructor sets Simplified Chinese; the Google Play test compares
// against English literals instead.
constexpr const char* kSending = "反馈发送中";
constexpr const char* kSent = "反馈发送成功";
constexpr const char* kFailed = "反馈发送失败";
// The log line that marks the step from the robots to e-mail. The chain tests want it exactly when
// no robot delivered the report, so a change to the logged wording has to be made here too.
constexpr const char* kMailLine = "no robot took the report; sending it by e-mail";

// Carries a report through the popup, the storage peer and the robots. The constructor points the
// web settings and the webhook asset at the loopback peers. Open and Send then work the popup as a
// player would, Step moves the frames while noting toasts, and PumpUntilResults runs until the
// expected answers are in. Tests that script a robot or change the addresses do so before they
// send.
class FeedbackRun : public ArchiveRun {
  protected:
    // The member robots is built before this body runs, so its port is already known for the remap
    // and its addresses can go into the asset.
    FeedbackRun() {
        game::InstallServices();
        // Calls to the peer's test host name go to the loopback port instead. The client still
        // asks for the name that stands in the peer's certificate, which the CA file set below
        // lets it verify over real TLS.
        web::Settings().hostRemap.push_back(
            {robots.HostPort(), "127.0.0.1:" + std::to_string(robots.port())});
        web::Settings().caFile = fakes::TestCertificates::Get().caFile;
        SetUrls(robots.DingTalkUrl(), robots.FeishuUrl());
        // The hook reads webhookAsset each time it is called, so a later SetUrls or reset() counts
        // for the next load. Other names, and the webhook asset itself once webhookAsset is empty,
        // fall through to the game's real resources. It captures this, so the destructor has to
        // take it out again.
        Korvane::Core::CoreHooks::Get().loadTextResource =
            [this](std::string_view path) -> std::optional<std::string> {
            if (path == K_SDK::FeedBackWebHookAsset::kName && webhookAsset) return webhookAsset;
            auto asset = engine::Resources::Load<engine::TextAsset>(std::string(path));
            if (!asset) return std::nullopt;
            return std::string(asset->text());
        };
        // Gives the reports a save folder to upload; the upload counts and the stored object
        // checked below come from it.
        fs::create_directories(dir / "data" / "korvane");
        std::ofstream(dir / "data" / "korvane" / "save.json") << R"({"level":7})";
        engine::Application::set_systemLanguage(engine::SystemLanguage::ChineseSimplified);
    }
    // Runs after the test body while log and robots still exist, so the token check covers the
    // whole log of each test built on this fixture. A failure here is still counted against the
    // test that just ran.
    ~FeedbackRun() override {
        // The addresses carry the robots' tokens: no line may show them.
        for (const auto& line : log.lines()) {
            EXPECT_EQ(line.text.find("test-token"), std::string::npos) << line.text;
            EXPECT_EQ(line.text.find(WebhookPeer::kUuid), std::string::npos) << line.text;
        }
        // The hook holds this fixture's address; left in place it would dangle for whatever loads
        // a text resource next. The language is global as well and goes back to English.
        Korvane::Core::CoreHooks::Get().loadTextResource = nullptr;
        engine::Application::set_systemLanguage(engine::SystemLanguage::English);
    }

    // Replaces the text of the webhook asset, not any live setting, so it must run before the
    // report that should see it.
    void SetUrls(const std::string& ding, const std::string& feishu) {
        webhookAsset = Json{
            {"dingtalkWebhookUrl", ding},
            {"feishuWebhookUrl", feishu},
            {"wechatWebhookUrl",
             ""}}.dump();
    }

    // Opens a popup through the game's entry point, gives it one frame, then looks it up among the
    // overlay's children. Disabled popups and those already sending are passed over, so with a
    // report in flight the second call cannot hand back the first report's popup. Returns null
    // after recording a failure, which callers have to check.
    Pop_BugFeedback* Open() {
        Pop_BugFeedback::OpenBugFeedback();
        Step(0.02f);
        for (engine::Transform* t : Authentication_Flow::childList())
            if (auto* pop = t->gameObject()->GetComponent<Pop_BugFeedback>(); pop && pop->enabled())
                if (!pop->isSending) return pop;
        ADD_FAILURE() << "no popup on the overlay";
        return nullptr;
    }
    // Types into the popup's fields and presses its Send button.
    void Send(Pop_BugFeedback* pop, const std::string& contact, const std::string& text) {
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on to its
        // own expectations with nothing sent.
        ASSERT_NE(pop, nullptr);
        ASSERT_TRUE(pop->m_input1 && pop->m_input2);
        pop->m_input1->set_text(contact);
        pop->m_input2->set_text(text);
        engine::SceneObject* button = pop->gameObject()->Find("Panel/Btn_Send");
        ASSERT_NE(button, nullptr);
        // The click handlers run inside Invoke, so a toast raised by the press exists before any
        // frame has passed. Collecting straight afterwards keeps those toasts ahead of the ones
        // that later frames bring.
        button->GetComponent<engine::Button>()->onClick.Invoke();
        CollectToasts();
    }
    void Report(const std::string& contact, const std::string& text) {
        Send(Open(), contact, text);
    }

    // Toasts fade within seconds, so each is noted in the frame it shows.
    void CollectToasts() {
        // A toast lives for many frames and would be met again in each scan. Renaming its object
        // to "noted" marks it as taken, while two toasts with the same text are separate objects
        // and count twice, as the test with two reports in flight needs.
        for (engine::Transform* t : Authentication_Flow::childList()) {
            engine::SceneObject* o = t->gameObject();
            auto* toast = o->GetComponent<K_SDK::KVFloatingToast>();
            if (!toast || o->name() == "noted") continue;
            toasts.push_back(toast->m_msg);
            o->set_name("noted");
        }
    }
    // Advances the game by dt seconds in one frame. The wait for traffic comes before the frame
    // and the toast scan after it, so a toast raised by this frame is noted before the next one
    // can remove it.
    void Step(float dt) {
        web::WaitForTraffic(5);
        run->Step(dt);
        CollectToasts();
    }
    // Counts the results in both languages and leaves out the sending and input error toasts. A
    // result text missing from this list would make PumpUntilResults run to its deadline.
    int ResultToasts() const {
        return static_cast<int>(std::count_if(toasts.begin(), toasts.end(), [](const auto& t) {
            return t == kSent || t == kFailed || t == "send successfully" || t == "send fail";
        }));
    }
    // The popups open on the overlay.
    static int OpenPopups() {
        // Unlike Open, this also counts popups that are disabled or sending, so zero means that
        // none is left on the overlay.
        int n = 0;
        for (engine::Transform* t : Authentication_Flow::childList())
            if (t->gameObject()->GetComponent<Pop_BugFeedback>()) ++n;
        return n;
    }
    // Frames until the reports in flight have their result toasts; the zip and the storage
    // client answer from threads of their own, so frames go on a while in real time too.
    void PumpUntilResults(int results, float dt = 0.02f) {
        // The argument is the total since the test began, not the number of new results. The
        // deadline is 20 s of real time, whatever dt is, and reaching it is no failure here: the
        // caller's own expectations show what is missing. The 30 extra frames add 0.6 s of game
        // time at the default dt.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (ResultToasts() < results && std::chrono::steady_clock::now() < until)
            Step(dt);
        for (int i = 0; i < 30; ++i)
            Step(dt);  // a second answer would have come by now
    }
    // Keeps the order in which the peer recorded the calls, so index 0 is the first request that
    // robot received.
    std::vector<WebhookPeer::Call> CallsOf(Robot robot) const {
        std::vector<WebhookPeer::Call> out;
        for (auto& c : robots.Calls())
            if (c.robot == robot) out.push_back(c);
        return out;
    }
    // Counts PUT requests alone. Tests that want no contact with the storage at all check
    // storagePeer.Requests() instead.
    int Uploads() const {
        int n = 0;
        for (const auto& s : storagePeer.Received())
            if (s.method == "PUT") ++n;
        return n;
    }

    // Destroyed after the destructor's body has run; a stalled answer is held until then, as the
    // peer lets go of it only when it goes itself.
    WebhookPeer robots;
    // The asset text the hook serves; empty means that the resource in the game's content is used.
    std::optional<std::string> webhookAsset;
    // The texts in the order they were noted. They pile up over the whole test, so a second send
    // is compared together with the toasts of the first.
    std::vector<std::string> toasts;
};

// --- the contact check -------------------------------------------------------------------

struct ContactCase {
    const char* name;
    std::string contact;
    std::optional<std::string> sentAs;  // none: refused
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const ContactCase& c, std::ostream* os) {
    *os << c.name;
}

class ContactCheck : public FeedbackRun, public ::testing::WithParamInterface<ContactCase> {};

// A refused contact must leave one error toast, an open popup and no traffic; an accepted one must
// reach DingTalk with its kind put in front.
TEST_P(ContactCheck, AcceptedContactsAreSentWithTheirPrefix) {
    const ContactCase& c = GetParam();
    Report(c.contact, "the door does not open");
    if (!c.sentAs) {
        EXPECT_EQ(toasts, std::vector<std::string>{"联系方式输入错误"});
        EXPECT_EQ(OpenPopups(), 1) << "the popup stays for a correction";
        // Two seconds of game time, so that a report started in spite of the error toast would
        // have time to show up at the peers.
        for (int i = 0; i < 20; ++i)
            Step(0.1f);
        EXPECT_EQ(robots.Calls().size(), 0u);
        EXPECT_EQ(Uploads(), 0);
        return;
    }
    PumpUntilResults(1);
    EXPECT_EQ(toasts, (std::vector<std::string>{kSending, kSent}));
    const auto calls = CallsOf(Robot::DingTalk);
    ASSERT_EQ(calls.size(), 1u);
    const std::string text = calls[0].body["markdown"]["text"];
    // The line breaks on both sides pin the whole line: with "12345" typed, "QQ:12345" must be
    // followed by the end of the line, so a contact with extra characters behind it would not
    // match.
    EXPECT_NE(text.find("\n- 联系方式:" + *c.sentAs + "\n"), std::string::npos) << text;
}

// The rows sit on both sides of each limit: 5 and 15 digits pass while 4 and 16 do not, and a top
// level of 7 letters passes while 8 fails. The newline rows catch a pattern whose end anchor also
// matches before a final line break, and the other scripts' digits catch a digit class wider than
// ASCII. The last row has the form of a good address and is refused for its length. The names
// become test names, so they must stay distinct.
INSTANTIATE_TEST_SUITE_P(
    Table, ContactCheck,
    ::testing::Values(ContactCase{"QQ of five digits", "12345", "QQ:12345"},
                      ContactCase{"QQ of four digits", "1234", std::nullopt},
                      ContactCase{"QQ of fifteen digits", "123456789012345", "QQ:123456789012345"},
                      ContactCase{"QQ of sixteen digits", "1234567890123456", std::nullopt},
                      ContactCase{"QQ with a trailing newline", "12345\n", std::nullopt},
                      ContactCase{"QQ in full width digits", "１２３４５", std::nullopt},
                      ContactCase{"QQ in Arabic Indic digits", "١٢٣٤٥", std::nullopt},
                      ContactCase{"dotted local part and hosts", "a.b@c.d.ef", "Email:a.b@c.d.ef"},
                      ContactCase{"plain address", "player+bugs@mail.example.com",
                                  "Email:player+bugs@mail.example.com"},
                      ContactCase{"top level of seven letters", "x@y.abcdefg", "Email:x@y.abcdefg"},
                      ContactCase{"top level of eight letters", "x@y.abcdefgh", std::nullopt},
                      ContactCase{"address with a trailing newline", "x@y.com\n", std::nullopt},
                      ContactCase{"address without a host dot", "x@localhost", std::nullopt},
                      ContactCase{"address with an empty label", "x@y..com", std::nullopt},
                      ContactCase{"leading dot", ".x@y.com", std::nullopt},
                      ContactCase{"empty contact", "", std::nullopt},
                      ContactCase{"very long address", std::string(5000, 'a') + "@y.com",
                                  std::nullopt}),
    test_support::NamedBy<&ContactCase::name>());

// Pasted text can be far longer than the field shows; the check answers without running out
// of stack on it.
TEST(ContactPatterns, AnswerForHugeTexts) {
    // Calls the two checks directly, with no popup. Both texts consist of characters the patterns
    // accept, so a matcher that recurses once per character would go 200000 levels deep before it
    // could refuse them.
    EXPECT_FALSE(Pop_BugFeedback::IsEmail(std::string(200000, 'a') + "@mail.example.com"));
    EXPECT_FALSE(Pop_BugFeedback::IsQQ(std::string(200000, '1')));
}

// The contact is a good one, so the empty description alone must stop the report. The single toast
// also shows that no sending toast came before the refusal.
TEST_F(FeedbackRun, AnEmptyDescriptionIsRefusedWithTheToast) {
    Report("12345", "");
    EXPECT_EQ(toasts, std::vector<std::string>{"反馈内容不能为空"});
    for (int i = 0; i < 20; ++i)
        Step(0.1f);
    EXPECT_TRUE(robots.Calls().empty());
    EXPECT_EQ(Uploads(), 0);
}

// --- the chain of senders ----------------------------------------------------------------

struct ChainCase {
    const char* name;
    std::vector<Reply> dingtalk, feishu;
    bool delivered;
    int feishuCalls;
};
void PrintTo(const ChainCase& c, std::ostream* os) {
    *os << c.name;
}

// Adds the case parameter to the fixture; robots are scripted in the test itself.
class Chain : public FeedbackRun, public ::testing::WithParamInterface<ChainCase> {};

// Runs a single report through DingTalk and, if that fails, Feishu. The result toast speaks for
// the robots alone: when both fail it reads as a failure, although the log says that the report
// goes on by e-mail.
TEST_P(Chain, EachRobotFailureMovesOnAndTheCallerHearsOnce) {
    const ChainCase& c = GetParam();
    robots.Script(Robot::DingTalk, c.dingtalk);
    robots.Script(Robot::Feishu, c.feishu);
    Report("12345", "stuck on level 7");
    // No frame has run since the press, so the popup must already be off the overlay when the
    // click handler returns.
    EXPECT_EQ(OpenPopups(), 0) << "closed as the report starts";
    PumpUntilResults(1);
    EXPECT_EQ(toasts, (std::vector<std::string>{kSending, c.delivered ? kSent : kFailed}));
    EXPECT_EQ(robots.Count(Robot::DingTalk), 1);
    EXPECT_EQ(robots.Count(Robot::Feishu), c.feishuCalls);
    EXPECT_EQ(robots.Refused(), 0) << "every body was JSON labelled as such";
    // An equality instead of two branches: the line must be there when nothing was delivered and
    // must be absent when a robot took the report.
    EXPECT_EQ(log.Contains(kMailLine), !c.delivered);
    EXPECT_EQ(log.Contains("Response: "), true);
    // Each robot that was tried uploaded the save data itself.
    EXPECT_EQ(Uploads(), 1 + c.feishuCalls);
}

// Three kinds of failure are told apart: an error code in a readable answer, an HTTP 500 and a
// body that is no JSON. Each is tried on both robots, and each must count as not delivered. With
// DingTalk accepting, Feishu gets no call and there is one upload; in the other rows there are
// two.
INSTANTIATE_TEST_SUITE_P(
    Table, Chain,
    ::testing::Values(
        ChainCase{"DingTalk accepts", {Reply::Accept}, {Reply::Accept}, true, 0},
        ChainCase{"DingTalk refuses Feishu accepts", {Reply::Refuse}, {Reply::Accept}, true, 1},
        ChainCase{"DingTalk 500 Feishu accepts", {Reply::ServerError}, {Reply::Accept}, true, 1},
        ChainCase{"DingTalk garbage Feishu accepts", {Reply::Garbage}, {Reply::Accept}, true, 1},
        ChainCase{"both refuse", {Reply::Refuse}, {Reply::Refuse}, false, 1},
        ChainCase{"Feishu 500", {Reply::Refuse}, {Reply::ServerError}, false, 1},
        ChainCase{"Feishu garbage", {Reply::Garbage}, {Reply::Garbage}, false, 1}),
    test_support::NamedBy<&ChainCase::name>());

// With no robot to try, the result callback runs before the send call returns. That is why the
// failure toast stands before the sending toast here, the reverse of the order in the other tests.
TEST_F(FeedbackRun, WithoutAddressesTheCallerHearsFalseAtOnceWithoutUpload) {
    SetUrls("", "");
    Report("12345", "stuck");
    // Answered inside the press, before the sending toast.
    EXPECT_EQ(toasts, (std::vector<std::string>{kFailed, kSending}));
    EXPECT_TRUE(log.Contains(kMailLine));
    for (int i = 0; i < 30; ++i)
        Step(0.1f);
    EXPECT_EQ(ResultToasts(), 1);
    // Stricter than Uploads() == 0: neither the storage nor the key service may see a request of
    // any kind.
    EXPECT_EQ(storagePeer.Requests(), 0);
    EXPECT_EQ(keys.Requests(), 0);
    EXPECT_TRUE(robots.Calls().empty());
}

TEST_F(FeedbackRun, WithoutTheAssetTheBuildSettingsAreUsed) {
    webhookAsset.reset();
    // Emptying webhookAsset is not enough, since the constructor's hook would then serve the asset
    // from the game's content. This hook finds nothing under any name, which leaves the build
    // settings as the source of the address.
    Korvane::Core::CoreHooks::Get().loadTextResource =
        [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
    K_SDK::FeedBackSettings::Get().dingtalkWebhookUrl = robots.DingTalkUrl();
    Report("12345", "stuck");
    PumpUntilResults(1);
    EXPECT_EQ(toasts, (std::vector<std::string>{kSending, kSent}));
    EXPECT_EQ(robots.Count(Robot::DingTalk), 1);
}

TEST_F(FeedbackRun, AWebhookAddressOtherThanHttpsIsRefused) {
    std::string plain = robots.DingTalkUrl();
    // Swaps the five letters of "https" for "http" and keeps the host, port and token, so the
    // scheme is the sole ground for the refusal.
    plain.replace(0, 5, "http");
    SetUrls(plain, robots.FeishuUrl());
    Report("12345", "stuck");
    PumpUntilResults(1);
    EXPECT_EQ(toasts, (std::vector<std::string>{kSending, kSent}));
    EXPECT_TRUE(log.Contains("DingtalkFeedback: the webhook address is not https; refused"));
    EXPECT_EQ(robots.Count(Robot::DingTalk), 0);
    EXPECT_EQ(robots.Count(Robot::Feishu), 1);
    // The one upload belongs to Feishu; the scheme must therefore be checked before DingTalk's
    // copy of the save data is uploaded.
    EXPECT_EQ(Uploads(), 1) << "no upload for the refused robot";
}

TEST_F(FeedbackRun, AStalledRobotTimesOutAndTheNextIsTried) {
    // The limit runs on game time and is set before the report starts. Feishu has no script and
    // accepts.
    K_SDK::FeedBackSettings::Get().timeoutSeconds = 3;
    robots.Script(Robot::DingTalk, {Reply::Stall});
    Report("12345", "stuck");
    // Real time only until the robot holds the request; from then on the frames' clock.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Frames of zero length let the zip, the upload and the request go through in real time
    // without using up any of the 3 s.
    while (robots.Stalled() == 0 && std::chrono::steady_clock::now() < until)
        Step(0.0f);
    ASSERT_EQ(robots.Stalled(), 1);
    // The clock stands at 2.0 s after this frame, below the limit of 3, and at 3.5 s after the
    // next one, above it. Only then may Feishu be called.
    Step(2.0f);
    EXPECT_EQ(robots.Count(Robot::Feishu), 0) << "still within the time-out";
    Step(1.5f);
    EXPECT_TRUE(log.Contains("DingtalkFeedback: no answer within 3 s"));
    PumpUntilResults(1);
    EXPECT_EQ(toasts, (std::vector<std::string>{kSending, kSent}));
    EXPECT_EQ(robots.Count(Robot::Feishu), 1);
}

// --- the bodies --------------------------------------------------------------------------

TEST_F(FeedbackRun, BodiesCarryTheReportMemberByMemberWithTheUploadedObject) {
    // DingTalk has to refuse, otherwise Feishu would get no call and its body could not be
    // compared.
    robots.Script(Robot::DingTalk, {Reply::Refuse});
    Report("a.b@c.d.ef", "第七关的门打不开 [x](y)");
    PumpUntilResults(1);
    const auto ding = CallsOf(Robot::DingTalk);
    const auto feishu = CallsOf(Robot::Feishu);
    ASSERT_EQ(ding.size(), 1u);
    ASSERT_EQ(feishu.size(), 1u);
    // A prefix test, so parameters behind the media type, such as a charset, are allowed.
    EXPECT_EQ(ding[0].contentType.rfind("application/json", 0), 0u);
    EXPECT_EQ(ding[0].token, "test-token");
    EXPECT_EQ(feishu[0].token, WebhookPeer::kUuid);

    // Read from the same sources the running game offers, so the expected bodies follow the
    // product name, version and channel of the build under test.
    const std::string P = engine::Application::productName();
    const std::string V = K_SDK::Tools::GetAppVersion() + "_" + K_SDK::Tools::GetAppVersionCode();
    const std::string C = K_SDK::Tools::ChannelName();
    const std::string K = engine::Application::identifier();
    const std::string T = "Email:a.b@c.d.ef";
    const std::string D = "第七关的门打不开 [x](y)";

    // The data address is the object each robot's upload put into the bug bucket.
    const std::string prefix =
        "https://" + K_SDK::CosSettings::Get().bucketBug + ".cos.ap-hongkong.storage.test/";
    // Checks that an address begins with the bug bucket's host and that the rest of it is the key
    // of a non-empty object on the storage peer. The min keeps substr from throwing when the
    // address is shorter than the prefix, so a wrong address ends in failed expectations.
    auto objectOf = [&](const std::string& url) {
        EXPECT_EQ(url.rfind(prefix, 0), 0u) << url;
        const std::string key = url.substr(std::min(prefix.size(), url.size()));
        EXPECT_TRUE(storagePeer.Has(K_SDK::CosSettings::Get().bucketBug, key)) << key;
        EXPECT_FALSE(storagePeer.Object(K_SDK::CosSettings::Get().bucketBug, key).empty());
    };
    const std::string dingText = ding[0].body["markdown"]["text"];
    // The text ends with "](address)", so the address lies between the last "(" and the final ")".
    // For "ab(cd)" the bracket is at 2 and the size is 6, which gives 2 characters from index 3:
    // "cd". The last bracket is searched because the description holds an "(y)" of its own.
    const std::string U1 =
        dingText.substr(dingText.rfind('(') + 1, dingText.size() - dingText.rfind('(') - 2);
    objectOf(U1);
    // ordered_json compares objects with their member order, so this pins the sequence of the
    // members as well as their values. The description appears with its "[x](y)" unescaped.
    const Json dingExpected = {
        {"msgtype", "markdown"},
        {"markdown",
         {{"title", P + " Bug"},
          {"text", "- App名称:" + P + "\n- App版本:" + V + "\n- 渠道:" + C + "\n- 包名:" + K +
                       "\n- 联系方式:" + T + "\n- 内容:" + D + "\n- [点击下载存档](" + U1 + ")"}}},
        {"at", {{"isAtAll", true}}}};
    EXPECT_EQ(ding[0].body, dingExpected) << ding[0].body.dump();

    const Json& rows = feishu[0].body["content"]["post"]["zh_cn"]["content"];
    ASSERT_TRUE(rows.is_array());
    // Must stand before the access to rows[7], because indexing a const JSON array past its end is
    // undefined. The eight rows are the mention, six lines of text and the link.
    ASSERT_EQ(rows.size(), 8u);
    // A missing href gives an empty string, which objectOf then reports, where a plain lookup on a
    // const object would be undefined.
    const std::string U2 = rows[7][0].value("href", std::string());
    objectOf(U2);
    // Builds one row: an array holding a single object, with members in the order given. Naming
    // the object and the array outright avoids nested braces, which the library may read as an
    // array of pairs or as an object.
    auto row = [](std::initializer_list<std::pair<const char*, std::string>> members) {
        Json e = Json::object();
        for (const auto& [k, v] : members)
            e[k] = v;
        return Json::array({e});
    };
    const Json feishuExpected = {
        {"msg_type", "post"},
        {"content",
         {{"post",
           {{"zh_cn",
             {{"title", P + " Bug"},
              {"content",
               Json::array(
                   {row({{"tag", "at"}, {"user_id", "all"}}),
                    row({{"tag", "text"}, {"text", "▪App名称:" + P}}),
                    row({{"tag", "text"}, {"text", "▪App版本:" + V}}),
                    row({{"tag", "text"}, {"text", "▪渠道:" + C}}),
                    row({{"tag", "text"}, {"text", "▪包名:" + K}}),
                    row({{"tag", "text"}, {"text", "▪联系方式:" + T}}),
                    row({{"tag", "text"}, {"text", "▪内容:" + D}}),
                    row({{"tag", "a"}, {"text", "▪[点击下载存档]"}, {"href", U2}})})}}}}}}}};
    EXPECT_EQ(feishu[0].body, feishuExpected) << feishu[0].body.dump();
}

// Bytes that are no UTF-8 (a broken paste) still give a body, with replacement characters.
TEST_F(FeedbackRun, ADescriptionThatIsNoUtf8IsSentWithReplacements) {
    // The bytes 0xFF and 0xFE never occur in UTF-8, and each has to become a replacement character
    // of its own. By default the JSON library throws when it dumps such a string, so the text must
    // be handled before or during the dump.
    Report("12345", "broken \xff\xfe paste");
    PumpUntilResults(1);
    EXPECT_EQ(toasts, (std::vector<std::string>{kSending, kSent}));
    const auto ding = CallsOf(Robot::DingTalk);
    ASSERT_EQ(ding.size(), 1u);
    const std::string text = ding[0].body["markdown"]["text"];
    EXPECT_NE(text.find("- 内容:broken \uFFFD\uFFFD paste\n"), std::string::npos) << text;
}

// --- texts by channel and language ---------------------------------------------------------

TEST_F(FeedbackRun, OnGooglePlayThePopupIsEnglishWhateverTheLanguage) {
    // Set before the popup opens. The system language is still Chinese from the constructor, so
    // the English texts can only come from the channel.
    K_SDK::Tools::SetChannelID(static_cast<int>(ChannelID::GooglePlay));
    Pop_BugFeedback* pop = Open();
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->m_btnText->text(), "Submit");
    EXPECT_EQ(pop->m_TitleText->text(), "BugFeedback");
    EXPECT_EQ(pop->m_NamePlaceholder->text(), "Your email");
    EXPECT_EQ(pop->m_BodyPlaceholder->text(), "Problem description");
    Send(pop, "not a contact", "stuck");
    EXPECT_EQ(toasts, std::vector<std::string>{"Email Error"});
    // Uses the same popup again, which shows that the refused contact left it usable. A QQ number
    // is accepted here too, although the placeholder asks for an e-mail.
    Send(pop, "12345", "stuck");
    PumpUntilResults(1);
    EXPECT_EQ(toasts, (std::vector<std::string>{"Email Error", "sending", "send successfully"}));
}

// Opens the popup under Chinese and again under German, which has no text of its own and gets the
// English button.
TEST_F(FeedbackRun, ElsewhereTheButtonFollowsTheSystemLanguage) {
    Pop_BugFeedback* zh = Open();
    ASSERT_NE(zh, nullptr);
    EXPECT_EQ(zh->m_btnText->text(), "提交");
    EXPECT_EQ(zh->m_TitleText->text(), "问题反馈");
    // The first popup is closed and a frame passes before the language changes; otherwise Open
    // could find the old popup and return its Chinese texts.
    zh->Btn_Close();
    Step(0.1f);
    engine::Application::set_systemLanguage(engine::SystemLanguage::German);
    Pop_BugFeedback* de = Open();
    ASSERT_NE(de, nullptr);
    EXPECT_EQ(de->m_btnText->text(), "Submit");
}

TEST_F(FeedbackRun, OpeningPopsInAndCloseRemovesThePopup) {
    Pop_BugFeedback* pop = Open();
    ASSERT_NE(pop, nullptr);
    engine::Transform* node = pop->m_PopOpenTweenNode.get();
    ASSERT_NE(node, nullptr);
    // Open has run a single frame of 0.02 s, so the node must still be near the start of its
    // growth. The 40 frames below add 0.8 s, by which time it must have reached full size.
    EXPECT_LT(node->localScale().x, 0.2f);
    for (int i = 0; i < 40; ++i)
        Step(0.02f);
    EXPECT_NEAR(node->localScale().x, 1.0f, 1e-4);
    EXPECT_TRUE(log.Contains("Pop Rate anim"));
    pop->gameObject()->Find("Panel/Btn_Close")->GetComponent<engine::Button>()->onClick.Invoke();
    Step(0.02f);
    EXPECT_EQ(OpenPopups(), 0);
}

// An empty component whose one use is to carry the routine started in the font test.
class Host : public engine::Component {};

// Wraps the library's start in a routine that StartRoutine can drive frame by frame.
engine::Routine RunAssetInit() {
    co_await ABMgr::Init();
}

// The texts stay hidden until the service font comes with the "font" bundle the facade loads
// once the asset library runs; the shipped bundle holds it, so the popup becomes legible.
TEST_F(FeedbackRun, TextsShowInTheServiceFontOnceItArrives) {
    const char* content = std::getenv("GAME_TEST_CONTENT");
    ASSERT_NE(content, nullptr);
    const fs::path shipped = fs::path(content) / "StreamingAssets" / "Android" / "font";
    if (!fs::exists(shipped)) GTEST_SKIP() << "no packed font bundle (no system CJK font)";
    // The shipped bundle is copied into the test's own folder and the streaming path is set to it,
    // so the library finds this bundle there. Both steps must come before RunAssetInit starts.
    fs::create_directories(dir / "StreamingAssets" / "Android");
    fs::copy_file(shipped, dir / "StreamingAssets" / "Android" / "font");
    engine::Application::set_streamingAssetsPath((dir / "StreamingAssets").string());
    K_SDK::KSDK* sdk = K_SDK::KSDK::Instance();
    ASSERT_NE(sdk, nullptr);
    Pop_BugFeedback* pop = Open();
    ASSERT_NE(pop, nullptr);
    ASSERT_EQ(pop->texts.size(), 7u);
    // Half a second with no asset library running: opening the popup must not bring the font by
    // itself, and the title has to stay hidden.
    for (int i = 0; i < 5; ++i)
        Step(0.1f);
    ASSERT_EQ(sdk->font(), nullptr);
    EXPECT_FALSE(pop->m_TitleText->enabled()) << "hidden while the font is missing";
    auto handle = engine::StartRoutine(engine::SceneObject::Create("host")->AddComponent<Host>(),
                                       RunAssetInit());
    // Waits for two things, the end of the routine and the title being shown, because the popup
    // may take up the font some frames after it has loaded. It gives up after 40 frames, and the
    // checks below then fail.
    for (int i = 0; i < 40 && (handle.running() || !pop->m_TitleText->enabled()); ++i)
        Step(0.02f);
    ASSERT_NE(sdk->font(), nullptr);
    EXPECT_NE(sdk->font()->name.find("HanSans"), std::string::npos) << sdk->font()->name;
    for (const auto& t : pop->texts) {
        ASSERT_TRUE(t);
        EXPECT_TRUE(t->enabled()) << t->gameObject()->name();
        EXPECT_EQ(t->font, sdk->font());
    }
    // Loaded bundles belong to the engine and not to this fixture, so they are released here and
    // do not carry over into a later test.
    engine::AssetBundle::UnloadAllAssetBundles(false);
}

// --- reports in flight together ------------------------------------------------------------

TEST_F(FeedbackRun, TwoReportsInFlightEachKeepTheirBodyAndHearOnce) {
    // The first report's DingTalk post is accepted, the second's refused, and Feishu refuses.
    robots.Script(Robot::DingTalk, {Reply::Accept, Reply::Refuse});
    // The replies are handed out in order of arrival, so the DingTalk script relies on the first
    // report's post getting there before the second's. The two body checks below pin that order.
    robots.Script(Robot::Feishu, {Reply::Refuse});
    Report("11111", "first report");
    Report("22222", "second report");
    PumpUntilResults(2);
    const auto ding = CallsOf(Robot::DingTalk);
    ASSERT_EQ(ding.size(), 2u);
    const std::string first = ding[0].body["markdown"]["text"];
    const std::string second = ding[1].body["markdown"]["text"];
    EXPECT_NE(first.find("联系方式:QQ:11111\n- 内容:first report\n"), std::string::npos) << first;
    EXPECT_NE(second.find("联系方式:QQ:22222\n- 内容:second report\n"), std::string::npos)
        << second;
    const auto feishu = CallsOf(Robot::Feishu);
    ASSERT_EQ(feishu.size(), 1u) << "only the second report went on to Feishu";
    // Row 5 is the contact line, after the mention, name, version, channel and package rows.
    EXPECT_EQ(feishu[0].body["content"]["post"]["zh_cn"]["content"][5][0]["text"],
              "▪联系方式:QQ:22222");
    // The two results may come in either order, so the toasts are counted by text and not compared
    // as a list.
    std::multiset<std::string> results(toasts.begin(), toasts.end());
    EXPECT_EQ(results.count(kSending), 2u);
    EXPECT_EQ(results.count(kSent), 1u);
    EXPECT_EQ(results.count(kFailed), 1u);
    EXPECT_EQ(ResultToasts(), 2);
}

// Calls the sender without the popup, so the contacts are passed with their prefix already in
// place. Here the first report is the one that fails, the reverse of the test above.
TEST_F(FeedbackRun, TwoCallersInFlightEachGetTheirOwnResultOnce) {
    robots.Script(Robot::DingTalk, {Reply::Refuse, Reply::Accept});
    robots.Script(Robot::Feishu, {Reply::Refuse});
    // Lists instead of plain flags: a callback that runs twice would leave two entries and fail
    // the comparison. The callbacks hold references to these locals, and the 30 frames after the
    // wait give a late second call time to show while they still exist.
    std::vector<bool> first, second;
    K_SDK::FeedBack::Send("QQ:11111", "first", [&](bool ok) { first.push_back(ok); });
    K_SDK::FeedBack::Send("QQ:22222", "second", [&](bool ok) { second.push_back(ok); });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((first.empty() || second.empty()) && std::chrono::steady_clock::now() < until)
        Step(0.02f);
    for (int i = 0; i < 30; ++i)
        Step(0.02f);
    EXPECT_EQ(first, std::vector<bool>{false});
    EXPECT_EQ(second, std::vector<bool>{true});
}

}  // namespace
}  // namespace feedback_test
