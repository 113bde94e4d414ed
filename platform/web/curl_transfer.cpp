/*
 * Sets up a libcurl easy handle from a plan and the settings, gathers the answer through callbacks
 * and turns the end of the transfer into an Outcome. Prepare comes first and registers the
 * Transfer as the data and header callbacks' user pointer; while the handle runs, OnHeader and
 * OnBody fill the Transfer, and Finish then reads both it and the handle. With a CancelToken set
 * before Prepare, the token opens and closes the sockets, so another thread can cut them off under
 * the token's mutex.
 */
#include "platform/web/curl_transfer.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include <sys/socket.h>
#include <unistd.h>

namespace web::detail {
namespace {

// A return value other than n makes libcurl end the transfer with CURLE_WRITE_ERROR; capExceeded
// lets Finish tell this cause apart. A chunk that would pass the cap is dropped whole: with a cap
// of 100 and 90 bytes held, 10 more fit, but 20 end the transfer and the 90 stay.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (t->body.size() + n > t->cap) {
        t->capExceeded = true;
        return 0;
    }
    t->body.insert(t->body.end(), data, data + n);
    return n;
}

std::string Trim(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    return s.substr(i);
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    std::string line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new answer (after a redirect or an interim 100): only the last one counts.
        t->responseHeaders.clear();
        const std::size_t a = line.find(' ');
        // For "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, so the reason is "Not Found";
        // without a second space it is empty.
        const std::size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
        t->reason = b == std::string::npos ? "" : Trim(line.substr(b + 1));
        return n;
    }
    // Splits at the first colon only, so a value such as a URL keeps its own. Repeated names stay
    // separate entries, in order of arrival.
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos)
        t->responseHeaders.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    return n;
}

// A non-zero return aborts the transfer. This catches a cancel that comes while no socket is open,
// such as during a name lookup, when Cancel has nothing to shut down.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->cancel && t->cancel->cancelled() ? 1 : 0;
}

// Here user is the CancelToken, not the Transfer: Prepare passes the socket callbacks a different
// pointer than the others.
curl_socket_t OnOpenSocket(void* user, curlsocktype purpose, curl_sockaddr* address) {
    return static_cast<CancelToken*>(user)->Open(purpose, address);
}

int OnCloseSocket(void* user, curl_socket_t socket) {
    return static_cast<CancelToken*>(user)->Close(socket);
}

bool IsHttps(const std::string& url) {
    if (url.size() < 8) return false;
    std::string scheme = url.substr(0, 8);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme == "https://";
}

bool SameName(const std::string& a, const char* b) {
    std::string lb(b);
    return a.size() == lb.size() && std::equal(a.begin(), a.end(), lb.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The connect-to entry that sends a host named by name to the remote peer; empty when the
// URL names a numeric address or there is no peer. Remaps listed before it win.
std::string PeerConnectTo(const std::string& url, const std::string& remotePeer) {
    if (remotePeer.empty()) return {};
    const HostPort peer = SplitHostPort(remotePeer);
    if (peer.host.empty()) return {};
    CURLU* u = curl_url();
    std::string host, port;
    char* part = nullptr;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
        host = part;
        curl_free(part);
        if (curl_url_get(u, CURLUPART_PORT, &part, CURLU_DEFAULT_PORT) == CURLUE_OK) {
            port = part;
            curl_free(part);
        }
    }
    curl_url_cleanup(u);
    if (host.empty() || IsNumericHost(host)) return {};
    const std::string to =
        peer.host.find(':') != std::string::npos ? "[" + peer.host + "]" : peer.host;
    // For host shop over plain http and the peer box:8080 this gives "shop:80:box:8080"; a peer
    // without a port keeps the URL's, "shop:80:box:80".
    return host + ":" + port + ":" + to + ":" + (peer.port > 0 ? std::to_string(peer.port) : port);
}

}  // namespace

curl_slist* ConnectToList(const std::string& url, const WebSettings& settings) {
    curl_slist* list = nullptr;
    // libcurl takes the first entry that matches, so the order of appending matters. Each append
    // copies its string.
    for (const HostRemap& r : settings.hostRemap)
        list = curl_slist_append(list, (r.from + ":" + r.to).c_str());
    if (const std::string peer = PeerConnectTo(url, settings.remotePeer); !peer.empty())
        list = curl_slist_append(list, peer.c_str());
    return list;
}

// The flag is set under the lock that Open takes, so no socket can slip in after the loop. The
// sockets are shut down but not closed: that wakes a blocked read or write, while libcurl still
// owns the descriptors and closes them through Close. The flag is never reset, so a cancelled
// token stays cancelled.
void CancelToken::Cancel() {
    std::lock_guard<std::mutex> lock(mutex_);
    cancelled_ = true;
    for (curl_socket_t s : sockets_)
        shutdown(s, SHUT_RDWR);
}

curl_socket_t CancelToken::Open(curlsocktype, curl_sockaddr* address) {
    std::lock_guard<std::mutex> lock(mutex_);
    // libcurl treats CURL_SOCKET_BAD as a failed connect, so no new connection starts after a
    // cancel.
    if (cancelled_) return CURL_SOCKET_BAD;
    curl_socket_t s = socket(address->family, address->socktype, address->protocol);
    if (s != CURL_SOCKET_BAD) sockets_.push_back(s);
    return s;
}

int CancelToken::Close(curl_socket_t socket) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Forget the descriptor before closing it, with the lock held throughout: the system may hand
    // the number out again at once, and Cancel would then shut down an unrelated socket.
    sockets_.erase(std::remove(sockets_.begin(), sockets_.end(), socket), sockets_.end());
    return close(socket);
}

void GlobalInit() {
    static std::once_flag once;
    // Transfers may start on several threads; the first caller runs the set-up and the others wait
    // until it is through.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Transfer::~Transfer() {
    // The handle goes first: it still points to both lists, and closing its connection can call
    // back into the token, which must therefore outlive the Transfer.
    if (easy) curl_easy_cleanup(easy);
    curl_slist_free_all(requestHeaders);
    curl_slist_free_all(connectTo);
}

bool Transfer::Prepare(std::string& error) {
    GlobalInit();
    easy = curl_easy_init();
    if (!easy) {
        error = "Unknown Error: libcurl refused a new transfer";
        return false;
    }
    CURL* h = easy;
    cap = settings.maxBodyBytes;
    // A plan can only lower the cap: with 1000 in the settings, 200 gives 200, while 0 or 5000
    // leaves 1000.
    if (plan.maxBodyBytes > 0 && plan.maxBodyBytes < cap) cap = plan.maxBodyBytes;
    curl_easy_setopt(h, CURLOPT_URL, plan.url.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // A name lookup still in flight when the transfer goes is left to finish on its own: the
    // end of a request, of a run or of the program never waits on the resolver.
    curl_easy_setopt(h, CURLOPT_QUICK_EXIT, 1L);
    if (plan.decodeContent) curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(h, CURLOPT_USERAGENT, "PuzzleEngine/1.0");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, settings.caFile.c_str());
    // Set even when empty: an empty proxy string makes libcurl ignore the proxy environment
    // variables.
    curl_easy_setopt(h, CURLOPT_PROXY, settings.proxy.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // Otherwise a redirect is not followed and its 3xx answer is the final one, which Finish
    // counts as Success.
    if (IsHttps(plan.url) && settings.maxRedirects > 0) {
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, static_cast<long>(settings.maxRedirects));
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    }
    if (plan.timeoutSeconds > 0)
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(plan.timeoutSeconds) * 1000L);
    connectTo = ConnectToList(plan.url, settings);
    if (connectTo) curl_easy_setopt(h, CURLOPT_CONNECT_TO, connectTo);

    bool typed = false, accepts = false;
    for (const auto& [name, value] : plan.headers) {
        if (SameName(name, "Content-Type")) typed = true;
        if (SameName(name, "Accept")) accepts = true;
        requestHeaders = curl_slist_append(requestHeaders, (name + ": " + value).c_str());
    }
    // Only the caller's headers go out: libcurl would otherwise add an Accept, label a raw
    // body as a URL-encoded form, and stall on Expect.
    if (!typed) requestHeaders = curl_slist_append(requestHeaders, "Content-Type:");
    if (!accepts) requestHeaders = curl_slist_append(requestHeaders, "Accept:");
    requestHeaders = curl_slist_append(requestHeaders, "Expect:");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, requestHeaders);

    if (plan.method == "HEAD") {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else if (plan.method == "POST" || plan.method == "PUT") {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        // POSTFIELDS is not copied, so plan.body must stay unchanged until the transfer ends; the
        // explicit size lets it hold zero bytes. An empty vector may have a null data(), which
        // libcurl would take as a request to read the body from a callback.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(plan.body.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS,
                         plan.body.empty() ? static_cast<const void*>("")
                                           : static_cast<const void*>(plan.body.data()));
        if (plan.method == "PUT") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "PUT");
    } else if (plan.method != "GET") {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, plan.method.c_str());
    }
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
    if (cancel) {
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &OnProgress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, &OnOpenSocket);
        curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, cancel);
        curl_easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, &OnCloseSocket);
        curl_easy_setopt(h, CURLOPT_CLOSESOCKETDATA, cancel);
        // A blocking transfer never shares its connection, so the token sees all its sockets.
        curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    }
    curl_easy_setopt(h, CURLOPT_PRIVATE, this);
    return true;
}

Outcome Finish(Transfer& t, CURLcode code) {
    Outcome out;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    out.status = status;
    if (code == CURLE_OK) {
        if (status >= 400) {
            out.kind = WebResult::ProtocolError;
            out.error = ProtocolErrorText(status, t.reason);
        } else {
            out.kind = WebResult::Success;
        }
        return out;
    }
    long redirects = 0;
    curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_COUNT, &redirects);
    // A refused target leaves the 3xx as the last status, so a refusal at the first hop is
    // recognised even when the redirect count is 0.
    const bool refusedRedirect =
        code == CURLE_UNSUPPORTED_PROTOCOL && status >= 300 && status < 400;
    TransferError e = DescribeTransferError(code, redirects > 0 || refusedRedirect);
    if (code == CURLE_WRITE_ERROR && t.capExceeded)
        e.text = "Response body exceeds the limit of " + std::to_string(t.cap) + " bytes";
    out.kind = e.kind;
    out.error = std::move(e.text);
    return out;
}

}  // namespace web::detail
