// A GET request: one web request per attempt, the answer buffered.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/HttpBase.h"

namespace Korvane::Core {

// Adds only what is particular to GET; attempts, waits, time-out and delivery are inherited from
// HttpBase.
class HttpGet : public HttpBase {
  public:
    static constexpr const char* kObjectName = "HttpGet";

    // Makes object, component and fields in one call, while Init sets the same fields on a
    // component that already exists.
    static HttpGet* Get(std::string url, HttpCallBack callBack,
                        std::optional<HttpHeaders> headers = std::nullopt, int retry = 1,
                        int timeOut = 10);
    void Init(std::string url, HttpCallBack callBack,
              std::optional<HttpHeaders> headers = std::nullopt, int retry = 1, int timeOut = 10);

  protected:
    std::shared_ptr<web::WebRequest> NewWebRequest() override;
};

}  // namespace Korvane::Core
