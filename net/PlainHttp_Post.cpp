/*
 * Races one POST against a timer and hands the caller the outcome of whichever ends first. Init
 * has to fill the fields before Start launches both routines: IPost waits for the call and turns
 * its outcome into an HttpRet, while ICheckTimeOut waits timeOut seconds and then cancels the
 * call. Both report through Deliver, where delivered_ lets a single result through, and then
 * destroy the object, whose OnDestroy cancels and releases whatever call is left.
 */
#include "net/PlainHttp_Post.h"

#include <exception>

#include "net/HttpErrorType.h"
#include "platform/engine/log.h"

namespace Korvane::Core {

void PlainHttp_Post::Init(std::string url_, std::vector<std::uint8_t> postData_,
                          std::optional<HttpHeaders> headers_, HttpCallBack callBack_,
                          std::string host, int retry_, int timeOut_) {
    url = std::move(url_);
    postData = std::move(postData_);
    headers = std::move(headers_);
    callBack = std::move(callBack_);
    Host = std::move(host);
    retry = retry_;
    timeOut = timeOut_;
}

void PlainHttp_Post::Start() {
    engine::StartRoutine(this, IPost(), "post");
    engine::StartRoutine(this, ICheckTimeOut(), "timeout");
}

void PlainHttp_Post::OnDestroy() {
    // Set first, so that a result arriving during teardown is dropped: an object destroyed before
    // either routine has reported never calls back.
    delivered_ = true;
    if (_httpClient) _httpClient->Cancel();
    // Joins the worker, which the cancel has already freed from its socket.
    _httpClient.reset();
}

std::shared_ptr<web::HttpLibCall> PlainHttp_Post::GetHttpDataAsync(const std::string& address) {
    web::HttpLibRequest request;
    request.method = "POST";
    request.url = address;
    request.body = postData;
    engine::LogInfo("开启请求");
    if (!Host.empty()) request.headers.emplace_back("Host", Host);
    engine::LogInfo("发送请求");
    _httpClient = web::HttpLibCall::Start(std::move(request));
    return _httpClient;
}

engine::Routine PlainHttp_Post::IPost() {
    std::shared_ptr<web::HttpLibCall> call = GetHttpDataAsync(url);
    co_await call;
    // The timer or OnDestroy may have settled the request during the wait; the answer is then
    // ignored.
    if (delivered_) co_return;
    engine::LogInfo("等待结果");
    const web::HttpLibResponse& r = call->response();
    using F = web::HttpLibResponse::Failure;
    if (r.failure == F::None) {
        Deliver(HttpRet(url, r.body));
    } else if (r.failure == F::Request) {
        engine::LogInfo("HTTP 请求失败: " + r.message);
        Deliver(HttpRet(url, static_cast<std::int64_t>(HttpErrorType::UnknownError), r.message));
    } else {
        engine::LogInfo("请求失败: " + r.message);
        Deliver(
            HttpRet(url, static_cast<std::int64_t>(HttpErrorType::UnknownException), r.message));
    }
    _httpClient.reset();
    CancleReq();
}

engine::Routine PlainHttp_Post::ICheckTimeOut() {
    co_await engine::WaitForSeconds(static_cast<float>(timeOut));
    if (delivered_) co_return;
    if (_httpClient) _httpClient->Cancel();
    // Has to come before CancleReq: once OnDestroy has set delivered_, Deliver returns without
    // calling back.
    Deliver(HttpRet(url, static_cast<std::int64_t>(HttpErrorType::RequestTimeout), ""));
    CancleReq();
}

void PlainHttp_Post::CancleReq() {
    engine::Destroy(gameObject());
}

void PlainHttp_Post::Deliver(HttpRet ret) {
    if (delivered_) return;
    // Raised before the callback runs, so a callback that leads back here, or throws, cannot cause
    // a second result.
    delivered_ = true;
    if (!callBack) return;
    try {
        callBack(ret);
    } catch (const std::exception& e) {
        engine::LogError("===[PlainHttp_Post]==[" + HttpBase::LoggedUrl(url) +
                         "] callBack error:" + e.what());
    } catch (...) {
        engine::LogError("===[PlainHttp_Post]==[" + HttpBase::LoggedUrl(url) +
                         "] callBack error:unknown exception");
    }
}

}  // namespace Korvane::Core
