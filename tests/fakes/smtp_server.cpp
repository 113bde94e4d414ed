/*
 * Plays a mail server on a loopback port and reads back the messages it was given. One thread
 * accepts clients and talks to them one after another: Talk keeps the state of the session and
 * Conversation moves the lines, plain or over TLS. A finished message is stored under the mutex
 * and announced to whoever waits for deliveries. The destructor wakes that thread through a pipe
 * and joins it before closing what it uses. DecodeMail is separate from the server: it splits a
 * raw message into headers and parts and undoes their encodings.
 */
#include "tests/fakes/smtp_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include "tests/fakes/http_server.h"

namespace fakes {
namespace {

// Tested before each read, so the buffer can pass it by one chunk before an unfinished line is
// refused.
constexpr std::size_t kMaxLine = 4096;
constexpr std::size_t kMaxMessage = 32u * 1024u * 1024u;
// The longest that a single read or write may block. Clients are served in turn, so a silent one
// would otherwise hold up the rest.
constexpr int kIdleSeconds = 20;

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char may hold.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Whitespace skipped; none for any other character that is not Base64.
std::optional<std::string> FromBase64(std::string_view text) {
    std::string out;
    // Six bits come in per character, and four characters make three bytes: "TWFu" gives "Man".
    std::uint32_t bits = 0;
    int count = 0;
    bool padded = false;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        if (c == '=') {
            padded = true;
            continue;
        }
        const int v = Base64Value(c);
        // Once a '=' has been seen, further data is refused. The number of '=' signs is not
        // checked, so "TQ" and "TQ==" read alike.
        if (v < 0 || padded) return std::nullopt;
        bits = bits << 6 | static_cast<std::uint32_t>(v);
        if (++count == 4) {
            out += static_cast<char>(bits >> 16 & 0xff);
            out += static_cast<char>(bits >> 8 & 0xff);
            out += static_cast<char>(bits & 0xff);
            bits = 0;
            count = 0;
        }
    }
    // One leftover character carries six bits, too few for a byte.
    if (count == 1) return std::nullopt;
    // Two characters carry 12 bits, of which the lowest 4 are filler: "TQ" is 19 * 64 + 16 = 1232,
    // and 1232 >> 4 is 77, the letter M. Three carry 18 bits, with 2 of filler.
    if (count == 2) out += static_cast<char>(bits >> 4 & 0xff);
    if (count == 3) {
        out += static_cast<char>(bits >> 10 & 0xff);
        out += static_cast<char>(bits >> 2 & 0xff);
    }
    return out;
}

// "<a@b>" (and anything after it, such as SIZE=) to "a@b"; none without the brackets.
std::optional<std::string> Path(const std::string& argument) {
    const auto open = argument.find('<');
    // The search starts at the '<', so a '>' before it is passed over. "<>" gives an empty
    // address, which MAIL accepts and RCPT refuses.
    const auto close = argument.find('>', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || close == std::string::npos) return std::nullopt;
    return argument.substr(open + 1, close - open - 1);
}

}  // namespace

// One client's connection: lines in and out, plain or over TLS.
class SmtpServer::Conversation {
  public:
    // Borrows both: Serve closes the descriptor after Talk returns, and the server's destructor
    // frees the context.
    Conversation(int fd, SSL_CTX* context) : fd_(fd), context_(context) {}
    ~Conversation() {
        if (ssl_) {
            // The closing notice may be sent only after a completed handshake; a failed one is
            // just freed.
            if (established_) SSL_shutdown(ssl_);
            SSL_free(ssl_);
        }
    }
    // Also true after a failed handshake, but Talk returns at once in that case.
    bool tls() const { return ssl_ != nullptr; }

    bool StartTls() {
        ssl_ = SSL_new(context_);
        if (!ssl_) return false;
        SSL_set_fd(ssl_, fd_);
        if (SSL_accept(ssl_) != 1) {
            // OpenSSL's error queue belongs to the thread, which goes on to serve other clients,
            // so this failure must not be left in it.
            ERR_clear_error();
            return false;
        }
        established_ = true;
        return true;
    }
    bool Send(const std::string& text) {
        const std::string line = text + "\r\n";
        std::size_t at = 0;
        // A write may take just part of the line, so the rest is sent from where it stopped.
        while (at < line.size()) {
            const int n =
                ssl_ ? SSL_write(ssl_, line.data() + at, static_cast<int>(line.size() - at))
                     : static_cast<int>(
                           ::send(fd_, line.data() + at, line.size() - at, MSG_NOSIGNAL));
            if (n <= 0) return false;
            at += static_cast<std::size_t>(n);
        }
        return true;
    }
    // One line without its CRLF; none when the client went or the line is too long.
    std::optional<std::string> Line() {
        // A read can bring several lines or half of one. What follows the first CRLF stays in the
        // buffer: "NOOP\r\nQUIT\r\n" serves two calls with one read.
        for (;;) {
            if (const auto end = buffer_.find("\r\n"); end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 2);
                return line;
            }
            if (buffer_.size() > kMaxLine) return std::nullopt;
            char chunk[4096];
            const int n = ssl_ ? SSL_read(ssl_, chunk, sizeof chunk)
                               : static_cast<int>(::recv(fd_, chunk, sizeof chunk, 0));
            // Zero means that the client closed; below zero is an error, such as the idle time
            // running out.
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }
    // Whether the client sent more than the line it waits on (bytes smuggled past STARTTLS).
    bool Buffered() const { return !buffer_.empty(); }

  private:
    int fd_;
    SSL_CTX* context_;
    SSL* ssl_ = nullptr;
    bool established_ = false;
    std::string buffer_;
};

// The TLS context, the listening socket and the wake-up pipe are all ready before the thread
// starts, because Serve uses them without further checks. The certificate is the one the HTTPS
// peer uses, so a client needs to know a single test CA.
SmtpServer::SmtpServer(Tls tls, std::string user, std::string password)
    : tls_(tls), user_(std::move(user)), password_(std::move(password)) {
    const TestCertificates& certs = TestCertificates::Get();
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx || SSL_CTX_use_certificate_chain_file(ctx, certs.certFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, certs.keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
        throw std::runtime_error("the mail peer's TLS context cannot be made");
    context_ = ctx;
    listen_ = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The port was left at zero, so the system picks a free one and getsockname reads it back.
    if (bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listen_, 8) != 0 ||
        getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0 || pipe(wake_) != 0)
        throw std::runtime_error("the mail peer cannot listen on loopback");
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

// The thread can be asleep in poll or blocked on a client: the byte in the pipe ends the first,
// the shutdown ends the second. The descriptors and the context are released after the join, when
// nothing uses them any more.
SmtpServer::~SmtpServer() {
    stopping_ = true;
    const char byte = 0;
    (void)!write(wake_[1], &byte, 1);
    // Shut down but not closed, since the thread still holds the descriptor and closes it itself.
    if (const int fd = client_.load(); fd >= 0) shutdown(fd, SHUT_RDWR);
    thread_.join();
    close(listen_);
    close(wake_[0]);
    close(wake_[1]);
    SSL_CTX_free(static_cast<SSL_CTX*>(context_));
}

// Names the host that the certificate is made for, so the client has to map it to loopback.
std::string SmtpServer::HostPort() const {
    return std::string(HttpServer::kTestHost) + ":" + std::to_string(port_);
}

std::vector<SmtpDelivery> SmtpServer::Deliveries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return deliveries_;
}

// True as soon as n messages are stored, at once if they already are or n is 0; false when the
// limit passes first.
bool SmtpServer::WaitForDeliveries(std::size_t n, std::chrono::milliseconds limit) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return delivered_.wait_for(lock, limit, [&] { return deliveries_.size() >= n; });
}

void SmtpServer::Serve() {
    // A client that hangs up mid-answer must not end the test run: writes then fail instead.
    sigset_t pipe;
    // The mask applies to this thread alone. Plain sends already ask for no signal, but SSL_write
    // has no such flag.
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    while (!stopping_) {
        // Waits without a time limit for a client or for the destructor's byte.
        pollfd fds[2] = {{listen_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // A signal may interrupt the wait, which is then simply begun again.
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents || stopping_) break;
        const int fd = accept(listen_, nullptr, nullptr);
        if (fd < 0) continue;
        timeval idle{kIdleSeconds, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &idle, sizeof idle);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &idle, sizeof idle);
        client_ = fd;
        // The destructor may have looked for a client just before this one was stored.
        if (stopping_) shutdown(fd, SHUT_RDWR);
        ++connections_;
        Talk(fd);
        // Cleared before the close, because the system may give the same number to another
        // descriptor afterwards.
        client_ = -1;
        close(fd);
    }
}

// Runs one session until the client quits, goes away or breaks a limit. The flags and the envelope
// hold its progress, and each command checks those it depends on: AUTH needs a greeting, MAIL a
// login, RCPT a sender, DATA a recipient. In STARTTLS mode a login also implies TLS, since AUTH is
// refused before it.
void SmtpServer::Talk(int fd) {
    Conversation c(fd, static_cast<SSL_CTX*>(context_));
    // With implicit TLS the handshake comes before the greeting; in the STARTTLS mode it waits for
    // the command.
    if (tls_ == Tls::Implicit && !c.StartTls()) return;
    if (!c.Send("220 mail.test.example ESMTP ready")) return;
    bool greeted = false, loggedIn = false;
    std::string user;
    SmtpDelivery envelope;
    bool haveSender = false;
    const auto needTls = [&] { return tls_ == Tls::StartTls && !c.tls(); };
    // Returns whether the reply could be sent, not whether the login was right, so a refused
    // client stays connected and may try again.
    const auto checkLogin = [&](const std::string& u, const std::string& p) {
        if (u == user_ && p == password_) {
            loggedIn = true;
            user = u;
            return c.Send("235 2.7.0 Authentication successful");
        }
        ++refusedLogins_;
        return c.Send("535 5.7.8 Authentication credentials invalid");
    };
    // Ends when the client has gone, stayed idle too long or sent an overlong line.
    while (std::optional<std::string> line = c.Line()) {
        // Verbs match in any case. Without a space, the whole line is the verb and the argument is
        // empty.
        const std::string verb = Lower(line->substr(0, line->find(' ')));
        const std::string argument =
            line->find(' ') == std::string::npos ? "" : line->substr(line->find(' ') + 1);
        bool ok = true;
        if (verb == "ehlo" || verb == "helo") {
            // A new greeting drops the envelope but keeps a login already made.
            greeted = true;
            haveSender = false;
            envelope = {};
            if (verb == "helo") {
                ok = c.Send("250 mail.test.example");
            } else if (tls_ == Tls::StartTls && !c.tls()) {
                // A dash after the code says that more lines follow, and a blank marks the last.
                // AUTH is listed here even though it is refused until TLS is up.
                ok = c.Send("250-mail.test.example") && c.Send("250-STARTTLS") &&
                     c.Send("250 AUTH PLAIN LOGIN");
            } else {
                ok = c.Send("250-mail.test.example") && c.Send("250 AUTH PLAIN LOGIN");
            }
        } else if (verb == "starttls") {
            if (tls_ != Tls::StartTls || c.tls()) {
                ok = c.Send("502 5.5.1 STARTTLS not available");
            } else if (c.Buffered()) {
                return;  // commands sent ahead would cross into the TLS session
            } else {
                // The go-ahead is sent in plain text, and the handshake starts right after it.
                if (!c.Send("220 2.0.0 Ready to start TLS") || !c.StartTls()) return;
                // What was said before TLS no longer counts, so the client has to greet and log in
                // again.
                greeted = loggedIn = haveSender = false;
                envelope = {};
            }
        } else if (verb == "auth") {
            // Counts every AUTH command, even one refused for coming too early. Refused logins
            // count wrong credentials alone.
            ++loginAttempts_;
            const std::string mechanism = Lower(argument.substr(0, argument.find(' ')));
            const std::string initial = argument.find(' ') == std::string::npos
                                            ? ""
                                            : argument.substr(argument.find(' ') + 1);
            if (!greeted) {
                ok = c.Send("503 5.5.1 EHLO first");
            } else if (needTls()) {
                ok = c.Send("530 5.7.0 Must issue a STARTTLS command first");
            } else if (loggedIn) {
                ok = c.Send("503 5.5.1 Already authenticated");
            } else if (mechanism == "plain") {
                // The response may come on the AUTH line itself; if not, an empty prompt asks for
                // it on the next line.
                std::string response = initial;
                if (response.empty()) {
                    if (!c.Send("334 ")) return;
                    const auto next = c.Line();
                    if (!next) return;
                    response = *next;
                }
                // The decoded text is an identity, which is ignored, then the user and the
                // password, with a NUL before each of the last two. "\0ann\0pw" has its NULs at 0
                // and 4, giving the user "ann" from 1 and the password "pw" from 5.
                const auto decoded = FromBase64(response);
                const auto first = decoded ? decoded->find('\0') : std::string::npos;
                // The missing position is passed along, so the one test below covers bad Base64 as
                // well as a first or second NUL that is not there.
                const auto second =
                    first == std::string::npos ? first : decoded->find('\0', first + 1);
                if (second == std::string::npos)
                    ok = c.Send("501 5.5.2 Cannot decode the response");
                else
                    ok = checkLogin(decoded->substr(first + 1, second - first - 1),
                                    decoded->substr(second + 1));
            } else if (mechanism == "login") {
                // The user name may come on the AUTH line, which skips the first prompt; the
                // password is asked for in every case. Both are read before either is decoded, so
                // a bad user name is reported after the password was sent.
                std::string u64 = initial;
                if (u64.empty()) {
                    if (!c.Send("334 VXNlcm5hbWU6")) return;
                    const auto next = c.Line();
                    if (!next) return;
                    u64 = *next;
                }
                if (!c.Send("334 UGFzc3dvcmQ6")) return;
                const auto p64 = c.Line();
                if (!p64) return;
                const auto u = FromBase64(u64);
                const auto p = FromBase64(*p64);
                ok = u && p ? checkLogin(*u, *p) : c.Send("501 5.5.2 Cannot decode the response");
            } else {
                ok = c.Send("504 5.5.4 Unrecognized authentication type");
            }
        } else if (verb == "mail") {
            // The keyword is matched in any case, but the address is cut from the original text
            // and keeps its capitals.
            const auto path =
                Lower(argument).rfind("from:", 0) == 0 ? Path(argument) : std::nullopt;
            if (!loggedIn) {
                ok = c.Send("530 5.7.0 Authentication required");
            } else if (!path) {
                ok = c.Send("501 5.5.4 Syntax: MAIL FROM:<address>");
            } else {
                // A second MAIL starts afresh and drops the recipients gathered so far.
                envelope = {};
                envelope.mailFrom = *path;
                haveSender = true;
                ok = c.Send("250 2.1.0 Ok");
            }
        } else if (verb == "rcpt") {
            const auto path = Lower(argument).rfind("to:", 0) == 0 ? Path(argument) : std::nullopt;
            if (!haveSender) {
                ok = c.Send("503 5.5.1 MAIL first");
            } else if (!path || path->empty()) {
                ok = c.Send("501 5.5.4 Syntax: RCPT TO:<address>");
            } else {
                // Recipients add up in the order given, and repeated ones are kept.
                envelope.rcptTo.push_back(*path);
                ok = c.Send("250 2.1.5 Ok");
            }
        } else if (verb == "data") {
            if (!haveSender || envelope.rcptTo.empty()) {
                ok = c.Send("503 5.5.1 RCPT first");
                continue;
            }
            if (!c.Send("354 End data with <CR><LF>.<CR><LF>")) return;
            std::string data;
            for (;;) {
                const auto next = c.Line();
                if (!next) return;
                // This test comes before the leading dot is removed: a line ".." is content and
                // becomes ".", while a lone "." ends the message.
                if (*next == ".") break;
                // Clients double a dot at the start of a line, so one is taken off: "..a" is
                // stored as ".a". The CRLF that Line removed is put back.
                data += (!next->empty() && next->front() == '.' ? next->substr(1) : *next) + "\r\n";
                // An oversized message ends the session without a reply, and nothing is stored.
                if (data.size() > kMaxMessage) return;
            }
            envelope.user = user;
            envelope.data = std::move(data);
            envelope.overTls = c.tls();
            {
                // Stored and announced before the reply goes out, so a test whose client reports
                // success finds the message already there.
                std::lock_guard<std::mutex> lock(mutex_);
                deliveries_.push_back(std::move(envelope));
            }
            delivered_.notify_all();
            // The old envelope was moved from, so it is reset. The login stays, and the client may
            // send another message on the same connection.
            envelope = {};
            haveSender = false;
            ok = c.Send("250 2.0.0 Ok: queued");
        } else if (verb == "rset") {
            envelope = {};
            haveSender = false;
            ok = c.Send("250 2.0.0 Ok");
        } else if (verb == "noop") {
            ok = c.Send("250 2.0.0 Ok");
        } else if (verb == "quit") {
            c.Send("221 2.0.0 Bye");
            return;
        } else {
            ok = c.Send("502 5.5.2 Command not recognized");
        }
        // A reply that could not be sent means that the client is out of reach.
        if (!ok) return;
    }
}

// ---- reading a message ----

namespace {

// Header names are kept in lowercase, so lookups must use lowercase too. Of a header that occurs
// twice, the last value stays.
struct HeaderBlock {
    std::map<std::string, std::string> headers;
    std::string body;
};

// Headers up to the first empty line, folded lines joined; the rest is the body.
HeaderBlock SplitHeaders(const std::string& raw) {
    HeaderBlock out;
    std::size_t at = 0;
    std::string name;
    while (at < raw.size()) {
        auto end = raw.find("\r\n", at);
        // A last line without CRLF runs to the end of the text; the limit two lines below then
        // keeps the position from passing it.
        if (end == std::string::npos) end = raw.size();
        const std::string line = raw.substr(at, end - at);
        at = std::min(raw.size(), end + 2);
        if (line.empty()) break;
        // A line that starts with a blank continues the header before it. The blank is kept, so
        // "multipart/mixed;" and " boundary=x" stay apart once joined.
        if ((line.front() == ' ' || line.front() == '\t') && !name.empty()) {
            out.headers[name] += line;
            continue;
        }
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        name = Lower(line.substr(0, colon));
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ')
            value.erase(0, 1);
        out.headers[name] = value;
    }
    out.body = at < raw.size() ? raw.substr(at) : "";
    return out;
}

// A parameter of a header value ('boundary', 'filename'), quotes taken off.
std::string Parameter(const std::string& value, const std::string& name) {
    // The search runs on a lowercase copy of the same length, so its positions also fit the
    // original, from which the value is cut with its case intact.
    const std::string lower = Lower(value);
    for (std::size_t at = lower.find(name + "="); at != std::string::npos;
         at = lower.find(name + "=", at + 1)) {
        // The name must stand at the start or after a separator. Looking for "name" in
        // 'filename="a"; name="b"', the match inside "filename" is passed over and "b" is
        // returned.
        if (at > 0 && lower[at - 1] != ';' && lower[at - 1] != ' ' && lower[at - 1] != '\t')
            continue;
        std::size_t start = at + name.size() + 1;
        // Inside quotes, blanks and semicolons belong to the value. Without a closing quote, the
        // rest of the text is taken.
        if (start < value.size() && value[start] == '"') {
            const auto close = value.find('"', start + 1);
            return value.substr(start + 1, close == std::string::npos ? close : close - start - 1);
        }
        const auto end = value.find_first_of("; \t", start);
        return value.substr(start, end == std::string::npos ? end : end - start);
    }
    return {};
}

std::string FromQuotedPrintable(const std::string& text) {
    std::string out;
    // '=' and a line end is a soft break and vanishes, '=' and two hex digits is one byte, so
    // "=41" gives "A". Any other '=' is kept as it stands.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            out += text[i];
        } else if (i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') {
            i += 2;
        } else if (i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Encoded words decoded, the blanks between two of them dropped.
std::string DecodeWords(const std::string& value) {
    std::string out, pendingBlank;
    std::size_t at = 0;
    bool lastWasWord = false;
    while (at < value.size()) {
        // An encoded word reads =?charset?encoding?text?=. Each search starts after the one before
        // and passes a miss along, so a single test finds an incomplete word, and the rest is then
        // copied as it is.
        const auto start = value.find("=?", at);
        const auto q1 = start == std::string::npos ? start : value.find('?', start + 2);
        const auto q2 = q1 == std::string::npos ? q1 : value.find('?', q1 + 1);
        const auto end = q2 == std::string::npos ? q2 : value.find("?=", q2 + 1);
        if (end == std::string::npos) {
            out += value.substr(at);
            break;
        }
        const std::string between = value.substr(at, start - at);
        const bool blank = between.find_first_not_of(" \t\r\n") == std::string::npos;
        // Two encoded words with just a blank between them join without it: "=?utf-8?B?QQ==?=
        // =?utf-8?B?Qg==?=" gives "AB". A blank next to ordinary text stays.
        if (!(lastWasWord && blank)) out += between;
        const std::string encoding = Lower(value.substr(q1 + 1, q2 - q1 - 1));
        const std::string text = value.substr(q2 + 1, end - q2 - 1);
        // The charset is not looked at, so the bytes come out in whichever one the word names.
        // Base64 that cannot be read becomes "?".
        if (encoding == "b") {
            out += FromBase64(text).value_or("?");
        } else {
            std::string q = text;
            // Underscores stand for blanks and are replaced before decoding, so that an underscore
            // written as "=5F" survives.
            std::replace(q.begin(), q.end(), '_', ' ');
            out += FromQuotedPrintable(q);
        }
        lastWasWord = true;
        at = end + 2;
    }
    return out;
}

// Reads one part, or a whole message that is not multipart. Without a content type it counts as
// "text/plain".
MailPart ReadPart(const std::string& raw) {
    HeaderBlock block = SplitHeaders(raw);
    MailPart part;
    // Copied first, because the lookups below add empty entries for headers that are missing.
    part.headers = block.headers;
    const std::string type =
        block.headers.count("content-type") ? block.headers["content-type"] : "text/plain";
    part.contentType = Lower(type.substr(0, type.find(';')));
    while (!part.contentType.empty() && part.contentType.back() == ' ')
        part.contentType.pop_back();
    part.fileName = Parameter(block.headers["content-disposition"], "filename");
    // The name on the content type is used when the disposition gives none.
    if (part.fileName.empty()) part.fileName = Parameter(type, "name");
    const std::string encoding = Lower(block.headers["content-transfer-encoding"]);
    // Base64 that cannot be decoded gives empty content; an encoding not named here leaves the
    // body as it came.
    if (encoding == "base64")
        part.content = FromBase64(block.body).value_or("");
    else if (encoding == "quoted-printable")
        part.content = FromQuotedPrintable(block.body);
    else
        part.content = block.body;
    return part;
}

}  // namespace

// Splits one level: a multipart inside a part is returned as a single part with its content
// unsplit. When the structure is broken, error says why and the parts read up to then are kept.
DecodedMail DecodeMail(const std::string& raw) {
    DecodedMail mail;
    HeaderBlock top = SplitHeaders(raw);
    mail.headers = top.headers;
    mail.subject = DecodeWords(top.headers["subject"]);
    const std::string type = top.headers["content-type"];
    if (Lower(type).rfind("multipart/", 0) != 0) {
        // A plain message is a single part, read again from the raw text because ReadPart splits
        // off the headers itself.
        mail.parts.push_back(ReadPart(raw));
        return mail;
    }
    const std::string boundary = Parameter(type, "boundary");
    if (boundary.empty()) {
        mail.error = "a multipart message without a boundary";
        return mail;
    }
    const std::string delimiter = "--" + boundary;
    // Text ahead of the first delimiter is skipped.
    std::size_t at = top.body.find(delimiter);
    if (at == std::string::npos) {
        mail.error = "no part starts with the boundary";
        return mail;
    }
    // At the top of each round, the position is at the start of a delimiter. Two dashes after it
    // end the message, and a line end begins another part.
    for (;;) {
        at += delimiter.size();
        if (top.body.compare(at, 2, "--") == 0) return mail;  // the closing delimiter
        if (top.body.compare(at, 2, "\r\n") != 0) {
            mail.error = "a boundary line with something after it";
            return mail;
        }
        at += 2;
        // The CRLF before a delimiter belongs to the delimiter, so the part's content ends ahead
        // of it.
        const auto next = top.body.find("\r\n" + delimiter, at);
        if (next == std::string::npos) {
            mail.error = "a part without its closing boundary";
            return mail;
        }
        mail.parts.push_back(ReadPart(top.body.substr(at, next - at)));
        // Steps over that CRLF, so the next round starts on the delimiter itself.
        at = next + 2;
    }
}

}  // namespace fakes
