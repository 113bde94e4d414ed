// How a failed libcurl transfer reads to the code above: its result kind and failure text.
// The texts are the ones the request layer's retry rules look for.
#pragma once

#include <string>

namespace web {

enum class WebResult { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

struct TransferError {
    WebResult kind;
    std::string text;
};

// curlCode is a CURLcode other than CURLE_OK. afterRedirect: the transfer had already been
// redirected, so a refused protocol means a redirect away from HTTPS.
TransferError DescribeTransferError(int curlCode, bool afterRedirect = false);

// "HTTP/1.1 404 Not Found": the failure text of an HTTP error answer.
std::string ProtocolErrorText(long status, const std::string& reason);
// The usual reason phrase of a status, for answers that carry none (HTTP/2).
const char* ReasonPhrase(long status);

}  // namespace web
