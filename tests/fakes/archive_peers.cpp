/*
 * Runs three loopback HTTP servers that check a client's requests for real: one deciphers a
 * credential and issues storage keys, one gives the time, and one stores objects after recomputing
 * the request signature from the issued keys. Requests arrive on server threads and pass through
 * Start's shared handler to the virtual Serve, while the test thread scripts answers and reads
 * records. Both sides meet under mutex_, which is not recursive, so Serve must not call its own
 * peer's locking methods. A held peer must be released before it is stopped.
 */
#include "tests/fakes/archive_peers.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "platform/engine/json.h"

namespace fakes {

namespace {

std::string Hex(const unsigned char* p, unsigned n) {
    static const char* d = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < n; ++i) {
        out += d[p[i] >> 4];
        out += d[p[i] & 15];
    }
    return out;
}

std::string HmacHex(const std::string& key, const std::string& data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &n);
    return Hex(out, n);
}

std::string Sha1Hex(const std::string& data) {
    unsigned char out[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(data.data()), data.size(), out);
    return Hex(out, SHA_DIGEST_LENGTH);
}

// Percent-encodes bytes outside the unreserved set, so "/" becomes "%2F". The hex digits are upper
// case here, unlike those of Hex, and the case matters because the result is hashed into the
// signature.
std::string Encode(const std::string& s) {
    static const char* d = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += d[c >> 4];
            out += d[c & 15];
        }
    }
    return out;
}

std::string Lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Base64 then AES-128-ECB with PKCS#7; empty on any failure.
std::string Decipher(const std::string& b64, const std::string& key) {
    // Decoding needs only three bytes for four characters, so a buffer of the input's length is
    // large enough.
    std::string raw(b64.size(), '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(raw.data()),
                            reinterpret_cast<const unsigned char*>(b64.data()),
                            static_cast<int>(b64.size()));
    if (n < 0 || b64.size() % 4 != 0) return {};
    // EVP_DecodeBlock counts padding as decoded zero bytes, so one byte is taken off for each
    // trailing "=". For "QQ==" it returns 3 and the two steps leave 1. Without this the cipher
    // text would not be a whole number of blocks.
    if (b64.size() >= 1 && b64.back() == '=') --n;
    if (b64.size() >= 2 && b64[b64.size() - 2] == '=') --n;
    raw.resize(static_cast<std::size_t>(n));
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // The spare block is there because EVP_DecryptUpdate may write up to one block more than it is
    // given. The key must hold at least 16 bytes, since the cipher reads that many from the
    // pointer whatever the string's size.
    std::string out(raw.size() + 16, '\0');
    int len = 0, fin = 0;
    bool ok =
        EVP_DecryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.data()), nullptr) == 1 &&
        EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                          reinterpret_cast<const unsigned char*>(raw.data()),
                          static_cast<int>(raw.size())) == 1 &&
        EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + len, &fin) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) return {};
    out.resize(static_cast<std::size_t>(len + fin));
    return out;
}

std::string ErrorXml(const std::string& code, const std::string& message) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Error><Code>" + code + "</Code><Message>" +
           message + "</Message></Error>";
}

}  // namespace

LoopbackPeer::LoopbackPeer() : server_(std::make_unique<httplib::Server>()) {}

LoopbackPeer::~LoopbackPeer() {
    Stop();
}

std::string LoopbackPeer::Host() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void LoopbackPeer::Start() {
    // One request per connection means no worker stays waiting on an idle client when Stop joins
    // the server thread.
    server_->set_keep_alive_max_count(1);
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); };
    // httplib also sends HEAD requests to the Get handlers, which is how Serve comes to see that
    // method.
    server_->Get(".*", handler);
    server_->Post(".*", handler);
    server_->Put(".*", handler);
    // Binding comes before the thread starts, so port_ is final before a request can arrive and a
    // failure is thrown to the caller.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the loopback peer found no port");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Stopping a server that is not yet running has no effect, so returning earlier could let a
    // quick Stop go unheeded and leave its join waiting forever.
    while (!server_->is_running())
        std::this_thread::yield();
}

void LoopbackPeer::Stop() {
    // Makes a second call harmless: the derived destructor stops the server while its own members
    // still exist, and the base destructor then calls this again.
    if (!thread_.joinable()) return;
    server_->stop();
    thread_.join();
}

// --- key service -----------------------------------------------------------------------

KeyServicePeer::KeyServicePeer(std::string key, std::int64_t now)
    : key_(std::move(key)), now_(now) {
    Start();
}

KeyServicePeer::~KeyServicePeer() {
    Stop();
}

// The count matters only to Unavailable. The other modes last until the next call.
void KeyServicePeer::SetMode(Mode mode, int times) {
    std::lock_guard lock(mutex_);
    mode_ = mode;
    times_ = times;
}

void KeyServicePeer::ExpectPath(std::string path) {
    std::lock_guard lock(mutex_);
    path_ = std::move(path);
}

int KeyServicePeer::Requests() const {
    std::lock_guard lock(mutex_);
    return count_;
}

std::vector<std::string> KeyServicePeer::Plain() const {
    std::lock_guard lock(mutex_);
    return plain_;
}

std::vector<std::string> KeyServicePeer::Actions() const {
    std::lock_guard lock(mutex_);
    return actions_;
}

std::map<std::string, KeyServicePeer::Issued> KeyServicePeer::IssuedCredentials() const {
    std::lock_guard lock(mutex_);
    return issued_;
}

void KeyServicePeer::Serve(const httplib::Request& req, httplib::Response& res) {
    // Held for the whole request, so requests are answered one at a time and a mode change takes
    // effect between two of them.
    std::lock_guard lock(mutex_);
    ++count_;
    auto refuse = [&](const std::string& why) {
        res.set_content(nlohmann::json{{"err_code", 1}, {"err_msg", why}}.dump(),
                        "application/json");
    };
    if (req.method != "POST" || req.path != "/cos/tmpkey") {
        res.status = 404;
        return;
    }
    // With times 2, two requests get 503 and the third passes through to the normal checks,
    // although mode_ is still Unavailable. The refused ones are counted but leave nothing in
    // plain_ or actions_.
    if (mode_ == Mode::Unavailable && times_ > 0) {
        --times_;
        res.status = 503;
        return;
    }
    if (mode_ == Mode::Garbage) {
        res.set_content("<html>not json</html>", "text/html");
        return;
    }
    // The false argument turns off parse exceptions. Bad JSON gives a discarded value, which fails
    // the is_object test below.
    const auto body = nlohmann::json::parse(req.body, nullptr, false);
    if (!body.is_object() || !body.contains("credential") || !body["credential"].is_string() ||
        !body.contains("action")) {
        refuse("bad request");
        return;
    }
    const std::string plain = Decipher(body["credential"].get<std::string>(), key_);
    // Both lists grow together and before the credential is judged, so equal indexes belong to one
    // request. A text that could not be deciphered is recorded as an empty string.
    plain_.push_back(plain);
    actions_.push_back(body["action"].is_string() ? body["action"].get<std::string>() : "");
    // "korvane:<time>:<path>"
    if (plain.rfind("korvane:", 0) != 0) {
        refuse("bad credential");
        return;
    }
    // The search starts at 8, the length of the prefix. In "korvane:1700:/a" it finds the colon at
    // 12, giving the time "1700" and the path "/a". Later colons stay part of the path.
    const std::size_t colon = plain.find(':', 8);
    if (colon == std::string::npos) {
        refuse("bad credential");
        return;
    }
    std::int64_t t = 0;
    try {
        t = std::stoll(plain.substr(8, colon - 8));
    } catch (...) {
        refuse("bad time");
        return;
    }
    // Both ends are inclusive: a time exactly 300 seconds off is still accepted.
    if (t < now_ - 300 || t > now_ + 300) {
        refuse("time out of window");
        return;
    }
    const std::string path = plain.substr(colon + 1);
    if (!path_.empty() && path != path_) {
        refuse("path not allowed");
        return;
    }
    if (mode_ == Mode::Refuse) {
        refuse("denied");
        return;
    }
    if (mode_ == Mode::NoCredentials) {
        res.set_content(nlohmann::json{{"err_code", 0}, {"err_msg", ""}}.dump(),
                        "application/json");
        return;
    }
    Issued c;
    // Entries are never removed from issued_, so the map's size plus one gives an unused number
    // and earlier credentials stay known.
    const int n = static_cast<int>(issued_.size()) + 1;
    c.secretId = "AKIDtest" + std::to_string(n);
    c.secretKey = "sk-" + std::to_string(n) + "-" + std::to_string(now_);
    c.token = "tok-" + std::to_string(n);
    c.expire = now_ + 1800;
    issued_[c.secretId] = c;
    // The map keeps the unaltered key, so a client that signs with the altered one has its
    // signature refused by StoragePeer.
    const std::string given = mode_ == Mode::WrongSecret ? c.secretKey + "x" : c.secretKey;
    res.set_content(nlohmann::json{{"secretid", c.secretId},
                                   {"secretkey", given},
                                   {"token", c.token},
                                   {"expire_time", c.expire},
                                   {"err_code", 0},
                                   {"err_msg", ""}}
                        .dump(),
                    "application/json");
}

// --- time services ---------------------------------------------------------------------

TimePeer::TimePeer(std::int64_t now) : now_(now) {
    Start();
}

TimePeer::~TimePeer() {
    // A handler still waiting in Serve would keep its worker busy, and Stop would never finish
    // joining.
    Release();
    Stop();
}

void TimePeer::Hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
}

void TimePeer::Release() {
    {
        std::lock_guard lock(mutex_);
        held_ = false;
    }
    released_.notify_all();
}

void TimePeer::Answer(const std::string& path, int status, std::string body) {
    std::lock_guard lock(mutex_);
    answers_[path] = {status, std::move(body)};
}

int TimePeer::Count(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = counts_.find(path);
    return it == counts_.end() ? 0 : it->second;
}

void TimePeer::Serve(const httplib::Request& req, httplib::Response& res) {
    std::unique_lock lock(mutex_);
    ++counts_[req.path];
    // The answer is the one scripted when the request came in.
    auto it = answers_.find(req.path);
    const int status = it == answers_.end() ? 200 : it->second.first;
    const std::string custom = it == answers_.end() ? std::string{} : it->second.second;
    released_.wait(lock, [this] { return !held_; });
    res.status = status;
    if (status != 200) return;
    if (!custom.empty()) {
        res.set_content(custom, "text/plain");
    } else if (req.path == "/time_json.php") {
        res.set_content(nlohmann::json{{"time", now_}}.dump(), "application/json");
    } else if (req.path == "/play/log/timestamp") {
        // Appending three digits turns seconds into milliseconds: 1700000000 becomes
        // 1700000000123.
        res.set_content(std::to_string(now_) + "123", "text/plain");
    } else {
        res.status = 404;
    }
}

// --- object storage --------------------------------------------------------------------

StoragePeer::StoragePeer(const KeyServicePeer& keys, std::int64_t now) : keys_(keys), now_(now) {
    Start();
}

StoragePeer::~StoragePeer() {
    // Waiting requests have to be let go first, or Stop would block on their workers.
    Release();
    Stop();
}

void StoragePeer::Hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
}

void StoragePeer::Release() {
    {
        std::lock_guard lock(mutex_);
        held_ = false;
    }
    released_.notify_all();
}

void StoragePeer::SetMode(Mode mode) {
    std::lock_guard lock(mutex_);
    mode_ = mode;
}

void StoragePeer::PutObject(const std::string& bucket, const std::string& key, std::string bytes) {
    std::lock_guard lock(mutex_);
    buckets_[bucket][key] = std::move(bytes);
}

bool StoragePeer::Has(const std::string& bucket, const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto b = buckets_.find(bucket);
    return b != buckets_.end() && b->second.count(key);
}

// A missing bucket, a missing key and an empty object all give an empty string. Has tells them
// apart.
std::string StoragePeer::Object(const std::string& bucket, const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto b = buckets_.find(bucket);
    if (b == buckets_.end()) return {};
    auto o = b->second.find(key);
    return o == b->second.end() ? std::string{} : o->second;
}

int StoragePeer::Refused() const {
    std::lock_guard lock(mutex_);
    return refused_;
}

int StoragePeer::Requests() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(seen_.size());
}

std::vector<StoragePeer::Seen> StoragePeer::Received() const {
    std::lock_guard lock(mutex_);
    return seen_;
}

void StoragePeer::Serve(const httplib::Request& req, httplib::Response& res) {
    // This copy is taken before this peer's own lock, so the two peers' mutexes are never held
    // together here. It is also a snapshot: credentials issued while the request is held are not
    // known to it. The key service must outlive this peer, which keeps only a reference.
    const auto issued = keys_.IssuedCredentials();
    std::unique_lock lock(mutex_);
    std::string host = req.get_header_value("Host");
    if (auto c = host.find(':'); c != std::string::npos) host.resize(c);
    const std::string auth = req.get_header_value("Authorization");
    // Recorded before the wait, so a test can see that a held request has arrived. The host has
    // lost its port by now.
    seen_.push_back({req.method, host, req.path, !auth.empty()});
    released_.wait(lock, [this] { return !held_; });
    auto deny = [&](const std::string& code, const std::string& msg) {
        ++refused_;
        res.status = 403;
        res.set_content(ErrorXml(code, msg), "application/xml");
    };
    // Fields of the Authorization header.
    std::map<std::string, std::string> f;
    // Splits at "&" and then at the first "=", so a value may itself contain "=". A repeated name
    // keeps its last value. An empty header makes one pass over an empty part and adds nothing.
    for (std::size_t pos = 0; pos <= auth.size();) {
        std::size_t end = auth.find('&', pos);
        if (end == std::string::npos) end = auth.size();
        const std::string part = auth.substr(pos, end - pos);
        const std::size_t eq = part.find('=');
        if (eq != std::string::npos) f[part.substr(0, eq)] = part.substr(eq + 1);
        pos = end + 1;
    }
    // Indexing the map gives an empty string for an absent field, so an unsigned request ends in a
    // refusal, not an exception.
    auto cred = issued.find(f["access-id"]);
    if (f["algorithm"] != "sha1" || cred == issued.end()) {
        deny("InvalidAccessKeyId", "unknown access id");
        return;
    }
    const std::string token = req.get_header_value("x-storage-security-token");
    if (token != cred->second.token) {
        deny("InvalidToken", "token does not match");
        return;
    }
    const std::string keyTime = f["key-time"];
    const std::size_t semi = keyTime.find(';');
    std::int64_t start = 0, end = 0;
    try {
        // Without a ";" semi is npos, and semi + 1 wraps to 0, so both calls read the whole text.
        // A lone "1700" therefore parses here and is refused by the npos test below.
        start = std::stoll(keyTime.substr(0, semi));
        end = std::stoll(keyTime.substr(semi + 1));
    } catch (...) {
        deny("AccessDenied", "bad key time");
        return;
    }
    // The accepted order is start <= now_ <= end <= expire, so a signature cannot outlast the
    // credential it was made with.
    if (semi == std::string::npos || start > now_ || end < now_ || end > cred->second.expire) {
        deny("RequestTimeTooSkewed", "key time out of window");
        return;
    }
    // The canonical request over the headers the client says it signed, read as received.
    std::vector<std::string> names;
    for (std::size_t pos = 0; pos <= f["header-list"].size();) {
        std::size_t e = f["header-list"].find(';', pos);
        if (e == std::string::npos) e = f["header-list"].size();
        if (e > pos) names.push_back(f["header-list"].substr(pos, e - pos));
        pos = e + 1;
    }
    // Sorting makes the canonical text independent of the order in which the client listed its
    // headers.
    std::sort(names.begin(), names.end());
    if (std::find(names.begin(), names.end(), "host") == names.end()) {
        deny("AccessDenied", "host not signed");
        return;
    }
    std::string headers;
    for (const std::string& n : names) {
        std::string v = req.get_header_value(n);
        if (n == "host") v = req.get_header_value("Host");
        if (n == "content-length" && req.method == "PUT") v = std::to_string(req.body.size());
        if (!headers.empty()) headers += "&";
        headers += Encode(Lower(n)) + "=" + Encode(v);
    }
    std::string path;
    for (std::size_t i = 0; i < req.path.size(); ++i)
        path += req.path[i];
    // The lines are the method in lower case, the path, an empty line and the headers. The query
    // string takes no part.
    const std::string canonical = Lower(req.method) + "\n" + path + "\n\n" + headers + "\n";
    const std::string toSign = "sha1\n" + keyTime + "\n" + Sha1Hex(canonical) + "\n";
    // The inner HMAC derives a key from the secret and the key time, and its lower-case hex text,
    // not the raw digest, is the key of the outer one. A client must do the same to match.
    const std::string expected = HmacHex(HmacHex(cred->second.secretKey, keyTime), toSign);
    if (expected != f["signature"]) {
        deny("SignatureDoesNotMatch", "signature does not match");
        return;
    }
    // The failure modes come after the signature check, so a badly signed request still gets 403
    // and counts as refused in them.
    if (mode_ == Mode::ServerError) {
        res.status = 500;
        res.set_content(ErrorXml("InternalError", "storage failed"), "application/xml");
        return;
    }
    if (mode_ == Mode::NoSuchBucket) {
        res.status = 404;
        res.set_content(ErrorXml("NoSuchBucket", "The specified bucket does not exist."),
                        "application/xml");
        return;
    }
    // The bucket is the part of the host before ".cos.". If that is absent, find gives npos and
    // the whole host serves as the bucket name.
    const std::string bucket = host.substr(0, host.find(".cos."));
    const std::string key = req.path.size() > 1 ? req.path.substr(1) : std::string{};
    // Indexing creates the bucket on first use, so an unknown one reads as empty and gives
    // NoSuchKey.
    auto& objects = buckets_[bucket];
    // Only PUT writes. Other methods that reach this point are handled as reads.
    if (req.method == "PUT") {
        objects[key] = req.body;
        res.status = 200;
        return;
    }
    auto it = objects.find(key);
    if (it == objects.end()) {
        res.status = 404;
        if (req.method != "HEAD")
            res.set_content(ErrorXml("NoSuchKey", "The specified key does not exist."),
                            "application/xml");
        return;
    }
    res.status = 200;
    res.set_content(it->second, "application/octet-stream");
}

}  // namespace fakes
