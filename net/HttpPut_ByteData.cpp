/*
 * Sends a byte vector by PUT, with the body held in the component and a new web request built from
 * it per attempt.
 */
#include "net/HttpPut_ByteData.h"

namespace Korvane::Core {

HttpPut_ByteData* HttpPut_ByteData::Put(std::string url, std::vector<std::uint8_t> bodyData,
                                        HttpCallBack callBack, std::optional<HttpHeaders> headers,
                                        int retry, int timeOut) {
    auto* kind = MakeHttpRequest<HttpPut_ByteData>(kObjectName, std::move(url), std::move(headers),
                                                   std::move(callBack), retry, timeOut);
    // Set after the common fields because MakeHttpRequest has no parameter for a body; the first
    // NewWebRequest needs it.
    kind->bodyData = std::move(bodyData);
    return kind;
}

void HttpPut_ByteData::Init(std::string url_, std::vector<std::uint8_t> bodyData_,
                            HttpCallBack callBack_, std::optional<HttpHeaders> headers_, int retry_,
                            int timeOut_) {
    InitBase(std::move(url_), std::move(headers_), std::move(callBack_), retry_, timeOut_);
    bodyData = std::move(bodyData_);
}

// Leaves bodyData filled, as a repeat after a failed attempt has to send the same bytes.
std::shared_ptr<web::WebRequest> HttpPut_ByteData::NewWebRequest() {
    return web::WebRequest::Put(url, bodyData);
}

}  // namespace Korvane::Core
