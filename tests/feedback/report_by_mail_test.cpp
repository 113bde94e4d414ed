// A bug report end to end when neither group robot takes it: typed into the popup and sent
// with its button, the save uploaded for each robot, both robots answering with their error,
// the caller told once, and then the report mailed through the second account after the
// first is refused, its attachment the zipped save.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/start_scene.h"
#include "core/hooks.h"
#include "core/tools.h"
#include "facade/OverlayPopups.h"
#include "feedback/EmailFeedback.h"
#include "feedback/FeedBackWebHookAsset.h"
#include "feedback/MailFeedBackAsset.h"
#include "feedback/Pop_BugFeedback.h"
#include "feedback/mail_settings.h"
#include "platform/engine/ui/selectable.h"
#include "platform/zip/zip.h"
#include "tests/archive/archive_fixture.h"
#include "tests/fakes/smtp_server.h"
#include "tests/fakes/webhook_peer.h"
#include "tests/support/files.h"

namespace report_by_mail_test {
namespace {

namespace fs = std::filesystem;
using fakes::SmtpServer;
using fakes::WebhookPeer;
using Json = nlohmann::ordered_json;
using K_SDK::Authentication_Flow;
using K_SDK::Pop_BugFeedback;

// The mail peer below is built with kSecond's login alone, so an attempt to log in as kFirst is
// refused and the sender has to go on to the next account.
constexpr const char* kFirst = "first@test.example";
constexpr const char* kSecond = "second@test.example";
constexpr const char* kSecondCode = "secondrightcodex";
// The three toast texts are compared character for character with what the popup shows, so a
// change of wording in the game must be made here too.
constexpr const char* kSending = "反馈发送中";
constexpr const char* kSent = "反馈发送成功";
constexpr const char* kFailed = "反馈发送失败";

// Joins the feedback code to loopback peers: robot and mail traffic is redirected by host and
// port, the two settings assets come from memory, and Step records each toast as it appears. The
// constructor changes process-wide settings and hooks, some of which the destructor puts back.
class ReportByMail : public archive_test::ArchiveRun {
  protected:
    ReportByMail() : mail(SmtpServer::Tls::StartTls, kSecond, kSecondCode) {
        game::InstallServices();
        // The robots' URLs name their own host and port; this entry turns that pair into the
        // loopback port the peer listens on. The entry below does the same for port 587 of the
        // test host, the address both mail accounts carry.
        web::Settings().hostRemap.push_back(
            {robots.HostPort(), "127.0.0.1:" + std::to_string(robots.port())});
        web::Settings().hostRemap.push_back({std::string(fakes::HttpServer::kTestHost) + ":587",
                                             "127.0.0.1:" + std::to_string(mail.port())});
        // The mail peer upgrades to TLS with a test certificate, and the client gives up before
        // the login unless it can verify it, so its CA file must be set before anything is sent.
        web::Settings().caFile = fakes::TestCertificates::Get().caFile;
        K_SDK::MailSettings::Get().fallbackCode.clear();
        // Both accounts share host and port and so reach the same peer; only the sender and code
        // differ. The port is a string here, as the asset's JSON holds it.
        const auto account = [](const char* from, const char* code) {
            return Json{{"From", from},
                        {"AuthorizationCode", code},
                        {"SmtpClient", fakes::HttpServer::kTestHost},
                        {"Port", "587"}};
        };
        assets[K_SDK::FeedBackWebHookAsset::kName] = Json{
            {"dingtalkWebhookUrl", robots.DingTalkUrl()},
            {"feishuWebhookUrl", robots.FeishuUrl()},
            {"wechatWebhookUrl", ""}}.dump();
        // The order of smtpInfos matters: the account with the wrong code stands first, so a
        // delivery proves that the sender moved on after a refusal.
        assets[K_SDK::MailFeedBackAsset::kName] = Json{
            {"smtpInfos",
             Json::array({account(kFirst, "firstwrongcodexx"), account(kSecond, kSecondCode)})},
            {"mails", Json::array({"dev@test.example"})},
            {"isTest", false}}.dump();
        // Assets set by the fixture win, and other paths fall through to the engine's resources,
        // so the popup still loads its own texts. The lambda holds this, which is why the
        // destructor must clear the hook before the fixture goes away.
        Korvane::Core::CoreHooks::Get().loadTextResource =
            [this](std::string_view path) -> std::optional<std::string> {
            if (auto it = assets.find(std::string(path)); it != assets.end()) return it->second;
            auto asset = engine::Resources::Load<engine::TextAsset>(std::string(path));
            if (!asset) return std::nullopt;
            return std::string(asset->text());
        };
        // One file at the top and one in a subfolder, so the attachment has to keep relative paths
        // and not just file names.
        test_support::WriteFile(dir / "data" / "korvane" / "save.json", R"({"level":7})");
        test_support::WriteFile(dir / "data" / "korvane" / "db" / "user.db", "rows");
        // The expected toasts are the Chinese texts. The language is static engine state, so the
        // destructor sets English again for the tests that follow.
        engine::Application::set_systemLanguage(engine::SystemLanguage::ChineseSimplified);
    }
    ~ReportByMail() override {
        // Waiting comes first: a send still running would use the mail peer while it is being
        // destroyed, and could write log lines after the scan below.
        EXPECT_TRUE(K_SDK::EmailFeedback::WaitForSends(std::chrono::seconds(60)));
        // Neither authorization code may appear in the log, whether its login was refused or
        // accepted.
        for (const auto& line : log.lines()) {
            EXPECT_EQ(line.text.find(kSecondCode), std::string::npos) << line.text;
            EXPECT_EQ(line.text.find("firstwrongcodexx"), std::string::npos) << line.text;
        }
        Korvane::Core::CoreHooks::Get().loadTextResource = nullptr;
        engine::Application::set_systemLanguage(engine::SystemLanguage::English);
    }

    // Runs one frame and then collects new toasts. Waiting for traffic first gives the loopback
    // peers' answers a chance to arrive before the frame that handles them.
    void Step(float dt) {
        web::WaitForTraffic(5);
        run->Step(dt);
        for (engine::Transform* t : Authentication_Flow::childList()) {
            engine::SceneObject* o = t->gameObject();
            auto* toast = o->GetComponent<K_SDK::KVFloatingToast>();
            // A toast stays in the child list for several frames, so its object is renamed once
            // recorded and skipped from then on. Without the mark, one toast would count again on
            // each frame it is visible.
            if (!toast || o->name() == "noted") continue;
            toasts.push_back(toast->m_msg);
            o->set_name("noted");
        }
    }
    // Types into the popup and presses its Send button, as the player does.
    void Report(const std::string& contact, const std::string& text) {
        Pop_BugFeedback::OpenBugFeedback();
        // One frame is run so that the new popup is in the child list before the search below.
        Step(0.02f);
        Pop_BugFeedback* pop = nullptr;
        // There is no break, so if several popups are in the list the last one is used.
        for (engine::Transform* t : Authentication_Flow::childList())
            if (auto* p = t->gameObject()->GetComponent<Pop_BugFeedback>()) pop = p;
        ASSERT_NE(pop, nullptr);
        pop->m_input1->set_text(contact);
        pop->m_input2->set_text(text);
        engine::SceneObject* button = pop->gameObject()->Find("Panel/Btn_Send");
        ASSERT_NE(button, nullptr);
        button->GetComponent<engine::Button>()->onClick.Invoke();
    }
    // Counts outcomes only. The "sending" toast is left out, so the count goes from 0 to 1 when
    // the caller learns the result.
    int ResultToasts() const {
        return static_cast<int>(std::count_if(toasts.begin(), toasts.end(), [](const auto& t) {
            return t == kSent || t == kFailed;
        }));
    }
    // Maps each regular file's path relative to root to its bytes. generic_string gives forward
    // slashes on every platform, so a key reads "db/user.db". A missing root yields an empty map
    // because the error_code overloads don't throw, and empty folders leave no trace.
    static std::map<std::string, std::string> Tree(const fs::path& root) {
        std::map<std::string, std::string> out;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file())
                out[fs::relative(it->path(), root).generic_string()] =
                    test_support::ReadFile(it->path());
        return out;
    }

    // Both peers are members so that their ports are known when the constructor body runs, and so
    // that they outlive the wait for sends in the destructor.
    WebhookPeer robots;
    SmtpServer mail;
    std::map<std::string, std::string> assets;
    // Texts in the order Step first saw them, which lets the test compare the whole sequence.
    std::vector<std::string> toasts;
};

TEST_F(ReportByMail, BothRobotsFailAndTheSecondAccountMailsTheZippedSave) {
    robots.Script(WebhookPeer::Robot::DingTalk, {WebhookPeer::Reply::Refuse});
    robots.Script(WebhookPeer::Robot::Feishu, {WebhookPeer::Reply::Refuse});
    Report("12345", "stuck on level 7");

    // The failure toast and the mail arrive independently, so the loop waits for both. The 30
    // seconds are real time; on a time-out the checks below report what is missing.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((ResultToasts() < 1 || mail.Deliveries().empty()) &&
           std::chrono::steady_clock::now() < until)
        Step(0.02f);
    ASSERT_TRUE(K_SDK::EmailFeedback::WaitForSends(std::chrono::seconds(60)));
    // Runs 30 frames of 0.02, that is 0.6 seconds of game time, so that a duplicate toast would be
    // in the list before it is compared.
    for (int i = 0; i < 30; ++i)
        Step(0.02f);  // a second result would have come by now

    EXPECT_EQ(robots.Count(WebhookPeer::Robot::DingTalk), 1);
    EXPECT_EQ(robots.Count(WebhookPeer::Robot::Feishu), 1);
    // The caller hears once that no robot took it; the mail's own toasts stay off this channel.
    EXPECT_EQ(toasts, (std::vector<std::string>{kSending, kFailed}));
    // Exactly one refusal: the first account is tried once and not again before the second
    // delivers.
    EXPECT_EQ(mail.RefusedLogins(), 1);
    const auto got = mail.Deliveries();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].user, kSecond);
    EXPECT_EQ(got[0].rcptTo, std::vector<std::string>{"dev@test.example"});
    const fakes::DecodedMail decoded = fakes::DecodeMail(got[0].data);
    ASSERT_TRUE(decoded.error.empty()) << decoded.error;
    EXPECT_EQ(decoded.subject, engine::Application::productName() + " BugFeedback");
    ASSERT_EQ(decoded.parts.size(), 2u);
    std::string body = decoded.parts[0].content;
    // Mail lines end in CRLF; dropping the carriage returns lets the expected text below use plain
    // line feeds.
    body.erase(std::remove(body.begin(), body.end(), '\r'), body.end());
    EXPECT_NE(body.find("\n 联系方式:QQ:12345\n 内容:\n stuck on level 7"), std::string::npos)
        << body;
    EXPECT_EQ(decoded.parts[1].fileName, "data.zip");
    // Written beside the data folder and not inside the save, so that neither the zip nor the
    // unpacked copy shows up when the save's tree is read.
    test_support::WriteFile(dir / "attachment.zip", decoded.parts[1].content);
    std::string error;
    ASSERT_TRUE(archive::ExtractArchive((dir / "attachment.zip").string(),
                                        (dir / "attachment").string(), {}, error))
        << error;
    // The save's files, the user record among them (which the run goes on rewriting, so only
    // its presence is compared).
    const auto save = Tree(dir / "data" / "korvane");
    const auto attached = Tree(dir / "attachment");
    const auto names = [](const std::map<std::string, std::string>& tree) {
        std::vector<std::string> out;
        for (const auto& [name, bytes] : tree)
            out.push_back(name);
        return out;
    };
    // Both maps are sorted by key, so the name lists can be compared directly; a file missing from
    // the zip or added to it fails here.
    EXPECT_EQ(names(attached), names(save));
    EXPECT_EQ(attached.at("save.json"), R"({"level":7})");
    EXPECT_EQ(attached.at("db/user.db"), "rows");
}

}  // namespace
}  // namespace report_by_mail_test
