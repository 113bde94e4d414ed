/*
 * Builds the Authorization header for a storage request and splits such a header back into its
 * fields. AuthorizationHeader calls Signature, which hashes the text from CanonicalRequest and
 * signs it with a key derived from the secret and the key time. The signed text and the header's
 * name lists both go through Canon, so the names listed are the names signed, in the same order.
 */
#include "platform/storage/request_signing.h"

#include <cctype>
#include <vector>

#include "platform/crypto/crypto.h"

namespace storage {

namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// With values, {a:1, b:2} gives a=1&b=2; without them it gives a;b.
std::string Join(const std::map<std::string, std::string>& pairs, bool values) {
    std::string out;
    for (const auto& [k, v] : pairs) {
        if (!out.empty()) out += values ? "&" : ";";
        out += k;
        if (values) out += "=" + v;
    }
    return out;
}

// Names lower-cased and encoded, values encoded, sorted by the encoded name.
std::map<std::string, std::string> Canon(const std::map<std::string, std::string>& in) {
    std::map<std::string, std::string> out;
    // Lower-casing comes before encoding, so the hex digits of an escape stay upper case. Names
    // that differ only in case share one entry, and the last in input order wins.
    for (const auto& [k, v] : in)
        out[PercentEncode(Lower(k))] = PercentEncode(v);
    return out;
}

std::string HexHmac(const std::string& key, const std::string& data) {
    return crypto::HexEncode(crypto::HmacSha1(crypto::AsBytes(key), crypto::AsBytes(data)));
}

}  // namespace

std::string PercentEncode(const std::string& text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The byte is unsigned, so the shift cannot give a negative index: '/' is 0x2F and
            // becomes %2F.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string CanonicalRequest(const SignInput& in) {
    return Lower(in.method) + "\n" + in.path + "\n" + Join(Canon(in.params), true) + "\n" +
           Join(Canon(in.headers), true) + "\n";
}

std::string Signature(const SignInput& in) {
    // The 40-character hex text, not the 20 raw bytes, is the key of the second HMAC.
    const std::string signKey = HexHmac(in.secretKey, in.keyTime);
    const std::string canonical = CanonicalRequest(in);
    const std::string toSign = "sha1\n" + in.keyTime + "\n" +
                               crypto::HexEncode(crypto::Sha1(crypto::AsBytes(canonical))) + "\n";
    return HexHmac(signKey, toSign);
}

std::string AuthorizationHeader(const SignInput& in) {
    return "algorithm=sha1&access-id=" + in.secretId + "&sign-time=" + in.keyTime +
           "&key-time=" + in.keyTime + "&header-list=" + Join(Canon(in.headers), false) +
           "&param-list=" + Join(Canon(in.params), false) + "&signature=" + Signature(in);
}

std::optional<std::map<std::string, std::string>> ParseAuthorization(const std::string& header) {
    std::map<std::string, std::string> out;
    std::size_t pos = 0;
    // The bound includes the size itself, so an empty header or a trailing & yields an empty part,
    // which has no = and fails the whole parse.
    while (pos <= header.size()) {
        std::size_t end = header.find('&', pos);
        if (end == std::string::npos) end = header.size();
        const std::string part = header.substr(pos, end - pos);
        const std::size_t eq = part.find('=');
        if (eq == std::string::npos) return std::nullopt;
        // Splits at the first =, so later ones stay in the value. Values are left percent-encoded,
        // and a repeated name keeps its last value.
        out[part.substr(0, eq)] = part.substr(eq + 1);
        pos = end + 1;
    }
    for (const char* name : {"algorithm", "access-id", "key-time", "header-list", "signature"})
        if (!out.count(name)) return std::nullopt;
    return out;
}

}  // namespace storage
