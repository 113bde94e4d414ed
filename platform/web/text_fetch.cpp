/*
 * Wraps one web GET that is sent before the caller gets the object; the text stays empty until the
 * result is Success.
 */
#include "platform/web/text_fetch.h"

namespace web {

std::shared_ptr<TextFetch> TextFetch::Start(std::string url, int timeoutSeconds) {
    auto request = WebRequest::Get(std::move(url));
    request->timeout = timeoutSeconds;
    request->Send();
    return std::shared_ptr<TextFetch>(new TextFetch(std::move(request)));
}

std::string TextFetch::text() const {
    if (request_->result() != WebResult::Success) return {};
    return request_->downloadHandler()->text();
}

}  // namespace web
