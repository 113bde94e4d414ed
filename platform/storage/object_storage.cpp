/*
 * Sends signed HEAD, GET and PUT requests to an object store, each on its own thread. The public
 * methods pack their arguments into a Job; Run adds a copy of the current credentials and an HTTP
 * client, then starts a worker that signs, sends and turns the answer into callbacks. The worker
 * captures the job, the configuration and the shared closing flag, but not the ObjectClient. The
 * destructor sets that flag, cancels the clients and joins the threads, so an ObjectClient must
 * not be destroyed from one of its own callbacks.
 */
#include "platform/storage/object_storage.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

#include "platform/storage/request_signing.h"
#include "platform/web/http_lib_client.h"

namespace storage {

namespace fs = std::filesystem;

// The key time starts at 0, so an expiry of 5000 gives "0;5000". No lock is needed, as no other
// thread can hold the object yet.
SessionCredentialProvider::SessionCredentialProvider(std::string secretId, std::string secretKey,
                                                     std::int64_t expiry, std::string token) {
    // The first credentials sign with the same key time form later replacements give.
    creds_ = {std::move(secretId), std::move(secretKey), "0;" + std::to_string(expiry),
              std::move(token)};
}

void SessionCredentialProvider::SetCredentials(std::string secretId, std::string secretKey,
                                               std::string keyTime, std::string token) {
    // All four values change under one lock, so a reader never pairs a new key with an old token.
    std::lock_guard lock(mutex_);
    creds_ = {std::move(secretId), std::move(secretKey), std::move(keyTime), std::move(token)};
}

SessionCredentials SessionCredentialProvider::Current() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, which a request can go on using after the credentials are replaced.
    return creds_;
}

std::string ObjectHost(const std::string& bucket, const std::string& region,
                       const std::string& domain) {
    return bucket + ".cos." + region + "." + domain;
}

std::string ObjectUrl(bool https, const std::string& bucket, const std::string& region,
                      const std::string& domain, const std::string& key) {
    return std::string(https ? "https://" : "http://") + ObjectHost(bucket, region, domain) + "/" +
           key;
}

namespace {

// The object key's path as sent: each segment encoded, the slashes kept.
std::string EncodedPath(const std::string& key) {
    // For "a/b c" the first pass adds "a" and a slash and moves pos to 2; the second encodes "b c"
    // and sets pos to 6, past the size of 5, which ends the loop. Encoding the whole key at once
    // would leave the separators to PercentEncode.
    std::string out = "/";
    std::size_t pos = 0;
    while (pos <= key.size()) {
        std::size_t end = key.find('/', pos);
        if (end == std::string::npos) end = key.size();
        out += PercentEncode(key.substr(pos, end - pos));
        if (end < key.size()) out += "/";
        pos = end + 1;
    }
    return out;
}

// Text of the first <Tag>...</Tag> in an XML error body.
std::string XmlField(const std::string& body, const std::string& tag) {
    // A plain text search, not an XML parse: an opening tag with attributes is not matched and
    // entities stay as written. With a Code element holding NoSuchKey at the start of the body, a
    // is 0 and b is 15, so 9 characters are taken from position 6. A missing tag gives an empty
    // string.
    const std::string open = "<" + tag + ">", close = "</" + tag + ">";
    const std::size_t a = body.find(open);
    if (a == std::string::npos) return {};
    const std::size_t b = body.find(close, a + open.size());
    if (b == std::string::npos) return {};
    return body.substr(a + open.size(), b - a - open.size());
}

std::string StatusText(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "HTTP " + std::to_string(status);
    }
}

}  // namespace

// Everything one request needs. The worker's capture shares ownership, so the body and the
// callbacks live until the thread is done with them.
struct ObjectClient::Job {
    std::string method;
    std::string bucket;
    std::string key;
    std::vector<std::uint8_t> body;
    std::string dir, fileName;  // get only
    SessionCredentials creds;
    OnProgress progress;
    OnSuccess ok;
    OnFailed failed;
    std::shared_ptr<web::HttpLibClient> client;
};

ObjectClient::ObjectClient(ClientConfig config, std::shared_ptr<SessionCredentialProvider> provider,
                           web::WebSettings web)
    : config_(std::move(config)), provider_(std::move(provider)), web_(std::move(web)) {}

ObjectClient::~ObjectClient() {
    // The flag is set before the cancelling, so a worker whose Send ends because of Cancel finds
    // it set and returns silently.
    closing_->store(true);
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        for (auto& c : clients_)
            c->Cancel();
        // The threads are moved out under the lock and joined after it is released, so the mutex
        // is not held while waiting. A worker already past its closing check finishes its
        // callbacks before its join returns.
        threads.swap(threads_);
    }
    for (auto& t : threads)
        if (t.joinable()) t.join();
}

void ObjectClient::HeadObject(const std::string& bucket, const std::string& key, OnSuccess ok,
                              OnFailed failed) {
    auto job = std::make_shared<Job>();
    job->method = "HEAD";
    job->bucket = bucket;
    job->key = key;
    job->ok = std::move(ok);
    job->failed = std::move(failed);
    Run(job);
}

void ObjectClient::GetObject(const std::string& bucket, const std::string& key,
                             const std::string& dir, const std::string& fileName,
                             OnProgress progress, OnSuccess ok, OnFailed failed) {
    auto job = std::make_shared<Job>();
    job->method = "GET";
    job->bucket = bucket;
    job->key = key;
    job->dir = dir;
    job->fileName = fileName;
    job->progress = std::move(progress);
    job->ok = std::move(ok);
    job->failed = std::move(failed);
    Run(job);
}

void ObjectClient::PutObject(const std::string& bucket, const std::string& key,
                             std::vector<std::uint8_t> bytes, OnProgress progress, OnSuccess ok,
                             OnFailed failed) {
    auto job = std::make_shared<Job>();
    job->method = "PUT";
    job->bucket = bucket;
    job->key = key;
    job->body = std::move(bytes);
    job->progress = std::move(progress);
    job->ok = std::move(ok);
    job->failed = std::move(failed);
    Run(job);
}

void ObjectClient::Run(std::shared_ptr<Job> job) {
    // Taken on the caller's thread, so replacing the credentials later affects only requests made
    // after that.
    job->creds = provider_->Current();
    job->client = std::make_shared<web::HttpLibClient>(web_);
    const ClientConfig config = config_;
    auto closing = closing_;
    // One lock covers both lists, so the destructor cannot see a worker's thread without the
    // client it has to cancel.
    std::lock_guard lock(mutex_);
    clients_.push_back(job->client);
    threads_.emplace_back([job, config, closing] {
        const std::string host = ObjectHost(job->bucket, config.region, config.domain);
        SignInput sign;
        sign.method = job->method;
        // The signature is given the key as it stands, while the URL below carries the encoded
        // form from EncodedPath.
        sign.path = "/" + job->key;
        sign.headers["host"] = host;
        sign.headers[kTokenHeader] = job->creds.token;
        // The signed length is that of the same body sent below, so the body must not change in
        // between.
        if (job->method == "PUT") sign.headers["content-length"] = std::to_string(job->body.size());
        sign.secretId = job->creds.secretId;
        sign.secretKey = job->creds.secretKey;
        sign.keyTime = job->creds.keyTime;

        web::HttpLibRequest request;
        request.method = job->method;
        request.url =
            std::string(config.isHttps ? "https://" : "http://") + host + EncodedPath(job->key);
        request.headers = {{"Authorization", AuthorizationHeader(sign)},
                           {kTokenHeader, job->creds.token}};
        if (job->method == "PUT")
            request.headers.emplace_back("Content-Type", "application/octet-stream");
        request.body = job->body;
        request.timeoutSeconds = config.timeoutSeconds;
        const std::int64_t total = static_cast<std::int64_t>(job->body.size());
        // Progress is coarse: a PUT reports 0 and then the full size once accepted, and a GET
        // reports once, after its file is in place.
        if (job->progress && job->method == "PUT") job->progress(0, total);

        web::HttpLibResponse response = job->client->Send(request);
        if (closing->load()) return;

        // Status 0 stands for no HTTP answer at all, so it becomes a client error with code -1.
        if (response.status == 0) {
            ClientError e{-1, response.message.empty() ? "no answer" : response.message};
            job->failed(&e, nullptr);
            return;
        }
        // Anything outside 200 to 299 is a server error, redirects included. The answer to a HEAD
        // has no body, so its error code stays empty and the message falls back to the status
        // text, such as "Not Found" for 404.
        if (response.status < 200 || response.status > 299) {
            ServerError e;
            e.statusCode = response.status;
            e.errorCode = XmlField(response.body, "Code");
            e.message = XmlField(response.body, "Message");
            if (e.message.empty()) e.message = StatusText(response.status);
            // The error is a local of this thread, so the pointer is valid only during the
            // callback.
            job->failed(nullptr, &e);
            return;
        }
        Result result{true, response.status, StatusText(response.status), {}};
        if (job->method == "GET") {
            std::error_code ec;
            // A failure here is not checked on its own: without the directory the temporary file
            // cannot be opened, and the stream check below reports it.
            fs::create_directories(job->dir, ec);
            const fs::path target = fs::path(job->dir) / job->fileName;
            const fs::path temp = target.string() + ".part";
            {
                std::ofstream out(temp, std::ios::binary | std::ios::trunc);
                out.write(response.body.data(), static_cast<std::streamsize>(response.body.size()));
                if (!out) {
                    // Closed before the removal, since some platforms refuse to delete an open
                    // file.
                    out.close();
                    fs::remove(temp, ec);
                    ClientError e{-2, "cannot write " + target.string()};
                    job->failed(&e, nullptr);
                    return;
                }
            }
            // The inner scope has closed the stream by now. The temporary file is in the target's
            // own directory, so the rename stays on one file system and replaces an earlier
            // download in one step.
            fs::rename(temp, target, ec);
            if (ec) {
                fs::remove(temp, ec);
                ClientError e{-2, "cannot write " + target.string()};
                job->failed(&e, nullptr);
                return;
            }
            const auto n = static_cast<std::int64_t>(response.body.size());
            if (job->progress) job->progress(n, n);
        } else if (job->method == "PUT") {
            if (job->progress) job->progress(total, total);
        }
        // Called last, so when a GET reports success the file already has its final name.
        job->ok(result);
    });
}

}  // namespace storage
