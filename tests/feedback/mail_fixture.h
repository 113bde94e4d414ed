// A running game for the e-mail fallback: the game's service set installed, the shipped
// resources mounted (a test may put its own MailFeedBackAsset over them, or take it away),
// the channel chosen, the first scene loaded and the service facade started. A report's zip
// and its toasts move with the frames the test steps; its send runs on a worker, which the
// test waits for with a bounded wait.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/start_scene.h"
#include "core/channel_id.h"
#include "core/hooks.h"
#include "core/tools.h"
#include "facade/AndroidJavaClassMgr.h"
#include "facade/Authentication_Flow.h"
#include "facade/KSDK.h"
#include "facade/OverlayPopups.h"
#include "feedback/EmailFeedback.h"
#include "feedback/mail_settings.h"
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
#include "platform/web/web_settings.h"
#include "platform/zip/zip.h"
#include "tests/fakes/http_server.h"
#include "tests/fakes/smtp_server.h"
#include "tests/support/files.h"
#include "tests/support/game_engine.h"
#include "tests/support/shipped_content.h"

namespace mail_test {

namespace fs = std::filesystem;
using K_SDK::ChannelID;
using K_SDK::EmailFeedback;

inline constexpr const char* kScene = "MailStart";
inline constexpr const char* kFirst = "first@test.example";
inline constexpr const char* kFirstCode = "firstwrongcodexx";
inline constexpr const char* kSecond = "second@test.example";
inline constexpr const char* kSecondCode = "secondrightcodex";
inline constexpr const char* kTestRecipient = "tester@test.example";
inline constexpr const char* kSuccessToast = "反馈发送成功";
inline constexpr const char* kFailureToast = "反馈发送失败";

class MailRun : public ::testing::Test {
  protected:
    MailRun() {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("mail-test-" + std::to_string(rd()));
        fs::create_directories(dir / "data");
        engine::RegisterUiTypes();
        K_SDK::RegisterOverlayTypes();
        K_SDK::KSDK::Services::Get() = {};
        game::InstallServices();
        // The facade alone: ads, purchases, analytics and the real-name step have tests of
        // their own.
        K_SDK::KSDK::Services::Get() = {};
        K_SDK::GetServerTime::Settings().haveNetwork = [] { return false; };
        Korvane::Core::CoreHooks::Get().loadTextResource =
            [this](std::string_view path) -> std::optional<std::string> {
            const std::string key(path);
            if (missing.count(key)) return std::nullopt;
            if (auto it = files.find(key); it != files.end()) return it->second;
            auto asset = engine::Resources::Load<engine::TextAsset>(key);
            if (!asset) return std::nullopt;
            return std::string(asset->text());
        };
    }
    ~MailRun() override {
        EXPECT_TRUE(EmailFeedback::WaitForSends(std::chrono::seconds(60)));
        web::ClearReachabilityOverride();
        run.reset();
        K_SDK::KSDK::Services::Get() = {};
        K_SDK::GetServerTime::Settings().haveNetwork = nullptr;
        Korvane::Core::CoreHooks::Get().loadTextResource = nullptr;
        K_SDK::Tools::SetChannelID(0);
        engine::SetAssetResolver(nullptr);
        engine::Resources::Unmount();
        java::Runtime::Get().Reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Starts the game on the channel; the build's mail settings are the test's own (no
    // fallback code, the test recipient).
    void Boot(ChannelID channel) {
        K_SDK::Tools::SetChannelID(static_cast<int>(channel));
        run = test_support::NewGameEngine(dir / "data");
        K_SDK::AndroidJavaClassMgr::Reset();
        ASSERT_TRUE(test_support::MountShippedResources());
        run->RegisterScene(kScene, [] {});
        engine::TypeRegistry::Get().InstallStartupHooks(*run);
        run->Boot(kScene);
        java::InstallMessagePump();
        K_SDK::KSDK* sdk = K_SDK::KSDK::Instance();
        ASSERT_NE(sdk, nullptr);
        sdk->Init();
        web::OverrideReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
        K_SDK::MailSettings& mail = K_SDK::MailSettings::Get();
        mail.fallbackCode.clear();
        mail.testRecipient = kTestRecipient;
        Steps(1);
    }

    void Steps(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) {
            run->Step(dt);
            ScanToasts();
        }
    }

    // ---- what a report is made of ----

    // Files of the save folder "korvane", by relative path.
    void Save(const std::map<std::string, std::string>& saveFiles) {
        for (const auto& [path, bytes] : saveFiles)
            test_support::WriteFile(dir / "data" / "korvane" / path, bytes);
    }
    void Asset(const std::string& json) { files[K_SDK::MailFeedBackAsset::kName] = json; }
    static std::string Account(const std::string& from, const std::string& code,
                               const std::string& port) {
        return R"({"From":")" + from + R"(","AuthorizationCode":")" + code + R"(","SmtpClient":")" +
               fakes::HttpServer::kTestHost + R"(","Port":")" + port + "\"}";
    }
    static std::string AssetJson(const std::vector<std::string>& accounts,
                                 const std::vector<std::string>& mails, bool isTest = false) {
        std::string json = R"({"smtpInfos":[)";
        for (std::size_t i = 0; i < accounts.size(); ++i)
            json += (i ? "," : "") + accounts[i];
        json += R"(],"mails":[)";
        for (std::size_t i = 0; i < mails.size(); ++i)
            json += std::string(i ? "," : "") + "\"" + mails[i] + "\"";
        return json + R"(],"isTest":)" + (isTest ? "true" : "false") + "}";
    }
    // The peer reached at the certificate's name on that port, its CA trusted.
    void Reach(const fakes::SmtpServer& server, int asPort) {
        web::Settings().hostRemap.push_back(
            {std::string(fakes::HttpServer::kTestHost) + ":" + std::to_string(asPort),
             "127.0.0.1:" + std::to_string(server.port())});
        web::Settings().caFile = fakes::TestCertificates::Get().caFile;
    }

    // ---- running reports ----

    // Sends one report as the bug-report popup does, and runs it to its end.
    void Report(const std::string& contact, const std::string& text) {
        EmailFeedback::Send(contact, text);
        RunReports(1);
    }
    // Frames until that many zips have reported (bounded in real time, game time standing),
    // then waits for the workers and runs the frames that show their toasts.
    void RunReports(int zips) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (ZipsReported() < zips && std::chrono::steady_clock::now() < until) {
            std::this_thread::yield();
            Steps(1, 0.0f);
        }
        EXPECT_GE(ZipsReported(), zips) << "the report's zip never reported";
        EXPECT_TRUE(EmailFeedback::WaitForSends(std::chrono::seconds(60)));
        Steps(10);
    }
    int ZipsReported() const { return Count("== 压缩成功") + Count("== 压缩失败"); }
    int Count(std::string_view text) const {
        int n = 0;
        for (const auto& line : log.lines())
            if (line.text.find(text) != std::string::npos) ++n;
        return n;
    }
    bool AnyLineHas(std::string_view text) const { return Count(text) > 0; }

    // The body a report of contact and text carries, as the game builds it.
    static std::string BodyOf(const std::string& contact, const std::string& text) {
        return "\n App名称:" + engine::Application::productName() +
               "\n App版本:" + K_SDK::Tools::GetAppVersion() + "_" +
               K_SDK::Tools::GetAppVersionCode() + "\n 渠道:" + K_SDK::Tools::ChannelName() +
               "\n 包名:" + engine::Application::identifier() + "\n 联系方式:" + contact +
               "\n 内容:\n " + text;
    }
    static std::string WithoutCr(std::string text) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
        return out;
    }
    // Every file under a folder, by relative path.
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
    // The files a zip's bytes unpack to.
    std::map<std::string, std::string> Unzipped(const std::string& zipBytes) {
        const fs::path zip = dir / ("got-" + std::to_string(unzips) + ".zip");
        const fs::path target = dir / ("got-" + std::to_string(unzips++));
        test_support::WriteFile(zip, zipBytes);
        std::string error;
        EXPECT_TRUE(archive::ExtractArchive(zip.string(), target.string(), {}, error)) << error;
        return Tree(target);
    }
    std::map<std::string, std::string> SaveTree() const { return Tree(dir / "data" / "korvane"); }
    // What is left under "email/".
    std::vector<std::string> EmailLeftovers() const {
        std::vector<std::string> out;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(dir / "data" / "email", ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            out.push_back(fs::relative(it->path(), dir / "data").generic_string());
        return out;
    }

    std::unique_ptr<engine::Engine> run;
    engine::LogCapture log;
    fs::path dir;
    std::map<std::string, std::string> files;  // resources by path, over the shipped ones
    std::set<std::string> missing;             // resources taken away
    std::vector<std::string> toasts;           // in the order they appeared

  private:
    void ScanToasts() {
        for (engine::Transform* t : K_SDK::Authentication_Flow::childList()) {
            auto* toast = t ? t->gameObject()->GetComponent<K_SDK::KVFloatingToast>() : nullptr;
            if (toast && seenToasts_.insert(t->gameObject()->instanceId()).second)
                toasts.push_back(toast->m_msg);
        }
    }
    std::set<std::uint64_t> seenToasts_;
    int unzips = 0;
};

}  // namespace mail_test
