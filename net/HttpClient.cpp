/*
 * Turns each call into a request component through the static factory of the matching kind. The
 * pointer that factory returns is dropped, so a caller here cannot cancel or inspect the request
 * afterwards. Except for the byte POST, calls get a single attempt, and the time-out is 10 unless
 * the caller passes one.
 */
#include "net/HttpClient.h"

#include "net/HttpGet.h"
#include "net/HttpHead.h"
#include "net/HttpPost_ByteData.h"
#include "net/HttpPost_WWWForm.h"
#include "net/HttpPut_ByteData.h"

namespace Korvane::Core {

void HttpClient::Get(std::string url, HttpCallBack callBack, std::optional<HttpHeaders> headers) {
    HttpGet::Get(std::move(url), std::move(callBack), std::move(headers), 1, 10);
}

// The time-out stands before the callback, so an int as second argument selects this overload.
void HttpClient::Get(std::string url, int timeout, HttpCallBack callBack,
                     std::optional<HttpHeaders> headers) {
    HttpGet::Get(std::move(url), std::move(callBack), std::move(headers), 1, timeout);
}

// retry counts attempts, not repeats: the default of 2 allows one more try after a first failure.
void HttpClient::Post(std::string url, std::vector<std::uint8_t> postData, HttpCallBack callBack,
                      std::optional<HttpHeaders> headers, int retry, int timeOut) {
    HttpPost_ByteData::Post(std::move(url), std::move(postData), std::move(callBack),
                            std::move(headers), retry, timeOut);
}

void HttpClient::Post(std::string url, web::WebForm form, HttpCallBack callBack,
                      std::optional<HttpHeaders> headers) {
    HttpPost_WWWForm::Post(std::move(url), std::move(form), std::move(callBack), std::move(headers),
                           1, 10);
}

void HttpClient::Put(std::string url, std::vector<std::uint8_t> bodyData, HttpCallBack callBack,
                     std::optional<HttpHeaders> headers) {
    HttpPut_ByteData::Put(std::move(url), std::move(bodyData), std::move(callBack),
                          std::move(headers), 1, 10);
}

void HttpClient::Head(std::string url, HttpCallBack callBack, std::optional<HttpHeaders> headers) {
    HttpHead::Head(std::move(url), std::move(callBack), std::move(headers), 1, 10);
}

}  // namespace Korvane::Core
