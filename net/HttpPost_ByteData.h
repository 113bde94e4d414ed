// A POST of raw bytes, the answer buffered.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/HttpBase.h"

namespace Korvane::Core {

// Extends the shared request with a body; callers use Post for a new object or Init for an
// existing component.
class HttpPost_ByteData : public HttpBase {
  public:
    static constexpr const char* kObjectName = "HttpPost_ByteData";
    // Must stay unchanged until the request has ended, since each attempt reads it again.
    std::vector<std::uint8_t> postData;
    static HttpPost_ByteData* Post(std::string url, std::vector<std::uint8_t> postData,
                                   HttpCallBack callBack,
                                   std::optional<HttpHeaders> headers = std::nullopt, int retry = 1,
                                   int timeOut = 10);
    // Takes the body ahead of the callback, unlike the GET and HEAD kinds.
    void Init(std::string url, std::vector<std::uint8_t> postData, HttpCallBack callBack,
              std::optional<HttpHeaders> headers = std::nullopt, int retry = 1, int timeOut = 10);

  protected:
    std::shared_ptr<web::WebRequest> NewWebRequest() override;
};

}  // namespace Korvane::Core
