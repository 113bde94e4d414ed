// The engine's web request: one HTTP exchange driven by the frame loop (libcurl's multi
// interface, polled once per frame), so its result is read on the main thread. Await it in
// a routine (co_await request) or poll isDone().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/web/transfer_error.h"
#include "platform/web/web_form.h"

namespace web {

namespace detail {
struct Transfer;
}

// The buffered answer body. Emptied when its request is disposed, so a body that nobody
// read by then is gone.
class DownloadHandler {
  public:
    const std::vector<std::uint8_t>& data() const { return data_; }
    std::string text() const { return {data_.begin(), data_.end()}; }

  private:
    friend class WebRequest;
    friend class WebPump;
    std::vector<std::uint8_t> data_;
};

class WebRequest : public std::enable_shared_from_this<WebRequest> {
  public:
    using Headers = std::vector<std::pair<std::string, std::string>>;

    static std::shared_ptr<WebRequest> Get(std::string url);
    static std::shared_ptr<WebRequest> Head(std::string url);
    static std::shared_ptr<WebRequest> Put(std::string url, std::vector<std::uint8_t> body);
    static std::shared_ptr<WebRequest> Post(std::string url, std::vector<std::uint8_t> body);
    // The body and "Content-Type" come from the form.
    static std::shared_ptr<WebRequest> PostForm(std::string url, const WebForm& form);

    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& url() const { return url_; }
    const std::string& method() const { return method_; }

    // Before Send. A later value for the same name replaces the earlier one.
    void SetRequestHeader(std::string name, std::string value);
    const Headers& requestHeaders() const { return requestHeaders_; }
    // Seconds for the whole exchange; 0: no limit.
    int timeout = 0;

    // Starts the exchange; it advances in the frame loop. Needs a running engine.
    void Send();
    // Ends an exchange in flight as a connection error "Request aborted".
    void Abort();
    // Aborts and drops the answer body.
    void Dispose();

    bool isDone() const { return result_ != WebResult::InProgress && sent_; }
    WebResult result() const { return result_; }
    // The HTTP status of the answer; 0 when none came.
    long responseCode() const { return responseCode_; }
    // Empty on success.
    const std::string& error() const { return error_; }
    const std::shared_ptr<DownloadHandler>& downloadHandler() const { return download_; }
    // Case-insensitive; empty when absent.
    std::string GetResponseHeader(std::string_view name) const;
    const Headers& responseHeaders() const { return responseHeaders_; }

  private:
    friend class WebPump;
    WebRequest(std::string method, std::string url, std::vector<std::uint8_t> body);
    void Complete(WebResult kind, long status, std::string error);

    std::string method_;
    std::string url_;
    std::vector<std::uint8_t> body_;
    Headers requestHeaders_;
    bool sent_ = false;
    WebResult result_ = WebResult::InProgress;
    long responseCode_ = 0;
    std::string error_;
    std::shared_ptr<DownloadHandler> download_ = std::make_shared<DownloadHandler>();
    Headers responseHeaders_;
    std::unique_ptr<detail::Transfer> transfer_;  // while in flight
};

}  // namespace web
