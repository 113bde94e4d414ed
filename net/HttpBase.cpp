/*
 * Sends one HTTP request with retries and hands at most one result to the callback. Start launches
 * two routines: IRequest checks the network, makes the attempts and ends in HandleResult, while
 * ICheckTimeOut waits for the overall deadline. Both report through Deliver, where delivered_ lets
 * the first result through and drops later ones. InitBase must run before Start, as the routines
 * read its values. CancleReq destroys the scene object at the end, so an instance serves a single
 * request.
 */
#include "net/HttpBase.h"

#include <cctype>
#include <exception>

#include "platform/engine/log.h"
#include "platform/web/web_settings.h"

namespace Korvane::Core {
namespace {

bool IsContentType(const std::string& name) {
    static const std::string kName = "content-type";
    if (name.size() != kName.size()) return false;
    // kName is lower case already, so only the given name is folded. The cast matters because
    // std::tolower is undefined for negative char values.
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != kName[i]) return false;
    return true;
}

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// A failure after a 2xx status line (a body past the cap) must not read as a success.
std::int64_t FailureCode(long status) {
    // A 200 whose body failed gives 0, while a 404 stays 404.
    return status >= 200 && status <= 299 ? 0 : status;
}

}  // namespace

void HttpBase::InitBase(std::string url_, std::optional<HttpHeaders> headers_,
                        HttpCallBack callBack_, int retry_, int timeOut_) {
    url = std::move(url_);
    headers = std::move(headers_);
    callBack = std::move(callBack_);
    retry = retry_;
    timeOut = timeOut_;
}

// The deadline counts from here and covers the network check, every attempt and the waits between
// them, not one attempt.
void HttpBase::Start() {
    engine::StartRoutine(this, IRequest(), "request");
    engine::StartRoutine(this, ICheckTimeOut(), "timeout");
}

void HttpBase::OnDestroy() {
    // Destroyed before a result (a scene load, a caller): nothing is delivered any more.
    delivered_ = true;
    if (current_) current_->Dispose();
    current_.reset();
}

void HttpBase::SetWebRequest(web::WebRequest& request) {
    request.timeout = timeOut;
    // The defaults apply when no header set was given at all; an empty set counts as given and
    // adds nothing.
    if (!headers)
        headers = HttpHeaders{{"Content-Type", "application/json;charset=utf-8"},
                              {"Accept", "application/json"}};
    for (const auto& [name, value] : *headers) {
        if (KeepsFormContentType() && IsContentType(name)) continue;
        request.SetRequestHeader(name, value);
    }
}

// The pair is (succeeded, stop retrying); the second part matters only after a failure.
std::pair<bool, bool> HttpBase::GetRequestResult(const web::WebRequest& request) const {
    if (request.result() == web::WebResult::Success) return {true, false};
    return {false, RequestError(request.result(), request.responseCode(), request.error()).first};
}

// The first part is true when another attempt is pointless; the second is the status cast to the
// error type.
std::pair<bool, HttpErrorType> HttpBase::RequestError(web::WebResult result, long status,
                                                      const std::string& text) {
    const auto code = static_cast<HttpErrorType>(status);
    switch (result) {
        case web::WebResult::ProtocolError:
            switch (status) {
                // These statuses can pass with time and are tried again; any other protocol error,
                // such as 404, ends the loop.
                case 408:
                case 429:
                case 500:
                case 502:
                case 503:
                case 504:
                    return {false, code};
                default:
                    return {true, code};
            }
        case web::WebResult::ConnectionError:
            if (Contains(text, "Cannot connect to destination host") ||
                Contains(text, "Unable to complete SSL connection") ||
                Contains(text, "SSL CA certificate") || Contains(text, "Cannot resolve proxy"))
                return {false, code};
            // The one connection error not repeated: the attempt has already used timeOut seconds,
            // the same span the overall deadline allows.
            if (Contains(text, "Request timeout")) return {true, code};
            return {false, code};
        default:
            return {true, code};
    }
}

// The wait grows with the attempt: with retry_ 3 it is 2 seconds after the first failure and 4
// after the second. After the third nothing follows, so it just yields a frame.
engine::Routine HttpBase::IWaitForRetry(int attempt, int retry_) {
    if (attempt + 1 <= retry_)
        co_await engine::WaitForSeconds(2.0f * static_cast<float>(attempt));
    else
        co_await engine::NextFrame();
}

engine::Routine HttpBase::ICheckNetwork() {
    if (web::InternetReachability() != engine::NetworkReachability::NotReachable) co_return;
    co_await engine::WaitForSeconds(1.0f);
    // SendHttpError logs before Deliver checks delivered_, so without this test a warning would
    // appear for a request that has already been answered.
    if (!delivered_) SendHttpError(static_cast<std::int64_t>(HttpErrorType::No_Network), "", 0, {});
    isNetwork = false;
}

engine::Routine HttpBase::IRequest() {
    // At least one attempt must run, because HandleResult uses the request without a null check.
    if (retry < 1) retry = 1;
    co_await ICheckNetwork();
    if (!isNetwork) {
        CancleReq();
        co_return;
    }
    nowReTry = 0;
    std::shared_ptr<web::WebRequest> last;
    bool success = false;
    for (int attempt = 1; attempt <= retry; ++attempt) {
        if (last) last->Dispose();
        last = NewWebRequest();
        SetWebRequest(*last);
        // Lets the deadline and OnDestroy dispose of the attempt in flight.
        current_ = last;
        last->Send();
        co_await last;
        const auto [ok, stop] = GetRequestResult(*last);
        if (ok) {
            success = true;
            break;
        }
        if (stop) break;
        // Counts failures that allowed a retry: success on the third attempt reports 2, three such
        // failures report 3, and a failure that stops the loop at once reports 0.
        ++nowReTry;
        co_await IWaitForRetry(attempt, retry);
    }
    HandleResult(success, last, nowReTry);
}

engine::Routine HttpBase::ICheckTimeOut() {
    co_await engine::WaitForSeconds(static_cast<float>(timeOut));
    if (delivered_) co_return;
    // Reported before the request is disposed of, so delivered_ is set and whatever the aborted
    // attempt still yields is dropped.
    SendHttpError(static_cast<std::int64_t>(HttpErrorType::RequestTimeout), "", nowReTry, {});
    if (current_) current_->Dispose();
    CancleReq();
}

// Destroys the whole scene object, so nothing that must outlive the request may sit on it.
void HttpBase::CancleReq() {
    engine::Destroy(gameObject());
}

void HttpBase::HandleResult(bool isSuc, const std::shared_ptr<web::WebRequest>& request,
                            int reTry) {
    if (!delivered_) {
        if (isSuc)
            SendHttpSuccess(request, reTry);
        else
            SendHttpError(FailureCode(request->responseCode()), request->error(), reTry, request);
    }
    // Runs after the callback has returned, so a callback must take what it needs from the request
    // before then.
    request->Dispose();
    CancleReq();
}

void HttpBase::SendHttpSuccess(const std::shared_ptr<web::WebRequest>& request, int reTry) {
    HttpRet ret(url, request->responseCode(), request->downloadHandler(), request);
    ret.reTryCount = reTry;
    Deliver(ret);
}

void HttpBase::SendHttpError(std::int64_t errorCode, const std::string& errorMsg, int reTry,
                             const std::shared_ptr<web::WebRequest>& request) {
    engine::LogWarning("===[VexaWebRequest Request]==[" + LoggedUrl(url) +
                       "] errorCode:" + std::to_string(errorCode) + " error:" + errorMsg);
    HttpRet ret(url, errorCode, errorMsg);
    ret.reTryCount = reTry;
    ret.vexaWebRequest = request;
    Deliver(ret);
}

void HttpBase::Deliver(HttpRet& ret) {
    if (delivered_) return;
    // Set before the call, so a second result arriving while the callback runs is dropped.
    delivered_ = true;
    if (!callBack) return;
    // An exception from the callback is logged and stops here, so the caller still gets to dispose
    // of the request and destroy the object.
    try {
        callBack(ret);
    } catch (const std::exception& e) {
        engine::LogError("===[VexaWebRequest Request]==[" + LoggedUrl(url) +
                         "] callBack error:" + e.what());
    } catch (...) {
        engine::LogError("===[VexaWebRequest Request]==[" + LoggedUrl(url) +
                         "] callBack error:unknown exception");
    }
}

// Keeps query values out of the log: "/time?id=5" becomes "/time". Without either mark the search
// gives npos and the address stays whole.
std::string HttpBase::LoggedUrl(const std::string& address) {
    return address.substr(0, address.find_first_of("?#"));
}

}  // namespace Korvane::Core
