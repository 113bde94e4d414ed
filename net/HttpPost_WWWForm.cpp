/*
 * Posts an engine form, which the component owns for as long as attempts may still need it.
 */
#include "net/HttpPost_WWWForm.h"

namespace Korvane::Core {

HttpPost_WWWForm* HttpPost_WWWForm::Post(std::string url, web::WebForm postData,
                                         HttpCallBack callBack, std::optional<HttpHeaders> headers,
                                         int retry, int timeOut) {
    auto* kind = MakeHttpRequest<HttpPost_WWWForm>(kObjectName, std::move(url), std::move(headers),
                                                   std::move(callBack), retry, timeOut);
    // The shared factory part fills only the common fields, so the form follows separately, before
    // any attempt reads it.
    kind->postData = std::move(postData);
    return kind;
}

void HttpPost_WWWForm::Init(std::string url_, web::WebForm postData_, HttpCallBack callBack_,
                            std::optional<HttpHeaders> headers_, int retry_, int timeOut_) {
    InitBase(std::move(url_), std::move(headers_), std::move(callBack_), retry_, timeOut_);
    postData = std::move(postData_);
}

// Passes the member itself rather than moving it, so that a repeat sends the same form.
std::shared_ptr<web::WebRequest> HttpPost_WWWForm::NewWebRequest() {
    return web::WebRequest::PostForm(url, postData);
}

}  // namespace Korvane::Core
