// The direct POST: one attempt through the platform's plain HTTP client (on a worker), no
// network check, raw body, only a Host header; one result, then its object goes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "net/HttpBase.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene_object.h"
#include "platform/web/http_lib_client.h"

namespace Korvane::Core {

class PlainHttp_Post : public engine::Component {
  public:
    static constexpr const char* kObjectName = "PlainHttp_Post";

    std::string url;
    std::optional<HttpHeaders> headers;  // accepted, not sent
    HttpCallBack callBack;
    int timeOut = 10;
    std::vector<std::uint8_t> postData;
    int retry = 2;  // accepted, not used: one attempt
    std::string Host;

    void Init(std::string url, std::vector<std::uint8_t> postData,
              std::optional<HttpHeaders> headers, HttpCallBack callBack, std::string host = {},
              int retry = 1, int timeOut = 10);
    std::stop_token Token() { return _token.get_token(); }

    void Start() override;
    void OnDestroy() override;

    engine::Routine IPost();
    engine::Routine ICheckTimeOut();
    std::shared_ptr<web::HttpLibCall> GetHttpDataAsync(const std::string& url);
    void CancleReq();

    bool delivered() const { return delivered_; }

  private:
    void Deliver(HttpRet ret);
    std::stop_source _token;
    std::shared_ptr<web::HttpLibCall> _httpClient;
    bool delivered_ = false;
};

}  // namespace Korvane::Core
