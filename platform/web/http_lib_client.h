// The platform's plain HTTP client: one blocking exchange at a time, for worker threads, and
// a call object that runs one on a thread of its own so a routine can await it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/web/web_settings.h"

namespace web {

namespace detail {
class CancelToken;
}

struct HttpLibRequest {
    std::string method = "POST";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::uint8_t> body;
    int timeoutSeconds = 0;  // 0: none
    // A body cap below the settings' own; 0: the settings' cap.
    std::size_t maxBodyBytes = 0;
    // Ask for a compressed answer and decompress it within the cap.
    bool decodeContent = false;
};

struct HttpLibResponse {
    enum class Failure {
        None,     // a 2xx answer
        Request,  // an answer outside 2xx, or no connection (refused, resolve, TLS)
        Other,    // cancelled, timed out, body too large, anything else
    };
    Failure failure = Failure::Other;
    int status = 0;  // 0 when no answer came
    std::string body;
    std::string message;  // empty on success
    std::vector<std::pair<std::string, std::string>> headers;
};

class HttpLibClient {
  public:
    // settings is copied: the client may run on any thread.
    explicit HttpLibClient(WebSettings settings);

    HttpLibResponse Send(const HttpLibRequest& request);
    // From any thread: the Send in flight ends soon with Failure::Other.
    void Cancel();

  private:
    WebSettings settings_;
    std::shared_ptr<detail::CancelToken> cancel_;
};

// One Send on a worker. Destroying the call cancels and joins it.
class HttpLibCall {
  public:
    // Takes the current run's web settings (main thread).
    static std::shared_ptr<HttpLibCall> Start(HttpLibRequest request);
    ~HttpLibCall();
    HttpLibCall(const HttpLibCall&) = delete;
    HttpLibCall& operator=(const HttpLibCall&) = delete;

    bool isDone() const { return state_->done.load(); }
    // Valid once isDone().
    const HttpLibResponse& response() const { return state_->response; }
    void Cancel() { state_->client.Cancel(); }

  private:
    struct State {
        explicit State(WebSettings s) : client(std::move(s)) {}
        HttpLibClient client;
        HttpLibResponse response;
        std::atomic<bool> done{false};
    };
    HttpLibCall() = default;
    std::shared_ptr<State> state_;
    std::thread worker_;
};

}  // namespace web
