// The platform's mail sender against the loopback mail peer: TLS before any login, the
// envelope and message as a mail client reads them, refusals before a connection, and failure
// texts without the password.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/web/smtp.h"
#include "platform/web/web_settings.h"
#include "tests/fakes/http_server.h"
#include "tests/fakes/smtp_server.h"
#include "tests/support/case_names.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;
using fakes::SmtpServer;

constexpr const char* kUser = "sender@test.example";
// Also the text searched for in failure messages, so it must be a string that would not turn up in
// them by chance.
constexpr const char* kPassword = "abcdefghijklmnop";

// Gives each test its own temporary folder, settings that lead to the loopback peer, and a valid
// message. Tests then alter one thing at a time, so a failure points to that change.
class SmtpClientTest : public ::testing::Test {
  protected:
    SmtpClientTest() {
        std::random_device rd;
        // The random suffix keeps runs that happen at the same time from sharing a folder, which
        // the destructor deletes whole.
        dir = fs::temp_directory_path() / ("smtp-test-" + std::to_string(rd()));
        fs::create_directories(dir);
    }
    ~SmtpClientTest() override {
        std::error_code ec;
        // The error_code overload is used because an exception must not leave a destructor; a
        // folder that can't be removed is left behind.
        fs::remove_all(dir, ec);
    }

    // Settings that reach the peer at its certificate's name (port as the message names it).
    static web::WebSettings Reaching(const SmtpServer& server, int asPort) {
        web::WebSettings s;
        s.hostRemap.push_back(
            {std::string(fakes::HttpServer::kTestHost) + ":" + std::to_string(asPort),
             "127.0.0.1:" + std::to_string(server.port())});
        s.caFile = fakes::TestCertificates::Get().caFile;
        return s;
    }
    // A message the client accepts as it stands when the port is 587 or 465. Two recipients, a
    // subject with non-ASCII text, bare line feeds and a body line that begins with a dot each
    // exercise a separate encoding rule.
    web::SmtpMessage Message(int port) const {
        web::SmtpMessage m;
        m.host = fakes::HttpServer::kTestHost;
        m.port = port;
        m.user = kUser;
        m.password = kPassword;
        m.from = kUser;
        m.to = {"one@test.example", "two@test.example"};
        m.subject = "拼图 Puzzle BugFeedback";
        m.body = "\n 第一行\n second line\n.starts with a dot";
        return m;
    }

    fs::path dir;
};

TEST_F(SmtpClientTest, SubmissionPortUpgradesToTlsBeforeTheLoginAndDelivers) {
    SmtpServer server(SmtpServer::Tls::StartTls, kUser, kPassword);
    web::SmtpMessage m = Message(587);
    // Since 7 and 256 share no factor, i * 7 % 256 runs through all 256 byte values before it
    // repeats (0, 7, ... 252, then 3 at i = 37). The 3000 bytes therefore hold NUL, CR and LF,
    // which an attachment sent as plain text would not survive.
    std::string zip(3000, '\0');
    for (std::size_t i = 0; i < zip.size(); ++i)
        zip[i] = static_cast<char>(i * 7 % 256);
    test_support::WriteFile(dir / "data.zip", zip);
    m.attachments = {(dir / "data.zip").string()};

    const web::SmtpResult r = web::SmtpClient(Reaching(server, 587)).Send(m);
    ASSERT_TRUE(r.sent) << r.error;
    EXPECT_TRUE(r.error.empty());
    const auto got = server.Deliveries();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].overTls);
    EXPECT_EQ(got[0].user, kUser);
    EXPECT_EQ(got[0].mailFrom, kUser);
    // Each address gets its own envelope recipient, in the message's order; the To header checked
    // below joins the same two with a comma.
    EXPECT_EQ(got[0].rcptTo, (std::vector<std::string>{"one@test.example", "two@test.example"}));

    const fakes::DecodedMail mail = fakes::DecodeMail(got[0].data);
    ASSERT_TRUE(mail.error.empty()) << mail.error;
    EXPECT_EQ(mail.subject, "拼图 Puzzle BugFeedback");
    EXPECT_EQ(mail.headers.at("from"), std::string("<") + kUser + ">");
    EXPECT_EQ(mail.headers.at("to"), "<one@test.example>, <two@test.example>");
    EXPECT_EQ(mail.headers.at("mime-version"), "1.0");
    ASSERT_EQ(mail.headers.count("date"), 1u);
    // The date header is written in UTC, so its text does not depend on the time zone of the
    // machine.
    EXPECT_TRUE(mail.headers.at("date").ends_with(" +0000")) << mail.headers.at("date");
    ASSERT_EQ(mail.parts.size(), 2u);
    EXPECT_EQ(mail.parts[0].contentType, "text/plain");
    EXPECT_NE(mail.parts[0].headers.at("content-type").find("utf-8"), std::string::npos);
    // Each bare line feed has become CRLF, and the last line still has its single leading dot.
    // SMTP ends a message with a lone dot, so a sender doubles a leading dot and the receiver
    // takes one off; losing either half would change this text.
    EXPECT_EQ(mail.parts[0].content, "\r\n 第一行\r\n second line\r\n.starts with a dot");
    EXPECT_EQ(mail.parts[1].contentType, "application/zip");
    // Only the file's name is sent, without the temporary folder it was read from.
    EXPECT_EQ(mail.parts[1].fileName, "data.zip");
    EXPECT_NE(mail.parts[1].headers.at("content-disposition").find("attachment"),
              std::string::npos);
    EXPECT_EQ(mail.parts[1].content, zip);
}

// Nothing but the port tells the client to start TLS at once: the message and settings are built
// as in the other tests, with 465 in place of 587. The peer here expects a TLS handshake straight
// away.
TEST_F(SmtpClientTest, Port465SpeaksTlsFromTheFirstByte) {
    SmtpServer server(SmtpServer::Tls::Implicit, kUser, kPassword);
    const web::SmtpResult r = web::SmtpClient(Reaching(server, 465)).Send(Message(465));
    ASSERT_TRUE(r.sent) << r.error;
    const auto got = server.Deliveries();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].overTls);
}

// The client does connect, hence one connection, but it must stop before sending credentials. Zero
// login attempts is the real point; a failed result alone would also fit a password sent in the
// clear and then refused.
TEST_F(SmtpClientTest, AServerWithoutStartTlsNeverSeesTheLogin) {
    SmtpServer server(SmtpServer::Tls::Offered, kUser, kPassword);
    const web::SmtpResult r = web::SmtpClient(Reaching(server, 587)).Send(Message(587));
    EXPECT_FALSE(r.sent);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(server.Connections(), 1);
    EXPECT_EQ(server.LoginAttempts(), 0);
    EXPECT_TRUE(server.Deliveries().empty());
}

TEST_F(SmtpClientTest, AnUntrustedCertificateEndsItBeforeTheLogin) {
    SmtpServer server(SmtpServer::Tls::StartTls, kUser, kPassword);
    web::WebSettings s = Reaching(server, 587);
    // With no CA file to read, the peer's certificate can't be verified. The credentials
    // themselves are right, so zero login attempts shows that the certificate is what ended it.
    s.caFile = (dir / "no-such-ca.pem").string();
    const web::SmtpResult r = web::SmtpClient(s).Send(Message(587));
    EXPECT_FALSE(r.sent);
    EXPECT_EQ(server.LoginAttempts(), 0);
}

TEST_F(SmtpClientTest, ARefusedLoginFailsWithoutThePasswordInTheText) {
    // The peer expects another password, so the login is made and refused.
    SmtpServer server(SmtpServer::Tls::StartTls, kUser, "the-right-code");
    const web::SmtpResult r = web::SmtpClient(Reaching(server, 587)).Send(Message(587));
    EXPECT_FALSE(r.sent);
    EXPECT_EQ(server.RefusedLogins(), 1);
    // 535 is the SMTP reply for failed authentication. The server's code must reach the caller for
    // diagnosis, while the password the client sent must not.
    EXPECT_NE(r.error.find("535"), std::string::npos) << r.error;
    EXPECT_EQ(r.error.find(kPassword), std::string::npos) << r.error;
    EXPECT_TRUE(server.Deliveries().empty());
}

TEST_F(SmtpClientTest, ANamedHostGoesToTheRemotePeerWithoutALookup) {
    web::WebSettings s;
    // The peer address leads to a closed port, so the connection fails quickly and on the local
    // machine.
    s.remotePeer = "127.0.0.1:" + std::to_string(fakes::ClosedPort());
    web::SmtpMessage m = Message(587);
    m.host = "smtp.unreachable.example";
    const web::SmtpResult r = web::SmtpClient(s).Send(m);
    EXPECT_FALSE(r.sent);
    // The missing first letter lets both "Connect" and "connect" match. A connection error, and
    // not a name lookup error, shows that the unresolvable host name was handed to the remote peer
    // setting.
    EXPECT_NE(r.error.find("onnect"), std::string::npos) << r.error;
    EXPECT_EQ(r.error.find(kPassword), std::string::npos) << r.error;
}

// ---- messages refused before any connection ----

struct RefusedCase {
    const char* name;
    int port;
    std::vector<std::string> to;
    std::string from;
    const char* because;  // a piece of the failure text
};

// GoogleTest finds this overload by argument type and prints the case's name when a test fails, in
// place of the struct's raw bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class SmtpRefused : public SmtpClientTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(SmtpRefused, NothingIsSent) {
    const RefusedCase& c = GetParam();
    // The peer is up, reachable and would accept the login, so zero connections can only come from
    // the client's own check.
    SmtpServer server(SmtpServer::Tls::StartTls, kUser, kPassword);
    web::SmtpMessage m = Message(c.port);
    m.to = c.to;
    m.from = c.from;
    // Whatever port the message names reaches the peer, so a refusal is the client's own.
    web::WebSettings s = Reaching(server, c.port);
    // Port 25 is SMTP's standard port. Should the client replace an invalid port with it, the
    // connection would reach the peer and be counted.
    s.hostRemap.push_back({std::string(fakes::HttpServer::kTestHost) + ":25",
                           "127.0.0.1:" + std::to_string(server.port())});
    const web::SmtpResult r = web::SmtpClient(s).Send(m);
    EXPECT_FALSE(r.sent);
    EXPECT_NE(r.error.find(c.because), std::string::npos) << r.error;
    EXPECT_EQ(server.Connections(), 0);
}

// Ports run from 1 to 65535, so 0, -1 and 70000 are all outside. A line break in a recipient would
// begin a new line in the envelope or headers, and a ">" would close the bracketed sender early.
// Each row names a piece of text that tells which check refused it.
INSTANTIATE_TEST_SUITE_P(
    Table, SmtpRefused,
    ::testing::Values(
        RefusedCase{"PortZero", 0, {"one@test.example"}, kUser, "port 0"},
        RefusedCase{"NegativePort", -1, {"one@test.example"}, kUser, "port -1"},
        RefusedCase{"PortPastTheRange", 70000, {"one@test.example"}, kUser, "port 70000"},
        RefusedCase{"NoRecipient", 587, {}, kUser, "no recipient"},
        RefusedCase{"RecipientWithALineBreak",
                    587,
                    {"one@test.example\r\nBcc: other@test.example"},
                    kUser,
                    "recipient"},
        RefusedCase{"SenderWithABracket", 587, {"one@test.example"}, "a>b@test.example", "sender"},
        RefusedCase{"EmptySender", 587, {"one@test.example"}, "", "sender"}),
    test_support::NamedBy<&RefusedCase::name>());

TEST(SmtpHeaderWord, LongTextFoldsIntoWordsThatKeepEachCharacterWhole) {
    // 40 rounds of two characters at three UTF-8 bytes each make 240 bytes, or 320 characters in
    // base64. That can't fit in one encoded word of at most 75 characters, so the encoder has to
    // fold.
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "拼图";
    const std::string encoded = web::EncodeHeaderWord(text);
    std::size_t words = 0;
    for (std::size_t at = 0; at < encoded.size();) {
        // Words are separated by CRLF and a space, three characters, hence end + 3. For the last
        // word end is npos: substr then takes the rest and the position jumps to the end, which
        // stops the loop.
        const auto end = encoded.find("\r\n ", at);
        const std::string word = encoded.substr(at, end == std::string::npos ? end : end - at);
        EXPECT_LE(word.size(), 75u) << word;
        ++words;
        at = end == std::string::npos ? encoded.size() : end + 3;
    }
    // Makes sure that folding took place; otherwise the length check would have covered a single
    // word.
    EXPECT_GT(words, 1u);
    EXPECT_EQ(fakes::DecodeMail("Subject: " + encoded + "\r\n\r\n").subject, text);
}

}  // namespace
