/*
 * Builds HEAD requests, whose answers carry headers but no body by the HTTP standard, on top of
 * the attempts loop in HttpBase.
 */
#include "net/HttpHead.h"

namespace Korvane::Core {

HttpHead* HttpHead::Head(std::string url, HttpCallBack callBack, std::optional<HttpHeaders> headers,
                         int retry, int timeOut) {
    auto* kind = MakeHttpRequest<HttpHead>(kObjectName, std::move(url), std::move(headers),
                                           std::move(callBack), retry, timeOut);

    return kind;
}

void HttpHead::Init(std::string url_, HttpCallBack callBack_, std::optional<HttpHeaders> headers_,
                    int retry_, int timeOut_) {
    InitBase(std::move(url_), std::move(headers_), std::move(callBack_), retry_, timeOut_);
}

// Each attempt gets a new request, so url has to stay intact between calls.
std::shared_ptr<web::WebRequest> HttpHead::NewWebRequest() {
    return web::WebRequest::Head(url);
}

}  // namespace Korvane::Core
