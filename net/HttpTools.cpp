/*
 * Passes each call, with the caller's attempts and time-out, to the factory of the matching kind
 * and returns the component it made. The caller can use that pointer to follow the request or to
 * stop it with CancleReq. PostNetHttp stands apart: it assembles a PlainHttp_Post itself and
 * returns nothing, which leaves the callback as the caller's only link.
 */
#include "net/HttpTools.h"

#include "net/PlainHttp_Post.h"
#include "platform/engine/scene_object.h"

namespace Korvane::Core {

HttpGet* HttpTools::Get(std::string url, HttpCallBack callBack, std::optional<HttpHeaders> headers,
                        int retry, int timeOut) {
    return HttpGet::Get(std::move(url), std::move(callBack), std::move(headers), retry, timeOut);
}

HttpPost_ByteData* HttpTools::Post(std::string url, std::vector<std::uint8_t> postData,
                                   HttpCallBack callBack, std::optional<HttpHeaders> headers,
                                   int retry, int timeOut) {
    // Parameters arrive by value and are moved at each step, so a body passed as a temporary
    // reaches the component without its bytes being copied.
    return HttpPost_ByteData::Post(std::move(url), std::move(postData), std::move(callBack),
                                   std::move(headers), retry, timeOut);
}

HttpPost_WWWForm* HttpTools::Post(std::string url, web::WebForm postData, HttpCallBack callBack,
                                  std::optional<HttpHeaders> headers, int retry, int timeOut) {
    return HttpPost_WWWForm::Post(std::move(url), std::move(postData), std::move(callBack),
                                  std::move(headers), retry, timeOut);
}

HttpPut_ByteData* HttpTools::Put(std::string url, std::vector<std::uint8_t> bodyData,
                                 HttpCallBack callBack, std::optional<HttpHeaders> headers,
                                 int retry, int timeOut) {
    return HttpPut_ByteData::Put(std::move(url), std::move(bodyData), std::move(callBack),
                                 std::move(headers), retry, timeOut);
}

HttpHead* HttpTools::Head(std::string url, HttpCallBack callBack,
                          std::optional<HttpHeaders> headers, int retry, int timeOut) {
    return HttpHead::Head(std::move(url), std::move(callBack), std::move(headers), retry, timeOut);
}

void HttpTools::PostNetHttp(std::string url, std::vector<std::uint8_t> postData,
                            HttpCallBack callBack, std::optional<HttpHeaders> headers,
                            std::string host, int retry, int timeOut) {
    // Does by hand what MakeHttpRequest does for the other kinds: object, component, then fields.
    // A new parameter needs its own assignment here, or the component keeps its default.
    engine::SceneObject* object = engine::SceneObject::Create(PlainHttp_Post::kObjectName);
    auto* post = object->AddComponent<PlainHttp_Post>();
    post->url = std::move(url);
    post->postData = std::move(postData);
    post->headers = std::move(headers);
    post->callBack = std::move(callBack);
    post->Host = std::move(host);
    // Passed on as given; no lower bound is applied at this point.
    post->retry = retry;
    post->timeOut = timeOut;
}

}  // namespace Korvane::Core
