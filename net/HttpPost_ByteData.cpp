/*
 * Sends a byte vector by POST, keeping the bytes in the component so that each attempt can build
 * its request from them.
 */
#include "net/HttpPost_ByteData.h"

namespace Korvane::Core {

HttpPost_ByteData* HttpPost_ByteData::Post(std::string url, std::vector<std::uint8_t> postData,
                                           HttpCallBack callBack,
                                           std::optional<HttpHeaders> headers, int retry,
                                           int timeOut) {
    auto* kind = MakeHttpRequest<HttpPost_ByteData>(kObjectName, std::move(url), std::move(headers),
                                                    std::move(callBack), retry, timeOut);
    // InitBase knows nothing of the body, so it is set here, and it must be in place before the
    // first NewWebRequest.
    kind->postData = std::move(postData);
    return kind;
}

void HttpPost_ByteData::Init(std::string url_, std::vector<std::uint8_t> postData_,
                             HttpCallBack callBack_, std::optional<HttpHeaders> headers_,
                             int retry_, int timeOut_) {
    InitBase(std::move(url_), std::move(headers_), std::move(callBack_), retry_, timeOut_);
    postData = std::move(postData_);
}

// The bytes are not moved out: a second attempt would otherwise post an empty body.
std::shared_ptr<web::WebRequest> HttpPost_ByteData::NewWebRequest() {
    return web::WebRequest::Post(url, postData);
}

}  // namespace Korvane::Core
