// One libcurl transfer as both the frame-driven web requests and the worker client run it:
// the options every transfer shares (TLS checks, remaps, caps, redirects) and the reading of
// its outcome. Internal to the web layer.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <curl/curl.h>

#include "platform/web/transfer_error.h"
#include "platform/web/web_settings.h"

namespace web::detail {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct TransferPlan {
    std::string method = "GET";  // GET, HEAD, POST, PUT
    std::string url;
    HeaderList headers;
    std::vector<std::uint8_t> body;
    int timeoutSeconds = 0;  // 0: none
    // A cap below the settings' own; 0: the settings' cap.
    std::size_t maxBodyBytes = 0;
    // Ask for a compressed answer and decompress it; the cap counts the decompressed bytes.
    bool decodeContent = false;
};

// Lets another thread end a blocking transfer at once: its sockets are shut down.
class CancelToken {
  public:
    void Cancel();
    bool cancelled() const { return cancelled_.load(); }
    curl_socket_t Open(curlsocktype purpose, curl_sockaddr* address);
    int Close(curl_socket_t socket);

  private:
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    std::vector<curl_socket_t> sockets_;
};

// Lives as long as its easy handle; the callbacks write into it.
struct Transfer {
    TransferPlan plan;
    WebSettings settings;
    std::vector<std::uint8_t> body;
    HeaderList responseHeaders;
    std::string reason;
    bool capExceeded = false;
    std::size_t cap = 0;  // the body cap in force, set by Prepare
    CancelToken* cancel = nullptr;
    curl_slist* requestHeaders = nullptr;
    curl_slist* connectTo = nullptr;
    CURL* easy = nullptr;

    Transfer(TransferPlan s, WebSettings w) : plan(std::move(s)), settings(std::move(w)) {}
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Makes the easy handle; false (with the failure in error) when libcurl refuses.
    bool Prepare(std::string& error);
};

struct Outcome {
    WebResult kind = WebResult::InProgress;
    long status = 0;  // 0 when no HTTP answer came
    std::string error;
};

Outcome Finish(Transfer& transfer, CURLcode code);

// The connect-to entries for a transfer to url: the settings' remaps, then the entry that
// sends a host named by name to the remote peer (none for a numeric host or without a peer).
// The caller frees the list; null when it is empty.
curl_slist* ConnectToList(const std::string& url, const WebSettings& settings);

void GlobalInit();

}  // namespace web::detail
