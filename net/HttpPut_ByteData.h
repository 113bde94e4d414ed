// A PUT of raw bytes, the answer buffered.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/HttpBase.h"

namespace Korvane::Core {

// Pairs the shared attempts loop with a PUT body; Put makes the object, Init reuses a component
// already added.
class HttpPut_ByteData : public HttpBase {
  public:
    static constexpr const char* kObjectName = "HttpPut_ByteData";
    // Owned by the component and read once per attempt, so it must not be emptied while the
    // request runs.
    std::vector<std::uint8_t> bodyData;
    static HttpPut_ByteData* Put(std::string url, std::vector<std::uint8_t> bodyData,
                                 HttpCallBack callBack,
                                 std::optional<HttpHeaders> headers = std::nullopt, int retry = 1,
                                 int timeOut = 10);
    void Init(std::string url, std::vector<std::uint8_t> bodyData, HttpCallBack callBack,
              std::optional<HttpHeaders> headers = std::nullopt, int retry = 1, int timeOut = 10);

  protected:
    std::shared_ptr<web::WebRequest> NewWebRequest() override;
};

}  // namespace Korvane::Core
