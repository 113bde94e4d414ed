/*
 * Creates a GET component on a scene object of its own, or fills one already added through Init,
 * and supplies the web request for each attempt.
 */
#include "net/HttpGet.h"

namespace Korvane::Core {

HttpGet* HttpGet::Get(std::string url, HttpCallBack callBack, std::optional<HttpHeaders> headers,
                      int retry, int timeOut) {
    auto* kind = MakeHttpRequest<HttpGet>(kObjectName, std::move(url), std::move(headers),
                                          std::move(callBack), retry, timeOut);

    return kind;
}

void HttpGet::Init(std::string url_, HttpCallBack callBack_, std::optional<HttpHeaders> headers_,
                   int retry_, int timeOut_) {
    InitBase(std::move(url_), std::move(headers_), std::move(callBack_), retry_, timeOut_);
}

// Reads url without moving from it, because a later attempt needs it again.
std::shared_ptr<web::WebRequest> HttpGet::NewWebRequest() {
    return web::WebRequest::Get(url);
}

}  // namespace Korvane::Core
