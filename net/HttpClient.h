// The static entry points every web call of the service layer goes through. Nothing is
// returned: the one result arrives through the callback on the main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/HttpBase.h"
#include "platform/web/web_form.h"

namespace Korvane::Core {

class HttpClient {
  public:
    static void Get(std::string url, HttpCallBack callBack,
                    std::optional<HttpHeaders> headers = std::nullopt);
    static void Get(std::string url, int timeout, HttpCallBack callBack,
                    std::optional<HttpHeaders> headers = std::nullopt);
    static void Post(std::string url, std::vector<std::uint8_t> postData, HttpCallBack callBack,
                     std::optional<HttpHeaders> headers = std::nullopt, int retry = 2,
                     int timeOut = 10);
    static void Post(std::string url, web::WebForm form, HttpCallBack callBack,
                     std::optional<HttpHeaders> headers = std::nullopt);
    static void Put(std::string url, std::vector<std::uint8_t> bodyData, HttpCallBack callBack,
                    std::optional<HttpHeaders> headers = std::nullopt);
    static void Head(std::string url, HttpCallBack callBack,
                     std::optional<HttpHeaders> headers = std::nullopt);
};

}  // namespace Korvane::Core
