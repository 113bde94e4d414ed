/*
 * Plays the relay on a loopback port: each route leads to Handle, which has Check test the
 * headers, the time window, the signature and, except for queries, the encrypted body. A request
 * that passes takes the next scripted answer, or a pending one when the queue is empty; one that
 * fails leaves the queue alone and gets an errcode. Either way it is recorded with what was learnt
 * of it. The server runs on its own thread, and a mutex guards the queue and the records it shares
 * with the test.
 */
#include "tests/fakes/real_name_relay.h"

#include <openssl/evp.h>

#include <chrono>
#include <stdexcept>

#include <httplib.h>

#include "platform/engine/json.h"

namespace fakes {

namespace {

using Json = nlohmann::ordered_json;

// Two lowercase digits a byte, the high half first: 0xaf gives "af". Signatures are compared as
// text, so one sent in capitals does not match.
std::string Hex(const unsigned char* data, std::size_t n) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 15];
    }
    return out;
}

std::string Sha256Hex(const std::string& text) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(text.data(), text.size(), md, &n, EVP_sha256(), nullptr);
    return Hex(md, n);
}

// Takes digits of either case and refuses an odd length or any other character: "3f" gives 3 * 16
// + 15 = 63. After a refusal out may hold the bytes read so far.
bool Unhex(const std::string& hex, std::vector<unsigned char>& out) {
    if (hex.size() % 2) return false;
    out.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        auto v = [](char c) {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        const int hi = v(hex[i]), lo = v(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return true;
}

// EVP_DecodeBlock counts padding as zero bytes, so these are cut off afterwards: "QQ==" decodes to
// 3 bytes, less 2 for the padding, which leaves the single byte 0x41.
bool Unbase64(const std::string& text, std::vector<unsigned char>& out) {
    if (text.empty() || text.size() % 4) return false;
    out.assign(text.size() / 4 * 3, 0);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) return false;
    std::size_t pad = 0;
    if (text.back() == '=') ++pad;
    if (text.size() > 1 && text[text.size() - 2] == '=') ++pad;
    out.resize(static_cast<std::size_t>(n) - pad);
    return true;
}

// Opens nonce(12) || ciphertext || tag(16); false when the tag does not verify.
bool Open(const std::vector<unsigned char>& key, const std::vector<unsigned char>& sealed,
          std::string& plain) {
    // 28 is the nonce and the tag together, so an empty ciphertext is still allowed.
    if (key.size() != 16 || sealed.size() < 28) return false;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    const std::size_t bodyLen = sealed.size() - 28;
    std::vector<unsigned char> out(bodyLen + 16);
    int len = 0, fin = 0;
    // The nonce length has to be set before the nonce is given, and the tag before the final call,
    // which is the one that verifies it. With 48 sealed bytes the ciphertext is 20 long and the
    // tag starts at 12 + 20 = 32.
    bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_128_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx, nullptr, nullptr, key.data(), sealed.data()) == 1 &&
              EVP_DecryptUpdate(ctx, out.data(), &len, sealed.data() + 12,
                                static_cast<int>(bodyLen)) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16,
                                  const_cast<unsigned char*>(sealed.data() + 12 + bodyLen)) == 1 &&
              EVP_DecryptFinal_ex(ctx, out.data() + len, &fin) == 1;
    EVP_CIPHER_CTX_free(ctx);
    // The update call has already produced plaintext by now, but plain is left untouched unless
    // the tag verified.
    if (!ok) return false;
    plain.assign(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(len + fin));
    return true;
}

// Compares the names in the order they were sent, which ordered_json keeps. Text that did not
// parse is no object and so fails here, and the equal sizes keep the index inside keys.
bool KeysAre(const Json& j, std::vector<std::string> keys) {
    if (!j.is_object() || j.size() != keys.size()) return false;
    std::size_t i = 0;
    for (auto it = j.begin(); it != j.end(); ++it, ++i)
        if (it.key() != keys[i]) return false;
    return true;
}

}  // namespace

RealNameRelay::Answer RealNameRelay::Answer::Pending() {
    return {200, R"({"errcode":0,"errmsg":"OK","data":{"result":{"status":1,"pi":null}}})"};
}
// The pi goes into the JSON text without escaping, so it must hold no quote or backslash.
RealNameRelay::Answer RealNameRelay::Answer::Passed(const std::string& pi) {
    return {200,
            R"({"errcode":0,"errmsg":"OK","data":{"result":{"status":0,"pi":")" + pi + R"("}}})"};
}
RealNameRelay::Answer RealNameRelay::Answer::Failed() {
    return {200, R"({"errcode":0,"errmsg":"OK","data":{"result":{"status":2,"pi":""}}})"};
}
RealNameRelay::Answer RealNameRelay::Answer::Errcode(int code) {
    return {200, R"({"errcode":)" + std::to_string(code) + R"(,"errmsg":"refused"})"};
}
// The body is not JSON, though Handle still labels it so.
RealNameRelay::Answer RealNameRelay::Answer::Status(int status) {
    return {status, "busy"};
}
RealNameRelay::Answer RealNameRelay::Answer::Garbage() {
    return {200, "\x01<html>not json"};
}

// Returns once the server is accepting, with port_ settled before its thread starts. Throws when
// no port can be bound.
RealNameRelay::RealNameRelay(std::string secretKey, std::string appId, std::string bizId)
    : secretKey_(std::move(secretKey)), appId_(std::move(appId)), bizId_(std::move(bizId)) {
    server_ = std::make_unique<httplib::Server>();
    // One request per connection, so that stopping does not wait for an idle one.
    server_->set_keep_alive_max_count(1);
    // Makes a handler for each path that remembers which route it stands for, so normal and test
    // paths share one treatment. The pointer it keeps is to a string literal and so outlives the
    // handler.
    auto route = [this](const char* name) {
        return [this, name](const httplib::Request& req, httplib::Response& res) {
            Handle(&req, &res, name);
        };
    };
    server_->Post("/idcard/authentication/check", route("check"));
    server_->Get("/idcard/authentication/query", route("query"));
    server_->Post("/behavior/collection/loginout", route("report"));
    // The last segment is matched but not checked against anything; it can be read back from the
    // recorded path.
    server_->Post(R"(/test/authentication/check/[A-Za-z0-9]+)", route("check"));
    server_->Get(R"(/test/authentication/query/[A-Za-z0-9]+)", route("query"));
    server_->Post(R"(/test/collection/loginout/[A-Za-z0-9]+)", route("report"));
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the relay found no port");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running())
        std::this_thread::yield();
}

RealNameRelay::~RealNameRelay() {
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string RealNameRelay::Host() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

// Replaces the answers still waiting instead of adding to them.
void RealNameRelay::Script(std::vector<Answer> answers) {
    std::lock_guard guard(mutex_);
    answers_.assign(answers.begin(), answers.end());
}

std::vector<RealNameRelay::Seen> RealNameRelay::Received() const {
    std::lock_guard guard(mutex_);
    return seen_;
}

// Refused requests are counted too.
int RealNameRelay::Count(const std::string& route) const {
    std::lock_guard guard(mutex_);
    int n = 0;
    for (const Seen& s : seen_)
        n += s.route == route;
    return n;
}

// Returns the name of the first check that failed, or an empty text. Fields of seen are filled in
// on the way, so a refused request keeps what was read before its fault. It takes no lock, as it
// reads the identifiers set at construction and the atomic clock.
std::string RealNameRelay::Check(const void* request, const std::string& route, Seen& seen) const {
    const auto& req = *static_cast<const httplib::Request*>(request);
    // An exact comparison: a blank after the semicolon or another case is a fault.
    if (req.get_header_value("Content-Type") != "application/json;charset=utf-8")
        return "content type";
    if (req.get_header_value("appId") != appId_ || req.get_header_value("bizId") != bizId_)
        return "ids";
    if (req.has_header("ai")) return "an ai header";
    seen.timestamps = req.get_header_value("timestamps");
    seen.sign = req.get_header_value("sign");
    // Ten digits of Unix seconds followed by the fixed text "123": "1700000000123" is read as
    // 1700000000.
    if (seen.timestamps.size() != 13 || seen.timestamps.substr(10) != "123") return "timestamps";
    const std::int64_t ts = std::stoll(seen.timestamps.substr(0, 10));
    const std::int64_t now = now_ ? now_.load()
                                  : std::chrono::duration_cast<std::chrono::seconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count();
    // Both ends belong to the window: 300 seconds off passes, 301 does not.
    if (ts < now - kWindowSeconds || ts > now + kWindowSeconds) return "timestamp window";
    // Names and values are joined without separators after the key's text. A query with ai "7",
    // appId "A" and bizId "B" signs the key, then "ai7appIdAbizIdBtimestamps" and the timestamp.
    std::string signString = secretKey_;
    if (route == "query") {
        seen.ai = req.get_param_value("ai");
        signString += "ai" + seen.ai;
    }
    signString += "appId" + appId_ + "bizId" + bizId_ + "timestamps" + seen.timestamps;
    // The body is signed as the bytes received, so JSON written again with other spacing would not
    // match.
    signString += req.body;
    if (Sha256Hex(signString) != seen.sign) return "sign";
    // A query carries no sealed body, so its checks end here.
    if (route == "query") return req.body.empty() ? "" : "a query body";
    const Json outer = Json::parse(req.body, nullptr, false);
    if (!KeysAre(outer, {"data"}) || !outer["data"].is_string()) return "outer body";
    std::vector<unsigned char> key, sealed;
    // The same key serves twice: its hex text went into the signature, and its 16 bytes open the
    // body.
    if (!Unhex(secretKey_, key) || !Unbase64(outer["data"].get<std::string>(), sealed))
        return "base64";
    if (!Open(key, sealed, seen.plain)) return "gcm tag";
    const Json inner = Json::parse(seen.plain, nullptr, false);
    if (route == "check") {
        if (!KeysAre(inner, {"name", "idNum", "ai"})) return "check members";
        return "";
    }
    if (!KeysAre(inner, {"collections"}) || !inner["collections"].is_array() ||
        inner["collections"].size() != 1)
        return "report members";
    const Json& record = inner["collections"][0];
    // The one optional member is "di", and when present it must stand between "ot" and "ct".
    if (!KeysAre(record, {"no", "si", "bt", "ot", "ct", "pi"}) &&
        !KeysAre(record, {"no", "si", "bt", "ot", "di", "ct", "pi"}))
        return "record members";
    return "";
}

void RealNameRelay::Handle(const void* request, void* response, const std::string& route) {
    const auto& req = *static_cast<const httplib::Request*>(request);
    auto& res = *static_cast<httplib::Response*>(response);
    Seen seen;
    seen.route = route;
    seen.method = req.method;
    seen.path = req.path;
    seen.rawBody = req.body;
    seen.fault = Check(request, route, seen);
    // Stands when the queue is empty.
    Answer answer = Answer::Pending();
    {
        // The answer is taken and the request recorded under one lock, so requests arriving
        // together cannot be given the same scripted answer.
        std::lock_guard guard(mutex_);
        if (seen.fault.empty() && !answers_.empty()) {
            answer = answers_.front();
            answers_.pop_front();
        }
        seen_.push_back(seen);
    }
    // The refusal is in the body alone; the HTTP status stays 200.
    if (!seen.fault.empty()) answer = Answer::Errcode(4001);
    res.status = answer.status;
    res.set_content(answer.body, "application/json");
}

}  // namespace fakes
