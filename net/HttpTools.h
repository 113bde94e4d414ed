// The second static front of the HTTP client: returns the request component and lets the
// caller choose attempts and time-out; also the direct POST.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/HttpBase.h"
#include "net/HttpGet.h"
#include "net/HttpHead.h"
#include "net/HttpPost_ByteData.h"
#include "net/HttpPost_WWWForm.h"
#include "net/HttpPut_ByteData.h"

namespace Korvane::Core {

// Unlike HttpClient, hands back the component. HttpBase lets its object go after the callback, so
// the pointer must not be used beyond that point.
class HttpTools {
  public:
    static HttpGet* Get(std::string url, HttpCallBack callBack,
                        std::optional<HttpHeaders> headers = std::nullopt, int retry = 1,
                        int timeOut = 10);
    // Here the byte POST defaults to one attempt, while HttpClient::Post with the same body
    // defaults to two; moving a call between the two fronts changes its repeats unless retry is
    // given.
    static HttpPost_ByteData* Post(std::string url, std::vector<std::uint8_t> postData,
                                   HttpCallBack callBack,
                                   std::optional<HttpHeaders> headers = std::nullopt, int retry = 1,
                                   int timeOut = 10);
    // The type of the body alone selects between the two Post overloads.
    static HttpPost_WWWForm* Post(std::string url, web::WebForm postData, HttpCallBack callBack,
                                  std::optional<HttpHeaders> headers = std::nullopt, int retry = 1,
                                  int timeOut = 10);
    static HttpPut_ByteData* Put(std::string url, std::vector<std::uint8_t> bodyData,
                                 HttpCallBack callBack,
                                 std::optional<HttpHeaders> headers = std::nullopt, int retry = 1,
                                 int timeOut = 10);
    static HttpHead* Head(std::string url, HttpCallBack callBack,
                          std::optional<HttpHeaders> headers = std::nullopt, int retry = 1,
                          int timeOut = 10);
    // host sits between headers and retry, so a caller who wants to set the attempts must pass a
    // host as well.
    static void PostNetHttp(std::string url, std::vector<std::uint8_t> postData,
                            HttpCallBack callBack,
                            std::optional<HttpHeaders> headers = std::nullopt,
                            std::string host = {}, int retry = 1, int timeOut = 10);
};

}  // namespace Korvane::Core
