// The legacy URL-to-text fetch: a GET whose body is read as text, with one failure text.
#pragma once

#include <memory>
#include <string>

#include "platform/web/web_request.h"

namespace web {

class TextFetch {
  public:
    // Starts at once; timeoutSeconds 0 leaves it unbounded.
    static std::shared_ptr<TextFetch> Start(std::string url, int timeoutSeconds = 0);

    bool isDone() const { return request_->isDone(); }
    // The body on success, else empty.
    std::string text() const;
    // Empty on success; the failure (an HTTP error answer included) otherwise.
    std::string error() const { return request_->error(); }
    void Abort() { request_->Abort(); }

  private:
    explicit TextFetch(std::shared_ptr<WebRequest> request) : request_(std::move(request)) {}
    std::shared_ptr<WebRequest> request_;
};

}  // namespace web
