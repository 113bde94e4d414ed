// A POST of the engine's form; the form's content type always names its encoding.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/HttpBase.h"
#include "platform/web/web_form.h"

namespace Korvane::Core {

// Differs from the raw-byte POST in its body type and in how the content type is treated.
class HttpPost_WWWForm : public HttpBase {
  public:
    static constexpr const char* kObjectName = "HttpPost_WWWForm";
    // Read again by each attempt, so it has to outlive the first one.
    web::WebForm postData;
    static HttpPost_WWWForm* Post(std::string url, web::WebForm postData, HttpCallBack callBack,
                                  std::optional<HttpHeaders> headers = std::nullopt, int retry = 1,
                                  int timeOut = 10);
    void Init(std::string url, web::WebForm postData, HttpCallBack callBack,
              std::optional<HttpHeaders> headers = std::nullopt, int retry = 1, int timeOut = 10);

  protected:
    std::shared_ptr<web::WebRequest> NewWebRequest() override;
    // The base answers false; without this override a form would be treated like the raw-byte
    // kinds.
    bool KeepsFormContentType() const override { return true; }
};

}  // namespace Korvane::Core
