// A loopback mail submission peer for tests: the SMTP dialogue with STARTTLS (or TLS from the
// first byte, as on port 465) on the test certificate, a login checked against one user and
// password (535 to refuse), and a record of every accepted message's envelope and raw text.
// Also a reader that takes a recorded message apart the way a mail client would.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fakes {

struct SmtpDelivery {
    std::string user;  // who logged in
    std::string mailFrom;
    std::vector<std::string> rcptTo;
    // The message as sent, CRLF line ends, dot-stuffing undone, the final "." left out.
    std::string data;
    bool overTls = false;
};

class SmtpServer {
  public:
    enum class Tls {
        StartTls,  // plain until the client asks for STARTTLS; no login before it
        Implicit,  // TLS from the first byte
        Offered,   // never offers STARTTLS: a client that logs in here sends its password bare
    };

    SmtpServer(Tls tls, std::string user, std::string password);
    ~SmtpServer();
    SmtpServer(const SmtpServer&) = delete;
    SmtpServer& operator=(const SmtpServer&) = delete;

    int port() const { return port_; }
    // "api.test.example:port": the name the certificate is made for, to remap to loopback.
    std::string HostPort() const;

    std::vector<SmtpDelivery> Deliveries() const;
    int Connections() const { return connections_; }
    // Logins tried (AUTH commands), and those refused with 535.
    int LoginAttempts() const { return loginAttempts_; }
    int RefusedLogins() const { return refusedLogins_; }
    // Waits, in real time, until n messages have been accepted; false when the time ran out.
    bool WaitForDeliveries(std::size_t n, std::chrono::milliseconds limit) const;

  private:
    class Conversation;
    void Serve();
    void Talk(int fd);

    Tls tls_;
    std::string user_, password_;
    int listen_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<int> client_{-1};
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0}, loginAttempts_{0}, refusedLogins_{0};
    mutable std::mutex mutex_;
    mutable std::condition_variable delivered_;
    std::vector<SmtpDelivery> deliveries_;
    void* context_ = nullptr;  // the TLS context
    std::thread thread_;
};

// A message taken apart: the top-level headers (names lower-cased, folded lines joined), the
// subject with its encoded words decoded, and the parts of a multipart body with their
// contents decoded (base64 or quoted-printable). A single-part message has one part.
struct MailPart {
    std::map<std::string, std::string> headers;
    std::string contentType;  // the type without parameters, lower-cased
    std::string fileName;     // the disposition's or type's file name; empty when none
    std::string content;      // decoded bytes
};

struct DecodedMail {
    std::map<std::string, std::string> headers;
    std::string subject;
    std::vector<MailPart> parts;
    std::string error;  // empty when the message could be read
};

DecodedMail DecodeMail(const std::string& raw);

}  // namespace fakes
