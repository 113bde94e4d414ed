/*
 * Builds the result from a live answer, a failure or ready text, and fills the message and body
 * text on first use.
 */
#include "net/HttpRet.h"

namespace Korvane::Core {

HttpRet::HttpRet(std::string url_, std::int64_t status, std::shared_ptr<web::DownloadHandler> body,
                 std::shared_ptr<web::WebRequest> request)
    : code(status),
      url(std::move(url_)),
      downloadHandler(std::move(body)),
      vexaWebRequest(std::move(request)) {}

HttpRet::HttpRet(std::string url_, std::int64_t code_, std::string errorMsg)
    : code(code_), m_Msg(std::move(errorMsg)), url(std::move(url_)) {}

HttpRet::HttpRet(std::string url_, std::string bodyText)
    : code(200), _text(std::move(bodyText)), url(std::move(url_)) {}

std::string HttpRet::ErrorMsg() const {
    switch (code) {
        case 200:
            return "Request Success";
        case 408:
            return "Request timeout";
        case -1000:
            return "No Network";
        default:
            return "Unknown Error";
    }
}

const std::string& HttpRet::msg() const {
    // Once made, the message stays: changing code afterwards does not change it.
    if (m_Msg.empty()) m_Msg = ErrorMsg();
    return m_Msg;
}

const std::string& HttpRet::text() const {
    // Empty counts as not yet read, so an empty body is fetched again on each call. Without a
    // handler, as after a failure, the text stays empty.
    if (_text.empty() && downloadHandler) _text = downloadHandler->text();
    return _text;
}

}  // namespace Korvane::Core
