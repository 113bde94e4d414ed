/*
 * Puts the two ways a request can go wrong into words: DescribeTransferError maps a libcurl code
 * to a result kind and a text when the transfer itself failed, and ProtocolErrorText describes an
 * answer with an error status. Finish chooses between them. DataProcessingError is kept for
 * redirects and bodies that were refused or could not be decoded; the other codes become
 * ConnectionError.
 */
#include "platform/web/transfer_error.h"

#include <curl/curl.h>

namespace web {

TransferError DescribeTransferError(int curlCode, bool afterRedirect) {
    using K = WebResult;
    // CURLE_OK has no case and would read as an unknown error, so callers must test for success
    // first.
    switch (static_cast<CURLcode>(curlCode)) {
        case CURLE_COULDNT_CONNECT:
            return {K::ConnectionError, "Cannot connect to destination host"};
        case CURLE_COULDNT_RESOLVE_HOST:
            return {K::ConnectionError, "Cannot resolve destination host"};
        case CURLE_COULDNT_RESOLVE_PROXY:
            return {K::ConnectionError, "Cannot resolve proxy"};
        case CURLE_OPERATION_TIMEDOUT:
            return {K::ConnectionError, "Request timeout"};
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CLIENTCERT:
        case CURLE_USE_SSL_FAILED:
            return {K::ConnectionError, "Unable to complete SSL connection"};
        // These concern the certificate check, such as an unknown issuer, a wrong host name or an
        // unreadable CA file; the group above is about the TLS connection itself.
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
            return {K::ConnectionError, "SSL CA certificate error"};
        case CURLE_SEND_ERROR:
            return {K::ConnectionError, "Failed to transmit data"};
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE:
            return {K::ConnectionError, "Failed to receive data"};
        case CURLE_GOT_NOTHING:
            return {K::ConnectionError, "Received no data in response"};
        case CURLE_URL_MALFORMAT:
            return {K::ConnectionError, "Malformed URL"};
        case CURLE_UNSUPPORTED_PROTOCOL:
            // The same code comes for a bad scheme in the first URL and for a redirect to a scheme
            // that is not allowed; only the flag tells them apart. An https request redirected to
            // http gives the first text, an ftp URL the second.
            if (afterRedirect)
                return {K::DataProcessingError,
                        "Redirect refused: only HTTPS to HTTPS is followed"};
            return {K::ConnectionError, "Unsupported Protocol"};
        case CURLE_TOO_MANY_REDIRECTS:
            return {K::DataProcessingError, "Redirect limit exceeded"};
        case CURLE_WRITE_ERROR:
            // Finish replaces this text with one that names the limit in bytes when the cap was
            // the cause.
            return {K::DataProcessingError, "Response body exceeds the size limit"};
        case CURLE_BAD_CONTENT_ENCODING:
            return {K::DataProcessingError, "Failed to decode response content"};
        // This code follows from a non-zero return by the progress callback, one of the ways a
        // cancel shows.
        case CURLE_ABORTED_BY_CALLBACK:
            return {K::ConnectionError, "Request aborted"};
        default:
            return {K::ConnectionError, std::string("Unknown Error: ") +
                                            curl_easy_strerror(static_cast<CURLcode>(curlCode))};
    }
}

// Never returns null, so callers can build a std::string from the result; an unlisted status gives
// an empty text.
const char* ReasonPhrase(long status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 304:
            return "Not Modified";
        case 307:
            return "Temporary Redirect";
        case 308:
            return "Permanent Redirect";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 409:
            return "Conflict";
        case 413:
            return "Payload Too Large";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        default:
            return "";
    }
}

std::string ProtocolErrorText(long status, const std::string& reason) {
    std::string text = "HTTP/1.1 " + std::to_string(status);
    // A reason sent by the server wins over the table; HTTP/2 answers carry none. Status 404
    // without one gives "HTTP/1.1 404 Not Found", an unlisted 418 just "HTTP/1.1 418". The version
    // is fixed text, not the one spoken.
    const std::string phrase = reason.empty() ? ReasonPhrase(status) : reason;
    if (!phrase.empty()) text += " " + phrase;
    return text;
}

}  // namespace web
