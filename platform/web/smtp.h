// Mail submission over SMTP: one synchronous send of a message with a text body and file
// attachments, always over TLS (STARTTLS, or implicit TLS on port 465), with a login. For
// worker threads: the client keeps its own copy of the web settings.
#pragma once

#include <string>
#include <vector>

#include "platform/web/web_settings.h"

namespace web {

struct SmtpMessage {
    std::string host;  // the submission server, by name or numeric address
    int port = 0;      // no default: 0 (or anything outside 1..65535) is refused
    std::string user;
    std::string password;  // never logged, never in an error text
    std::string from;
    std::vector<std::string> to;  // at least one
    std::string subject;          // UTF-8
    std::string body;             // UTF-8 plain text
    // File paths; each goes as an attachment named by its file name (application/zip for a
    // ".zip", else application/octet-stream).
    std::vector<std::string> attachments;
    int timeoutSeconds = kDefaultTimeoutSeconds;

    static constexpr int kImplicitTlsPort = 465;
    static constexpr int kDefaultTimeoutSeconds = 45;
};

struct SmtpResult {
    bool sent = false;
    // Why it was not sent; empty when it was. Holds no password.
    std::string error;
};

class SmtpClient {
  public:
    // settings is copied: the client may run on any thread.
    explicit SmtpClient(WebSettings settings);

    SmtpResult Send(const SmtpMessage& message) const;

  private:
    WebSettings settings_;
};

// The text as "=?UTF-8?B?...?=" words for a header value, folded onto continuation lines so
// that no word is longer than a mail header allows; no character is split between words.
std::string EncodeHeaderWord(const std::string& text);

}  // namespace web
