// The e-mail fallback of a bug report, run as the game runs it: the configuration asset from
// the resources, the save folder zipped, the accounts tried in order against the loopback mail
// peer on a worker thread, the result toasts on the overlay.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "archive/CosZipUtil.h"
#include "tests/feedback/mail_fixture.h"
#include "tests/support/case_names.h"

namespace mail_test {
namespace {

using fakes::SmtpServer;

// Already in its prefixed form, because these tests hand the contact straight to the e-mail sender
// and skip the popup's check.
constexpr const char* kContact = "Email:player@test.example";

// A save with nested folders, a binary file and a plain one. The length of 10 has to be given
// (three control bytes, six letters, 0xFF), since a string built from the literal alone would stop
// at its leading zero byte.
const std::map<std::string, std::string> kSave = {
    {"data/level.json", R"({"Mission2":1})"},
    {"db/user.db", std::string("\0\1\2binary\xff", 10)},
    {"settings.txt", "music=on"},
};

// ---- two accounts, the first refused ----

struct ChannelCase {
    const char* name;
    ChannelID channel;
    std::vector<std::string> toasts;
};

// Makes a failing case print its name instead of the bytes of the struct.
void PrintTo(const ChannelCase& c, std::ostream* os) {
    *os << c.name;
}

class MailAccounts : public MailRun, public ::testing::WithParamInterface<ChannelCase> {};

// The server knows the second account alone, so the first one's login must fail and the sender
// must move on. The mail has to arrive on each channel listed, whether or not toasts are shown.
TEST_P(MailAccounts, TheFirstRefusedTheSecondSendsWithAToastForEachOnTheListedChannels) {
    const ChannelCase& c = GetParam();
    SmtpServer server(SmtpServer::Tls::StartTls, kSecond, kSecondCode);
    Boot(c.channel);
    Reach(server, 587);
    Save(kSave);
    Asset(AssetJson({Account(kFirst, kFirstCode, "587"), Account(kSecond, kSecondCode, "587")},
                    {"dev1@test.example", "dev2@test.example"}));

    Report(kContact, "the door will not open");

    // One connection per account: the refused login is not tried again, and the second account
    // does not reuse the first one's connection.
    EXPECT_EQ(server.Connections(), 2);
    EXPECT_EQ(server.RefusedLogins(), 1);
    const auto got = server.Deliveries();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].user, kSecond);
    EXPECT_EQ(got[0].mailFrom, kSecond);
    // Both recipients belong to the one delivery, not to a mail each.
    EXPECT_EQ(got[0].rcptTo, (std::vector<std::string>{"dev1@test.example", "dev2@test.example"}));
    EXPECT_EQ(toasts, c.toasts);
    // 535 is the SMTP reply for refused credentials; the server's answer must reach the log as a
    // warning.
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "535"));
    EXPECT_EQ(Count("开始发送邮件"), 2);
    EXPECT_EQ(Count("邮件发送成功"), 1);
    // Neither account's code reaches a log line, the refused one's warning included.
    EXPECT_FALSE(AnyLineHas(kFirstCode));
    EXPECT_FALSE(AnyLineHas(kSecondCode));
}

// The first three channels show a failure toast for the refused account and a success toast for
// the next; the last two show nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, MailAccounts,
    ::testing::Values(ChannelCase{"TapTap", ChannelID::TapTap, {kFailureToast, kSuccessToast}},
                      ChannelCase{"HYKB", ChannelID::HYKB, {kFailureToast, kSuccessToast}},
                      ChannelCase{"HardCoreVivo", ChannelID::Vivo, {kFailureToast, kSuccessToast}},
                      ChannelCase{"Other", ChannelID::Other, {}},
                      ChannelCase{"GooglePlay", ChannelID::GooglePlay, {}}),
    test_support::NamedBy<&ChannelCase::name>());

// ---- the recipients ----

TEST_F(MailRun, ATestReportGoesOnlyToTheTestRecipient) {
    SmtpServer server(SmtpServer::Tls::StartTls, kSecond, kSecondCode);
    Boot(ChannelID::TapTap);
    Reach(server, 587);
    Save(kSave);
    // The final argument marks the report as a test. The two listed recipients must then get
    // nothing, neither in the envelope nor in the To header.
    Asset(AssetJson({Account(kSecond, kSecondCode, "587")},
                    {"dev1@test.example", "dev2@test.example"}, true));
    Report(kContact, "test run");
    const auto got = server.Deliveries();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].rcptTo, std::vector<std::string>{kTestRecipient});
    EXPECT_EQ(fakes::DecodeMail(got[0].data).headers.at("to"),
              std::string("<") + kTestRecipient + ">");
    EXPECT_EQ(toasts, std::vector<std::string>{kSuccessToast});
}

// The test recipient replaces a list of recipients but does not stand in for an empty one. The
// save is still zipped first, so the check on the leftovers shows that the zip is cleared away
// although no mail was tried.
TEST_F(MailRun, NoRecipientsSendNothingEvenForATestReport) {
    SmtpServer server(SmtpServer::Tls::StartTls, kSecond, kSecondCode);
    Boot(ChannelID::TapTap);
    Reach(server, 587);
    Save(kSave);
    Asset(AssetJson({Account(kSecond, kSecondCode, "587")}, {}, true));
    Report(kContact, "nobody listens");
    EXPECT_EQ(Count("== 压缩成功"), 1);
    EXPECT_EQ(server.Connections(), 0);
    EXPECT_FALSE(AnyLineHas("开始发送邮件"));
    EXPECT_TRUE(toasts.empty());
    EXPECT_TRUE(EmailLeftovers().empty());
}

// ---- the port text ----

struct PortCase {
    const char* name;
    std::string port;  // "{peer}" stands for the peer's own port
    bool sent;
};

// Prints the port text along with the name, as the text is what decides the case.
void PrintTo(const PortCase& c, std::ostream* os) {
    *os << c.name << " (\"" << c.port << "\")";
}

class MailPorts : public MailRun, public ::testing::WithParamInterface<PortCase> {};

// A port that reads as 0 must fail in the client, with the failure toast and a warning but no
// connection. Falling back to a usual mail port would be noticed, since the peer is reachable on
// 25 and 587 as well.
TEST_P(MailPorts, ThePortTextIsReadAsAnIntegerAndZeroFailsWithoutAConnection) {
    const PortCase& c = GetParam();
    SmtpServer server(SmtpServer::Tls::StartTls, kSecond, kSecondCode);
    Boot(ChannelID::TapTap);
    std::string port = c.port;
    // Puts the peer's real port in place of the six characters of "{peer}", which can only be done
    // once the server is running.
    if (const auto at = port.find("{peer}"); at != std::string::npos)
        port.replace(at, 6, std::to_string(server.port()));
    // Whatever the text reads as, the peer answers there, so only the client can refuse.
    for (int asPort : {0, 25, 587, server.port()})
        Reach(server, asPort);
    Save(kSave);
    Asset(AssetJson({Account(kSecond, kSecondCode, port)}, {"dev1@test.example"}));
    Report(kContact, "port");
    EXPECT_EQ(server.Deliveries().size(), c.sent ? 1u : 0u);
    if (!c.sent) {
        EXPECT_EQ(server.Connections(), 0);
        EXPECT_TRUE(log.Contains(engine::LogType::Warning, "port 0"));
    }
    EXPECT_EQ(toasts, std::vector<std::string>{c.sent ? kSuccessToast : kFailureToast});
}

// Text that is no number reads as 0. A fraction is cut and not rounded: with the peer on 40123,
// "40123.9" must give 40123, while rounding would give 40124, where the peer is not set up to
// answer.
INSTANTIATE_TEST_SUITE_P(Table, MailPorts,
                         ::testing::Values(PortCase{"NotANumber", "abc", false},
                                           PortCase{"Empty", "", false},
                                           PortCase{"Zero", "0", false},
                                           PortCase{"FractionCut", "{peer}.9", true},
                                           PortCase{"Plain", "{peer}", true}),
                         test_support::NamedBy<&PortCase::name>());

// ---- the message ----

TEST_F(MailRun, TheMessageCarriesTheSubjectTheBodyAndTheZippedSave) {
    SmtpServer server(SmtpServer::Tls::StartTls, kSecond, kSecondCode);
    Boot(ChannelID::TapTap);
    // A name with characters beyond ASCII, so the subject header has to be encoded and must decode
    // to the same text. It is set after Boot and before the report reads it.
    engine::Application::set_productName("拼图 Puzzle");
    Reach(server, 587);
    Save(kSave);
    Asset(AssetJson({Account(kSecond, kSecondCode, "587")}, {"dev1@test.example"}));
    // Mixes bare and CRLF line ends. SMTP lines end in CRLF, so both sides of the comparison have
    // their carriage returns removed first.
    const std::string text = "第二关\n卡住了\r\nline three";
    // Taken before the report, so it serves twice: the unzipped attachment must equal it, and so
    // must the save folder afterwards.
    const auto save = SaveTree();
    Report(kContact, text);

    const auto got = server.Deliveries();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].overTls);
    const fakes::DecodedMail mail = fakes::DecodeMail(got[0].data);
    ASSERT_TRUE(mail.error.empty()) << mail.error;
    EXPECT_EQ(mail.subject, "拼图 Puzzle BugFeedback");
    EXPECT_EQ(mail.headers.at("from"), std::string("<") + kSecond + ">");
    ASSERT_EQ(mail.parts.size(), 2u);
    EXPECT_EQ(mail.parts[0].contentType, "text/plain");
    EXPECT_EQ(WithoutCr(mail.parts[0].content), WithoutCr(BodyOf(kContact, text)));
    EXPECT_NE(WithoutCr(mail.parts[0].content).find("\n App名称:拼图 Puzzle\n"), std::string::npos);
    EXPECT_EQ(mail.parts[1].contentType, "application/zip");
    EXPECT_EQ(mail.parts[1].fileName, "data.zip");
    EXPECT_EQ(Unzipped(mail.parts[1].content), save);
    // The report's staging copy and its attachment are gone once it is sent; the save stays.
    EXPECT_TRUE(EmailLeftovers().empty());
    EXPECT_EQ(SaveTree(), save);
}

// Too large a save must not cost the player the report: the mail goes out with its text alone and
// still counts as sent.
TEST_F(MailRun, AnAttachmentOverTheArchiveCapStaysBehindAndTheBodySaysSo) {
    SmtpServer server(SmtpServer::Tls::StartTls, kSecond, kSecondCode);
    Boot(ChannelID::TapTap);
    Reach(server, 587);
    // Noise does not compress: the zip comes out past the cap.
    std::mt19937 noise(7);
    // 200000 bytes over the cap before zipping. The generator has a fixed seed, so each run gets
    // the same bytes.
    std::string big(K_SDK::CosZipUtil::kMaxZipBytes + 200000, '\0');
    for (char& b : big)
        b = static_cast<char>(noise());
    Save({{"data/big.bin", big}});
    Asset(AssetJson({Account(kSecond, kSecondCode, "587")}, {"dev1@test.example"}));
    Report(kContact, "big save");

    const auto got = server.Deliveries();
    ASSERT_EQ(got.size(), 1u);
    const fakes::DecodedMail mail = fakes::DecodeMail(got[0].data);
    ASSERT_TRUE(mail.error.empty()) << mail.error;
    ASSERT_EQ(mail.parts.size(), 1u);
    const std::string body = WithoutCr(mail.parts[0].content);
    const std::string plain = BodyOf(kContact, "big save");
    // The usual body must come first and unchanged. The searches below start behind it, so the
    // note and the size limit are found only in what was appended.
    ASSERT_EQ(body.rfind(plain, 0), 0u) << body;
    EXPECT_NE(body.find("not attached", plain.size()), std::string::npos) << body;
    EXPECT_NE(body.find(std::to_string(K_SDK::CosZipUtil::kMaxZipBytes), plain.size()),
              std::string::npos);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "the mail goes without it"));
    EXPECT_EQ(toasts, std::vector<std::string>{kSuccessToast});
    EXPECT_TRUE(EmailLeftovers().empty());
}

TEST_F(MailRun, TwoReportsInARowEachSendTheirOwnBodyAndZip) {
    SmtpServer server(SmtpServer::Tls::StartTls, kSecond, kSecondCode);
    Boot(ChannelID::TapTap);
    Reach(server, 587);
    Save(kSave);
    Asset(AssetJson({Account(kSecond, kSecondCode, "587")}, {"dev1@test.example"}));
    const auto firstSave = SaveTree();
    // No frame runs between the two sends, so this holds the first call to securing its own copy
    // of the save before it returns.
    EmailFeedback::Send("QQ:12345", "first report");
    // The second report changes the save before it starts: the first still sends its own.
    Save({{"second.txt", "only in the second"}});
    const auto secondSave = SaveTree();
    EmailFeedback::Send(kContact, "second report");
    RunReports(2);

    const auto got = server.Deliveries();
    ASSERT_EQ(got.size(), 2u);
    // The mails may arrive in either order, so each zip is filed under its body. This also shows
    // that no body was paired with the other report's zip.
    std::map<std::string, std::map<std::string, std::string>> zipByBody;
    for (const auto& d : got) {
        const fakes::DecodedMail mail = fakes::DecodeMail(d.data);
        ASSERT_EQ(mail.parts.size(), 2u);
        zipByBody[WithoutCr(mail.parts[0].content)] = Unzipped(mail.parts[1].content);
    }
    // The counts come first because operator[] below would quietly insert an empty entry for a
    // missing body.
    ASSERT_EQ(zipByBody.count(WithoutCr(BodyOf("QQ:12345", "first report"))), 1u);
    ASSERT_EQ(zipByBody.count(WithoutCr(BodyOf(kContact, "second report"))), 1u);
    EXPECT_EQ(zipByBody[WithoutCr(BodyOf("QQ:12345", "first report"))], firstSave);
    EXPECT_EQ(zipByBody[WithoutCr(BodyOf(kContact, "second report"))], secondSave);
    EXPECT_EQ(toasts, (std::vector<std::string>{kSuccessToast, kSuccessToast}));
    EXPECT_TRUE(EmailLeftovers().empty());
}

TEST_F(MailRun, Port465SendsOverImplicitTls) {
    // On this port TLS starts with the first byte, without a plain greeting or STARTTLS. The
    // client must choose that mode from the port, as the account has no other setting for it here.
    SmtpServer server(SmtpServer::Tls::Implicit, kSecond, kSecondCode);
    Boot(ChannelID::TapTap);
    Reach(server, 465);
    Save(kSave);
    Asset(AssetJson({Account(kSecond, kSecondCode, "465")}, {"dev1@test.example"}));
    Report(kContact, "implicit");
    const auto got = server.Deliveries();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].overTls);
    EXPECT_EQ(toasts, std::vector<std::string>{kSuccessToast});
}

// ---- configuration ----

TEST_F(MailRun, WithoutTheAssetNothingIsZippedOrSent) {
    SmtpServer server(SmtpServer::Tls::StartTls, kSecond, kSecondCode);
    Boot(ChannelID::TapTap);
    Reach(server, 587);
    Save(kSave);
    // Makes the configuration asset unavailable, although the save and the server are ready. The
    // report must end before anything is zipped, and not even the working folder may be created.
    missing.insert(K_SDK::MailFeedBackAsset::kName);
    EmailFeedback::Send(kContact, "lost");
    Steps(30);
    EXPECT_TRUE(log.Contains(engine::LogType::Log, "邮件反馈配置加载失败!"));
    EXPECT_EQ(ZipsReported(), 0);
    EXPECT_EQ(EmailFeedback::SendsInFlight(), 0);
    EXPECT_EQ(server.Connections(), 0);
    EXPECT_FALSE(fs::exists(dir / "data" / "email"));
    EXPECT_TRUE(toasts.empty());
}

// No Asset call here, so the shipped asset is read; with no account set in the build it must end
// in a warning and leave no files.
TEST_F(MailRun, TheShippedAssetWithoutABuildAccountIsUnconfigured) {
    Boot(ChannelID::TapTap);
    Save(kSave);
    EmailFeedback::Send(kContact, "nobody to send it");
    Steps(30);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "Mail feedback is unconfigured"));
    EXPECT_EQ(ZipsReported(), 0);
    EXPECT_FALSE(fs::exists(dir / "data" / "email"));
    EXPECT_TRUE(toasts.empty());
}

TEST_F(MailRun, TheShippedAssetSendsThroughTheBuildsAccount) {
    SmtpServer server(SmtpServer::Tls::StartTls, kSecond, kSecondCode);
    Boot(ChannelID::TapTap);
    // The shipped asset brings the recipient and these build settings the account, its server and
    // its port. They must be in place before the report starts.
    K_SDK::MailSettings& s = K_SDK::MailSettings::Get();
    s.fallbackFrom = kSecond;
    s.fallbackCode = kSecondCode;
    s.fallbackHost = fakes::HttpServer::kTestHost;
    s.fallbackPort = "587";
    Reach(server, 587);
    Save(kSave);
    Report(kContact, "through the build's account");
    const auto got = server.Deliveries();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].user, kSecond);
    EXPECT_EQ(got[0].rcptTo, std::vector<std::string>{"feedback@example.com"});
    EXPECT_FALSE(AnyLineHas(kSecondCode));
}

// ---- files ----

TEST_F(MailRun, WhatAnEarlierRunLeftUnderEmailIsRemoved) {
    SmtpServer server(SmtpServer::Tls::StartTls, kSecond, kSecondCode);
    Boot(ChannelID::Other);
    Reach(server, 587);
    Save(kSave);
    // Three kinds of remains: an attachment directly in the folder, a staging folder, and the
    // folder of a report that was cut off. The next report must remove them all and still send its
    // own mail.
    test_support::WriteFile(dir / "data" / "email" / "data.zip", "old attachment");
    test_support::WriteFile(dir / "data" / "email" / "tempdata" / "x.txt", "old staging");
    test_support::WriteFile(dir / "data" / "email" / "report-9" / "data.zip", "killed mid-send");
    Asset(AssetJson({Account(kSecond, kSecondCode, "587")}, {"dev1@test.example"}));
    Report(kContact, "after a kill");
    ASSERT_EQ(server.Deliveries().size(), 1u);
    EXPECT_TRUE(EmailLeftovers().empty());
}

// The folder is removed last, so the configuration is complete and the zip is the step that fails.
// The failure is logged once, no connection is made and no toast appears, even on a channel that
// shows them.
TEST_F(MailRun, WithoutASaveFolderTheZipFailsAndNothingIsSent) {
    SmtpServer server(SmtpServer::Tls::StartTls, kSecond, kSecondCode);
    Boot(ChannelID::TapTap);
    Reach(server, 587);
    Asset(AssetJson({Account(kSecond, kSecondCode, "587")}, {"dev1@test.example"}));
    fs::remove_all(dir / "data" / "korvane");
    Report(kContact, "no save yet");
    EXPECT_EQ(Count("== 压缩失败"), 1);
    EXPECT_EQ(server.Connections(), 0);
    EXPECT_TRUE(EmailLeftovers().empty());
    EXPECT_TRUE(toasts.empty());
}

// ---- one e-mail through the wrapper ----

TEST_F(MailRun, AFormatThatIsMissingOrHasNoRecipientsIsRefusedWithoutAToast) {
    Boot(ChannelID::TapTap);
    // The route is taken once and passed to the three calls below, which must each return false at
    // once.
    const K_SDK::MailRoute route = K_SDK::MailRoute::Current();
    EXPECT_FALSE(K_SDK::SendEmailWrapper::SendEmail(nullptr, route));
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "EmailFormat 不能为空 "));
    K_SDK::EmailFormat format;
    // Sender, server and port are filled in, so the missing recipients are the one reason left for
    // the refusal.
    format.From = kSecond;
    format.SmtpClient = fakes::HttpServer::kTestHost;
    format.Port = "587";
    EXPECT_FALSE(K_SDK::SendEmailWrapper::SendEmail(&format, route));
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "EmailFormat 收件人不能为空 "));
    EXPECT_FALSE(K_SDK::SendEmailWrapper::SendEmail(std::vector<K_SDK::EmailFormat>{}, route));
    // Gives a send that was started in spite of the false result some frames in which to show up
    // in the log or as a toast.
    Steps(10);
    EXPECT_FALSE(AnyLineHas("开始发送邮件"));
    EXPECT_TRUE(toasts.empty());
}

}  // namespace
}  // namespace mail_test
