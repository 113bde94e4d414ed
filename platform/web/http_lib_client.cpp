/*
 * Runs blocking HTTP exchanges: Send copies the request into a Transfer, performs it on the
 * calling thread and sorts the outcome into the response's failure classes. HttpLibCall puts one
 * Send on its own thread and shares a State with it, whose done flag announces the response. A
 * cancelled client stays cancelled, and its later Sends return before any network work.
 */
#include "platform/web/http_lib_client.h"

#include "platform/web/curl_transfer.h"
#include "platform/web/web_settings.h"

namespace web {

HttpLibClient::HttpLibClient(WebSettings settings)
    : settings_(std::move(settings)), cancel_(std::make_shared<detail::CancelToken>()) {}

void HttpLibClient::Cancel() {
    cancel_->Cancel();
}

HttpLibResponse HttpLibClient::Send(const HttpLibRequest& request) {
    using F = HttpLibResponse::Failure;
    detail::TransferPlan plan;
    plan.method = request.method;
    plan.url = request.url;
    plan.headers = request.headers;
    plan.body = request.body;
    plan.timeoutSeconds = request.timeoutSeconds;
    plan.maxBodyBytes = request.maxBodyBytes;
    plan.decodeContent = request.decodeContent;
    detail::Transfer t(std::move(plan), settings_);
    t.cancel = cancel_.get();
    HttpLibResponse out;
    if (cancel_->cancelled()) {
        out.message = "The operation was canceled.";
        return out;
    }
    std::string error;
    if (!t.Prepare(error)) {
        out.message = error;
        return out;
    }
    const CURLcode code = curl_easy_perform(t.easy);
    detail::Outcome o = detail::Finish(t, code);
    out.status = static_cast<int>(o.status);
    out.headers = std::move(t.responseHeaders);
    // CURLE_OK only says that an answer came in full, so the body is kept for a 404 as well. An
    // unfollowed 302 also counts as a failed Request here, though Finish calls it Success.
    if (code == CURLE_OK) {
        out.body.assign(t.body.begin(), t.body.end());
        if (o.status >= 200 && o.status <= 299) {
            out.failure = F::None;
        } else {
            out.failure = F::Request;
            const std::string reason = t.reason.empty() ? ReasonPhrase(o.status) : t.reason;
            out.message =
                "Response status code does not indicate success: " + std::to_string(o.status) +
                (reason.empty() ? "" : " (" + reason + ")") + ".";
        }
        return out;
    }
    if (cancel_->cancelled()) {
        out.message = "The operation was canceled.";
        return out;
    }
    out.message = o.error;
    const bool timedOut = code == CURLE_OPERATION_TIMEDOUT;
    // DescribeTransferError files a timeout under ConnectionError, so it is singled out here to
    // become Other.
    out.failure = o.kind == WebResult::ConnectionError && !timedOut ? F::Request : F::Other;
    return out;
}

std::shared_ptr<HttpLibCall> HttpLibCall::Start(HttpLibRequest request) {
    std::shared_ptr<HttpLibCall> call(new HttpLibCall());
    call->state_ = std::make_shared<State>(Settings());
    // The worker holds the state, not the call, so the call is never destroyed on the worker,
    // which would then have to join itself. The response is written before done, so a reader that
    // sees done set sees it whole.
    call->worker_ = std::thread([state = call->state_, request = std::move(request)] {
        state->response = state->client.Send(request);
        state->done = true;
    });
    return call;
}

HttpLibCall::~HttpLibCall() {
    // Cancel first, or the join would wait for the whole exchange.
    state_->client.Cancel();
    if (worker_.joinable()) worker_.join();
}

}  // namespace web
