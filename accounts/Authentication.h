// The client of the national real-name service, reached through the maker's relay hosts: the
// identity check, the query of a pending check and the behaviour report. Every body is JSON
// sealed with AES-128-GCM under the secret key, and every request carries signed headers. The
// key, the sign string and the signature are never logged.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Korvane::Authentication {

struct ResponseData {
    int errcode = -1;
    int status = -1;
    std::string pi;
    std::string errmsg;
};

using ResponseAction = std::function<void(const ResponseData&)>;

// What a request carries, made apart from sending so its bytes can be checked.
struct SignedRequest {
    std::string url;
    std::string body;  // empty for the query
    std::map<std::string, std::string> headers;
};

class Authentication {
  public:
    static inline std::string appID;
    static inline std::string secretKey;
    static inline std::string bizId;
    static inline bool isTest = false;

    // Settles the client settings before each request; false when the service asset is
    // missing or gives no usable key.
    static bool InitConfig();

    static void GetIdCard(const std::string& name, const std::string& cardID, const std::string& ai,
                          ResponseAction callAction, const std::string& testCode = {});
    static void QueryIdCard(const std::string& ai, ResponseAction callAction,
                            const std::string& testCode = {});
    static void Loginout(const std::string& ai, const std::string& pi, int bt,
                         const std::string& testCode = {});

    static ResponseData GetResult(const std::string& responseText);
    static std::int64_t GetTimeStamp();
    static std::string SHA256(const std::string& text);
    // Base64 of nonce, ciphertext and tag; empty when the key is not 32 hex digits.
    static std::string BodyEncrypt(const std::string& json);

    // The pieces of a request, for the senders above and for tests.
    static std::string CheckJson(const std::string& name, const std::string& idNum,
                                 const std::string& ai);
    static std::string SignString(
        const std::vector<std::pair<std::string, std::string>>& signedHeaders,
        const std::string& body);
    static SignedRequest MakeCheck(const std::string& name, const std::string& cardID,
                                   const std::string& ai, const std::string& testCode);
    static SignedRequest MakeQuery(const std::string& ai, const std::string& testCode);
    static SignedRequest MakeReport(const std::string& ai, const std::string& pi, int bt,
                                    const std::string& testCode);

    // Where the 12 nonce bytes come from; empty: the platform's secure generator. Tests set a
    // fixed source for golden vectors.
    static std::function<std::vector<std::uint8_t>()>& NonceSource();

    static constexpr const char* kTestDeviceId = "0123456789abcdef0123456789abcdef";
};

}  // namespace Korvane::Authentication
