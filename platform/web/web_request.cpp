/*
 * Carries web requests from Send to a result by way of one libcurl multi handle. Send builds a
 * transfer and gives it to WebPump, a component whose Update advances the transfers and, about
 * every three seconds, probes the network interfaces. A finished, aborted or shut-down transfer
 * goes through Detach, which moves body and headers into the request, drops the transfer and calls
 * Complete. The free functions at the end reach the same pump for settings, reachability and
 * waiting. Nothing here locks, so calls belong on the thread that runs the frame loop.
 */
#include "platform/web/web_request.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"
#include "platform/web/curl_transfer.h"
#include "platform/web/web_settings.h"

namespace web {

// Drives every transfer of the run from the frame loop and keeps the run's web settings.
// Lives on a hidden object kept across scene loads, made on first use.
class WebPump : public engine::Component {
  public:
    static constexpr const char* kObjectName = "[WebRequests]";

    // Gives null without a running engine or before the pump exists, so callers that only ask or
    // abort don't create one as Get() does.
    static WebPump* Find() {
        if (!engine::Engine::Current()) return nullptr;
        engine::SceneObject* o = engine::FindObjectByName(kObjectName);
        return o ? o->GetComponent<WebPump>() : nullptr;
    }
    static WebPump& Get() {
        if (WebPump* p = Find()) return *p;
        engine::SceneObject* o = engine::SceneObject::Create(kObjectName);
        engine::DontDestroyOnLoad(o);
        return *o->AddComponent<WebPump>();
    }

    void Awake() override {
        detail::GlobalInit();
        multi_ = curl_multi_init();
        lastProbe_ = ProbeReachability();
        engine::Application::set_internetReachability(lastProbe_);
        nextProbeAt_ = engine::Engine::Get().time().realtimeSinceStartup + kProbeSeconds;
    }
    void Update() override {
        Poll();
        auto& time = engine::Engine::Get().time();
        // A probe at 10.0 s sets the next for 13.0 s. While an override stands none runs, so after
        // a longer one is cleared the first Update probes at once.
        if (!override_ && time.realtimeSinceStartup >= nextProbeAt_) {
            nextProbeAt_ = time.realtimeSinceStartup + kProbeSeconds;
            const auto now = ProbeReachability();
            // Only a change is pushed, so a value somebody set stays until the network moves.
            if (now != lastProbe_) engine::Application::set_internetReachability(now);
            lastProbe_ = now;
        }
    }
    void OnDestroy() override {
        // The list is emptied first, and the multi handle is freed last because Detach still has
        // to take each easy handle out of it.
        auto live = std::move(inFlight_);
        inFlight_.clear();
        for (auto& r : live)
            Detach(*r, WebResult::ConnectionError, 0, "Request aborted");
        if (multi_) curl_multi_cleanup(multi_);
        multi_ = nullptr;
    }

    void Add(std::shared_ptr<WebRequest> request, std::string& error) {
        detail::Transfer& t = *request->transfer_;
        // Send reads an error left empty as a started transfer, so a missing multi handle must
        // produce some text. Once pushed, the request is co-owned by the list and stays alive even
        // if its caller lets go.
        if (!multi_ || !t.Prepare(error)) {
            if (error.empty()) error = "Unknown Error: the web layer has shut down";
            return;
        }
        curl_multi_add_handle(multi_, t.easy);
        inFlight_.push_back(std::move(request));
    }
    // Takes the request out of the loop and completes it.
    void Detach(WebRequest& request, WebResult kind, long status, std::string error) {
        // The easy handle leaves the multi handle while it still exists; body and headers are
        // moved out before reset() destroys their owner. An aborted request therefore keeps
        // whatever body the transfer held.
        if (request.transfer_ && request.transfer_->easy && multi_)
            curl_multi_remove_handle(multi_, request.transfer_->easy);
        if (request.transfer_) {
            request.download_->data_ = std::move(request.transfer_->body);
            request.responseHeaders_ = std::move(request.transfer_->responseHeaders);
        }
        request.transfer_.reset();
        request.Complete(kind, status, std::move(error));
    }
    void Remove(WebRequest& request, WebResult kind, std::string error) {
        auto it = std::find_if(inFlight_.begin(), inFlight_.end(),
                               [&](const auto& p) { return p.get() == &request; });
        // The list may hold the last reference, and erasing it would destroy the request while it
        // is still in use here.
        std::shared_ptr<WebRequest> keep;
        if (it != inFlight_.end()) {
            keep = *it;
            inFlight_.erase(it);
        }
        // Read before Detach drops the handle. An abort after the status line of a 200 answer
        // reports 200; one before any answer reports 0.
        long status = 0;
        if (request.transfer_ && request.transfer_->easy)
            curl_easy_getinfo(request.transfer_->easy, CURLINFO_RESPONSE_CODE, &status);
        Detach(request, kind, status, std::move(error));
    }

    void Poll() {
        if (!multi_ || inFlight_.empty()) return;
        int running = 0;
        curl_multi_perform(multi_, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            // Both values are copied out because msg is no longer valid once Detach removes the
            // handle.
            CURL* easy = msg->easy_handle;
            const CURLcode code = msg->data.result;
            auto it = std::find_if(inFlight_.begin(), inFlight_.end(), [&](const auto& p) {
                return p->transfer_ && p->transfer_->easy == easy;
            });
            if (it == inFlight_.end()) continue;
            // This copy keeps the request alive past the erase. Finish must come before Detach,
            // which destroys the transfer it reads.
            std::shared_ptr<WebRequest> request = *it;
            inFlight_.erase(it);
            detail::Outcome out = detail::Finish(*request->transfer_, code);
            Detach(*request, out.kind, out.status, std::move(out.error));
        }
    }
    void Wait(int milliseconds) {
        if (multi_ && !inFlight_.empty())
            curl_multi_poll(multi_, nullptr, 0, milliseconds, nullptr);
    }

    std::size_t inFlight() const { return inFlight_.size(); }

    WebSettings settings;
    std::optional<engine::NetworkReachability> override_;

  private:
    static constexpr double kProbeSeconds = 3;
    CURLM* multi_ = nullptr;
    std::vector<std::shared_ptr<WebRequest>> inFlight_;
    engine::NetworkReachability lastProbe_ = engine::NetworkReachability::NotReachable;
    double nextProbeAt_ = 0;
};

// ---- WebRequest ----

WebRequest::WebRequest(std::string method, std::string url, std::vector<std::uint8_t> body)
    : method_(std::move(method)), url_(std::move(url)), body_(std::move(body)) {}

// Defined here because detail::Transfer is only declared in the header, and unique_ptr needs the
// full type to delete it.
WebRequest::~WebRequest() = default;

// The constructor is private, so make_shared can't reach it; shared ownership is required because
// Send calls shared_from_this().
std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::shared_ptr<WebRequest>(new WebRequest("GET", std::move(url), {}));
}
std::shared_ptr<WebRequest> WebRequest::Head(std::string url) {
    return std::shared_ptr<WebRequest>(new WebRequest("HEAD", std::move(url), {}));
}
std::shared_ptr<WebRequest> WebRequest::Put(std::string url, std::vector<std::uint8_t> body) {
    return std::shared_ptr<WebRequest>(new WebRequest("PUT", std::move(url), std::move(body)));
}
std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::vector<std::uint8_t> body) {
    return std::shared_ptr<WebRequest>(new WebRequest("POST", std::move(url), std::move(body)));
}
std::shared_ptr<WebRequest> WebRequest::PostForm(std::string url, const WebForm& form) {
    auto r = Post(std::move(url), form.data());
    r->SetRequestHeader("Content-Type", form.contentType());
    return r;
}

static bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

void WebRequest::SetRequestHeader(std::string name, std::string value) {
    for (auto& [n, v] : requestHeaders_)
        if (SameName(n, name)) {
            v = std::move(value);
            return;
        }
    requestHeaders_.emplace_back(std::move(name), std::move(value));
}

std::string WebRequest::GetResponseHeader(std::string_view name) const {
    // The first of several same-named headers wins. The list is filled at completion, so nothing
    // is found before.
    for (const auto& [n, v] : responseHeaders_)
        if (SameName(n, name)) return v;
    return {};
}

void WebRequest::Send() {
    if (sent_) throw std::logic_error("a web request is sent once");
    sent_ = true;
    WebPump& pump = WebPump::Get();
    // Method, headers, body and timeout are copied at this point; later changes to the request
    // don't reach the transfer.
    detail::TransferPlan plan;
    plan.method = method_;
    plan.url = url_;
    plan.headers = requestHeaders_;
    plan.body = body_;
    plan.timeoutSeconds = timeout;
    transfer_ = std::make_unique<detail::Transfer>(std::move(plan), pump.settings);
    std::string error;
    pump.Add(shared_from_this(), error);
    // A transfer that could not start completes right here with status 0, so a waiting caller sees
    // isDone() instead of waiting forever.
    if (!error.empty()) {
        transfer_.reset();
        Complete(WebResult::ConnectionError, 0, std::move(error));
    }
}

void WebRequest::Abort() {
    // transfer_ exists only while in flight, so aborting an unsent or finished request changes
    // nothing.
    if (!transfer_) return;
    if (WebPump* pump = WebPump::Find())
        pump->Remove(*this, WebResult::ConnectionError, "Request aborted");
    else {
        transfer_.reset();
        Complete(WebResult::ConnectionError, 0, "Request aborted");
    }
}

void WebRequest::Dispose() {
    // Abort comes first because it moves any partial body into the handler that is cleared next.
    Abort();
    download_->data_.clear();
    download_->data_.shrink_to_fit();
}

void WebRequest::Complete(WebResult kind, long status, std::string error) {
    result_ = kind;
    responseCode_ = status;
    error_ = std::move(error);
}

// ---- settings and reachability ----

WebSettings& Settings() {
    return WebPump::Get().settings;
}

engine::NetworkReachability ProbeReachability() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return engine::NetworkReachability::NotReachable;
    bool up = false;
    // Entries can lack an address, and the search stops at the first match. A link-local IPv6
    // address does not count, as an interface gives itself one without any network behind it.
    for (ifaddrs* i = list; i && !up; i = i->ifa_next) {
        if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK)) continue;
        if (!(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_RUNNING)) continue;
        if (i->ifa_addr->sa_family == AF_INET) {
            up = true;
        } else if (i->ifa_addr->sa_family == AF_INET6) {
            const auto* a6 = reinterpret_cast<const sockaddr_in6*>(i->ifa_addr);
            up = !IN6_IS_ADDR_LINKLOCAL(&a6->sin6_addr);
        }
    }
    freeifaddrs(list);
    return up ? engine::NetworkReachability::ViaLocalAreaNetwork
              : engine::NetworkReachability::NotReachable;
}

engine::NetworkReachability InternetReachability() {
    WebPump::Get();
    return engine::Application::internetReachability();
}

void OverrideReachability(engine::NetworkReachability value) {
    WebPump::Get().override_ = value;
    engine::Application::set_internetReachability(value);
}

void ClearReachabilityOverride() {
    WebPump& pump = WebPump::Get();
    pump.override_.reset();
    engine::Application::set_internetReachability(ProbeReachability());
}

std::size_t InFlightCount() {
    WebPump* p = WebPump::Find();
    return p ? p->inFlight() : 0;
}

void WaitForTraffic(int milliseconds) {
    if (WebPump* p = WebPump::Find()) p->Wait(milliseconds);
}

}  // namespace web
