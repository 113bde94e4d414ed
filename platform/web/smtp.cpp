/*
 * Builds one mail and submits it through a libcurl easy handle on the calling thread. Send first
 * runs Check, so an unusable port, host, address or attachment is refused before any connection.
 * It then sets the TLS and login options, the envelope, the headers and the MIME parts, performs
 * the transfer and reports a failure as text with the password masked. The address headers rely on
 * Check having refused control characters; the subject, which Check does not look at, goes through
 * EncodeHeaderWord instead.
 */
#include "platform/web/smtp.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <utility>

#include <curl/curl.h>

#include "platform/web/curl_transfer.h"

namespace web {
namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(std::string_view bytes) {
    std::string out;
    // Four characters for each started group of three bytes: 4 bytes reserve (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16 |
                                static_cast<std::uint8_t>(bytes[i + 1]) << 8 |
                                static_cast<std::uint8_t>(bytes[i + 2]);
        for (int shift : {18, 12, 6, 0})
            out += kBase64[(n >> shift) & 63];
    }
    // One or two bytes are left over and padded to a full group. For "M" (77) the indexes are 77
    // >> 2 = 19 and (77 & 3) << 4 = 16, which gives "TQ==".
    if (const std::size_t rest = bytes.size() - i; rest > 0) {
        std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (rest == 2) n |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
        out += kBase64[(n >> 18) & 63];
        out += kBase64[(n >> 12) & 63];
        out += rest == 2 ? kBase64[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Header values go out as given, so a line break in one would start a header of its own.
bool HasControl(const std::string& text) {
    // The unsigned type matters: as signed values the bytes of non-ASCII UTF-8 text would be
    // negative and count as below 0x20.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

// An address as it may stand inside "<...>" on the envelope and in a header.
bool IsPlainAddress(const std::string& address) {
    if (address.empty() || HasControl(address)) return false;
    // An angle bracket would end the address early, and a comma or semicolon would read as the
    // start of another recipient.
    return address.find_first_of("<>,; ") == std::string::npos;
}

// Plain text in its canonical form for mail: every line ends with CRLF.
std::string CanonicalLines(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A CR LF pair is taken as one break and not doubled, while a lone CR or a lone LF becomes
        // a pair. A last line without a break is not given one.
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

// Only s is lowered, and only its ASCII letters, so suffix must be given in lower case: "A.ZIP"
// ends with ".zip".
bool EndsWith(const std::string& s, const std::string& suffix) {
    if (s.size() < suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        const char a = s[s.size() - suffix.size() + i];
        const char lower = a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a;
        if (lower != suffix[i]) return false;
    }
    return true;
}

// Every occurrence of secret in text masked, so no failure text can carry it.
std::string Mask(std::string text, const std::string& secret) {
    if (secret.empty()) return text;
    // Each search resumes after the three asterisks just written; a secret that is itself an
    // asterisk would otherwise be found in them for ever.
    for (std::size_t at = text.find(secret); at != std::string::npos;
         at = text.find(secret, at + 3))
        text.replace(at, secret.size(), "***");
    return text;
}

// The owned pieces of one transfer, released together.
struct Handles {
    CURL* easy = nullptr;
    curl_mime* mime = nullptr;
    curl_slist* headers = nullptr;
    curl_slist* recipients = nullptr;
    curl_slist* connectTo = nullptr;
    // The lists go last because the easy handle points to them without copying. The destructor
    // also covers the early returns in Send.
    ~Handles() {
        if (mime) curl_mime_free(mime);
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
        curl_slist_free_all(recipients);
        curl_slist_free_all(connectTo);
    }
};

// "Mon, 28 Dec 2026 02:14:21 +0000": the message's date in UTC, with English names whatever
// the locale.
std::string DateHeader() {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    // gmtime_r fills a local tm, as sends may run on several threads and gmtime shares one buffer.
    // tm_year counts from 1900, so 126 prints as 2026.
    gmtime_r(&now, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "Date: %s, %02d %s %04d %02d:%02d:%02d +0000",
                  kDays[utc.tm_wday % 7], utc.tm_mday, kMonths[utc.tm_mon % 12], utc.tm_year + 1900,
                  utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

std::string Refused(const std::string& why) {
    return "SMTP send refused: " + why;
}

// Why the message can't be sent as it stands; empty when it can.
std::string Check(const SmtpMessage& m) {
    if (m.port <= 0 || m.port > 65535)
        return Refused("port " + std::to_string(m.port) + " is not a port to submit mail to");
    // These characters would end or change the host part once it is pasted into the URL.
    if (m.host.empty() || HasControl(m.host) || m.host.find_first_of("/?#@ ") != std::string::npos)
        return Refused("no usable server host");
    if (!IsPlainAddress(m.from)) return Refused("no usable sender address");
    if (m.to.empty()) return Refused("no recipient");
    for (const std::string& r : m.to)
        if (!IsPlainAddress(r)) return Refused("a recipient address is not usable");
    if (HasControl(m.user)) return Refused("the user name holds control characters");
    for (const std::string& path : m.attachments) {
        // Opened only to learn whether it can be read; libcurl reads the file itself during the
        // transfer, so it must still be there then.
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return Refused("attachment " + std::filesystem::path(path).filename().string() +
                           " cannot be read");
    }
    return {};
}

}  // namespace

std::string EncodeHeaderWord(const std::string& text) {
    // 45 bytes make 60 Base64 characters: with "=?UTF-8?B?" and "?=" a word stays under 75.
    constexpr std::size_t kChunk = 45;
    std::string out;
    std::size_t at = 0;
    do {
        // When a three-byte character starts at 44, byte 45 is a continuation byte (binary
        // 10xxxxxx), so end drops to 44 and the character opens the next word.
        std::size_t end = std::min(text.size(), at + kChunk);
        // Back off to the start of a UTF-8 character.
        while (end < text.size() && end > at &&
               (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        // Nothing but continuation bytes, so not valid UTF-8: cut at the full chunk anyway, or the
        // loop would never advance.
        if (end == at) end = std::min(text.size(), at + kChunk);
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + Base64(std::string_view(text).substr(at, end - at)) + "?=";
        at = end;
    } while (at < text.size());
    return out;
}

SmtpClient::SmtpClient(WebSettings settings) : settings_(std::move(settings)) {}

SmtpResult SmtpClient::Send(const SmtpMessage& m) const {
    SmtpResult result;
    if (std::string why = Check(m); !why.empty()) {
        result.error = std::move(why);
        return result;
    }
    detail::GlobalInit();
    Handles h;
    h.easy = curl_easy_init();
    if (!h.easy) {
        result.error = "SMTP send failed: libcurl refused a new transfer";
        return result;
    }
    CURL* e = h.easy;
    // The smtps scheme speaks TLS from the first byte; on other ports the connection starts plain
    // and is upgraded with STARTTLS.
    const bool implicitTls = m.port == SmtpMessage::kImplicitTlsPort;
    // A bare IPv6 address needs brackets, or its colons would run into the port.
    const std::string host = m.host.find(':') != std::string::npos && m.host.front() != '['
                                 ? "[" + m.host + "]"
                                 : m.host;
    const std::string url =
        std::string(implicitTls ? "smtps://" : "smtp://") + host + ":" + std::to_string(m.port);
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(e, CURLOPT_VERBOSE, 0L);
    // The login goes only over TLS: without STARTTLS on offer the send fails.
    curl_easy_setopt(e, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings_.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, settings_.caFile.c_str());
    curl_easy_setopt(e, CURLOPT_PROXY, settings_.proxy.c_str());
    // A web proxy can carry mail only through a tunnel.
    if (!settings_.proxy.empty()) curl_easy_setopt(e, CURLOPT_HTTPPROXYTUNNEL, 1L);
    h.connectTo = detail::ConnectToList(url, settings_);
    if (h.connectTo) curl_easy_setopt(e, CURLOPT_CONNECT_TO, h.connectTo);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(m.timeoutSeconds) * 1000L);
    curl_easy_setopt(e, CURLOPT_USERNAME, m.user.c_str());
    curl_easy_setopt(e, CURLOPT_PASSWORD, m.password.c_str());

    const std::string from = "<" + m.from + ">";
    curl_easy_setopt(e, CURLOPT_MAIL_FROM, from.c_str());
    std::string toHeader = "To: ";
    for (std::size_t i = 0; i < m.to.size(); ++i) {
        // The envelope decides who gets the mail, the To header only what readers see; both come
        // from the same list. Recipients a and b give "To: <a>, <b>".
        h.recipients = curl_slist_append(h.recipients, ("<" + m.to[i] + ">").c_str());
        toHeader += (i ? ", <" : "<") + m.to[i] + ">";
    }
    curl_easy_setopt(e, CURLOPT_MAIL_RCPT, h.recipients);
    h.headers = curl_slist_append(h.headers, DateHeader().c_str());
    h.headers = curl_slist_append(h.headers, ("From: <" + m.from + ">").c_str());
    h.headers = curl_slist_append(h.headers, toHeader.c_str());
    h.headers = curl_slist_append(h.headers, ("Subject: " + EncodeHeaderWord(m.subject)).c_str());
    h.headers = curl_slist_append(h.headers, "MIME-Version: 1.0");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, h.headers);

    h.mime = curl_mime_init(e);
    curl_mimepart* bodyPart = curl_mime_addpart(h.mime);
    const std::string body = CanonicalLines(m.body);
    curl_mime_data(bodyPart, body.data(), body.size());
    curl_mime_type(bodyPart, "text/plain; charset=utf-8");
    // Base64 keeps the encoded lines short and in ASCII, whatever the text holds.
    curl_mime_encoder(bodyPart, "base64");
    for (const std::string& path : m.attachments) {
        curl_mimepart* part = curl_mime_addpart(h.mime);
        curl_mime_filedata(part, path.c_str());
        curl_mime_filename(part, std::filesystem::path(path).filename().string().c_str());
        curl_mime_type(part,
                       EndsWith(path, ".zip") ? "application/zip" : "application/octet-stream");
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(e, CURLOPT_MIMEPOST, h.mime);

    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
    const CURLcode code = curl_easy_perform(e);
    if (code == CURLE_OK) {
        // CURLE_OK means that the server took the message, not that it was delivered.
        result.sent = true;
        return result;
    }
    long reply = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &reply);
    std::string text = "SMTP send failed: " + std::string(curl_easy_strerror(code));
    if (errorBuffer[0]) text += " (" + std::string(errorBuffer) + ")";
    if (reply > 0) text += ", last reply " + std::to_string(reply);
    // Masked last, over the finished text, so that the details from the error buffer are covered
    // too.
    result.error = Mask(std::move(text), m.password);
    return result;
}

}  // namespace web
