// The object-storage client: a session credential provider made from temporary credentials,
// a client per region, and head, get-to-file and put-of-bytes requests. Each request runs on
// a thread of the client's own and calls back there, exactly once: success (with the result
// record, successful or not) or failure (a client error when no answer came, a server error
// for an HTTP error answer, read from its XML error body when it has one).
//
// Objects are addressed by virtual host: https://<bucket>.cos.<region>.<domain>/<key>.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/web/web_settings.h"

namespace web {
class HttpLibClient;
}

namespace storage {

struct SessionCredentials {
    std::string secretId;
    std::string secretKey;
    std::string keyTime;  // "<start>;<end>"
    std::string token;
};

class SessionCredentialProvider {
  public:
    SessionCredentialProvider(std::string secretId, std::string secretKey, std::int64_t expiry,
                              std::string token);
    void SetCredentials(std::string secretId, std::string secretKey, std::string keyTime,
                        std::string token);
    SessionCredentials Current() const;

  private:
    mutable std::mutex mutex_;
    SessionCredentials creds_;
};

struct ClientConfig {
    std::string region;
    bool isHttps = true;
    bool isDebugLog = true;
    // The provider's public domain; the request host is <bucket>.cos.<region>.<domain>.
    std::string domain;
    int timeoutSeconds = 30;
};

struct Result {
    bool isSuccessful = false;
    int httpCode = 0;
    std::string httpMessage;
    std::string resultText;
};
struct ClientError {
    int errorCode = -1;
    std::string message;
};
struct ServerError {
    std::string errorCode;
    int statusCode = 0;
    std::string message;
};

using OnSuccess = std::function<void(const Result&)>;
// Exactly one of the two is set.
using OnFailed = std::function<void(const ClientError*, const ServerError*)>;
using OnProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// The object's host and URL as the client addresses them.
std::string ObjectHost(const std::string& bucket, const std::string& region,
                       const std::string& domain);
std::string ObjectUrl(bool https, const std::string& bucket, const std::string& region,
                      const std::string& domain, const std::string& key);

class ObjectClient {
  public:
    // web: the transport's settings (remaps, CA), copied for the client's threads.
    ObjectClient(ClientConfig config, std::shared_ptr<SessionCredentialProvider> provider,
                 web::WebSettings web);
    // Ends requests in flight at once; their callbacks are not called.
    ~ObjectClient();
    ObjectClient(const ObjectClient&) = delete;
    ObjectClient& operator=(const ObjectClient&) = delete;

    const ClientConfig& config() const { return config_; }

    // Each request signs with the credentials the provider holds when it is made.
    void HeadObject(const std::string& bucket, const std::string& key, OnSuccess ok,
                    OnFailed failed);
    // The body is written to a temporary file beside dir/fileName and renamed on success.
    void GetObject(const std::string& bucket, const std::string& key, const std::string& dir,
                   const std::string& fileName, OnProgress progress, OnSuccess ok, OnFailed failed);
    void PutObject(const std::string& bucket, const std::string& key,
                   std::vector<std::uint8_t> bytes, OnProgress progress, OnSuccess ok,
                   OnFailed failed);

  private:
    struct Job;
    void Run(std::shared_ptr<Job> job);

    ClientConfig config_;
    std::shared_ptr<SessionCredentialProvider> provider_;
    web::WebSettings web_;
    std::mutex mutex_;
    std::vector<std::thread> threads_;
    std::vector<std::shared_ptr<web::HttpLibClient>> clients_;
    std::shared_ptr<std::atomic<bool>> closing_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace storage
