// The one result record of every HTTP request: code, failure text, body, address, retries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/web/web_request.h"

namespace Korvane::Core {

class HttpRet {
  public:
    // A success: the body stays in the request's buffer until the request is released.
    HttpRet(std::string url, std::int64_t status, std::shared_ptr<web::DownloadHandler> body,
            std::shared_ptr<web::WebRequest> request);
    // A failure: no body.
    HttpRet(std::string url, std::int64_t code, std::string errorMsg);
    // An answer already read as text: code 200.
    HttpRet(std::string url, std::string bodyText);

    std::int64_t code = 0;
    mutable std::string m_Msg;
    mutable std::string _text;
    std::string url;
    int reTryCount = 0;
    std::shared_ptr<web::DownloadHandler> downloadHandler;
    std::shared_ptr<web::WebRequest> vexaWebRequest;

    std::int64_t Code() const { return code; }
    bool isOk() const { return code >= 200 && code <= 299; }
    // The failure text, or the code's standard message (kept once made).
    const std::string& msg() const;
    // The body as text, read from the buffer once.
    const std::string& text() const;
    std::string ErrorMsg() const;
};

}  // namespace Korvane::Core
