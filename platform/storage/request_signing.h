// How a storage request proves it holds the temporary secret: a key-time HMAC-SHA1 scheme.
//
//   KeyTime       = "<start>;<end>" (Unix seconds)
//   SignKey       = hex(HMAC-SHA1(secretKey, KeyTime))
//   Canonical     = lower(method) "\n" path "\n" params "\n" headers "\n"
//                   params and headers as "k=v" joined by "&", names lower-cased, both sides
//                   percent-encoded (unreserved characters kept), sorted by name
//   StringToSign  = "sha1\n" KeyTime "\n" hex(SHA1(Canonical)) "\n"
//   Signature     = hex(HMAC-SHA1(SignKey, StringToSign))
//
// The Authorization header carries, joined by "&": algorithm=sha1, access-id=<secret id>,
// sign-time=<KeyTime>, key-time=<KeyTime>, header-list=<signed header names joined by ";">,
// param-list=<signed parameter names joined by ";">, signature=<Signature>. The session token
// travels in kTokenHeader and is signed like every other header. The secret key itself is
// never sent and never logged.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace storage {

inline constexpr const char* kTokenHeader = "x-storage-security-token";

struct SignInput {
    std::string method;  // GET, HEAD, PUT
    std::string path;    // "/" + object key, not encoded
    std::map<std::string, std::string> params;
    std::map<std::string, std::string> headers;  // the headers to sign, any case
    std::string secretId;
    std::string secretKey;
    std::string keyTime;
};

std::string PercentEncode(const std::string& text);
std::string CanonicalRequest(const SignInput& in);
std::string Signature(const SignInput& in);
std::string AuthorizationHeader(const SignInput& in);

// The fields of an Authorization header, by name; none when it does not read.
std::optional<std::map<std::string, std::string>> ParseAuthorization(const std::string& header);

}  // namespace storage
