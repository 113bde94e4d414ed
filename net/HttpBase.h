// Base of every request component: network check, attempts with growing waits, an overall
// time-out in game time, and exactly one callback with an HttpRet; then its object goes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "net/HttpErrorType.h"
#include "net/HttpRet.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene_object.h"
#include "platform/web/web_request.h"

namespace Korvane::Core {

using HttpHeaders = std::map<std::string, std::string>;
using HttpCallBack = std::function<void(HttpRet&)>;

class HttpBase : public engine::Component {
  public:
    std::string url;
    std::optional<HttpHeaders> headers;
    HttpCallBack callBack;
    int timeOut = 10;
    int retry = 2;  // attempts; fewer than 1 counts as 1
    int nowReTry = 0;
    bool isNetwork = true;

    void InitBase(std::string url, std::optional<HttpHeaders> headers, HttpCallBack callBack,
                  int retry = 1, int timeOut = 10);

    void Start() override;
    void OnDestroy() override;

    void SetWebRequest(web::WebRequest& request);
    // (success, stop)
    std::pair<bool, bool> GetRequestResult(const web::WebRequest& request) const;
    // (stop, status): whether a failed attempt ends the request or is tried again.
    static std::pair<bool, HttpErrorType> RequestError(web::WebResult result, long status,
                                                       const std::string& text);
    engine::Routine IWaitForRetry(int attempt, int retry);
    engine::Routine ICheckNetwork();
    engine::Routine ICheckTimeOut();
    void CancleReq();
    void HandleResult(bool isSuc, const std::shared_ptr<web::WebRequest>& request, int reTry);
    void SendHttpSuccess(const std::shared_ptr<web::WebRequest>& request, int reTry);
    void SendHttpError(std::int64_t errorCode, const std::string& errorMsg, int reTry,
                       const std::shared_ptr<web::WebRequest>& request);

    // A result went out, or the request was destroyed: nothing more is delivered.
    bool delivered() const { return delivered_; }

    // The address as log lines show it: without its query, which may carry codes or tokens.
    static std::string LoggedUrl(const std::string& url);

  protected:
    // A new web request of the kind, for one attempt.
    virtual std::shared_ptr<web::WebRequest> NewWebRequest() = 0;
    // Forms keep the content type that names their encoding.
    virtual bool KeepsFormContentType() const { return false; }
    // The attempts loop every kind shares.
    engine::Routine IRequest();

  private:
    void Deliver(HttpRet& ret);
    bool delivered_ = false;
    std::shared_ptr<web::WebRequest> current_;
};

// Makes the kind's object and component with the given fields (the factories' shared part).
template <class Kind>
Kind* MakeHttpRequest(const char* objectName, std::string url, std::optional<HttpHeaders> headers,
                      HttpCallBack callBack, int retry, int timeOut) {
    engine::SceneObject* object = engine::SceneObject::Create(objectName);
    Kind* kind = object->AddComponent<Kind>();
    kind->InitBase(std::move(url), std::move(headers), std::move(callBack), retry, timeOut);
    return kind;
}

}  // namespace Korvane::Core
