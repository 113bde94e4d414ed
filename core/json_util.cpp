/*
 * Holds the parts of the JSON helper that need no template: the log lines for failed conversions,
 * the indent choice, and AES text encryption wrapped in Base64. Encrypting and decrypting mirror
 * each other and answer none on failure.
 */
#include "core/json_util.h"

#include "platform/crypto/crypto.h"

namespace Korvane::Core {
namespace json_detail {

bool IndentWanted(bool prettyPrint, bool isforceFormatNone) {
    // The force flag wins: with both flags true the text is not indented.
    return prettyPrint && !isforceFormatNone;
}

void LogToJsonFailure(std::string_view fileName, std::string_view cause) {
    engine::LogError("[" + std::string(fileName) + "]--对象转成json字符串 异常--" +
                     std::string(cause));
}

void LogFromJsonFailure(std::string_view fileName, std::string_view cause) {
    engine::LogWarning("JsonUtil.FromJson [" + std::string(fileName) +
                       "] not read: " + std::string(cause));
}

void LogNotAnObject(std::string_view record) {
    engine::LogError(std::string(record) + ": not a JSON object");
}

void LogWrongKind(std::string_view record, const char* key) {
    engine::LogWarning(std::string(record) + ": member \"" + key +
                       "\" has the wrong kind; default kept");
}

}  // namespace json_detail

std::optional<std::string> JsonUtil::AesDecrypt_ECB(std::string_view str, std::string_view key) {
    // Empty input gives none without a log line, unlike the failures below.
    if (str.empty()) return std::nullopt;
    // Base64 is undone first, because the cipher works on raw bytes.
    auto cipher = crypto::Base64Decode(str);
    if (!cipher) {
        engine::LogWarning("JsonUtil.AesDecrypt_ECB: the text is not Base64");
        return std::nullopt;
    }
    auto plain = crypto::AesEcbDecrypt(crypto::AsBytes(key), *cipher);
    if (!plain) {
        engine::LogWarning("JsonUtil.AesDecrypt_ECB: wrong key or damaged text");
        return std::nullopt;
    }
    return crypto::ToText(*plain);
}

std::optional<std::string> JsonUtil::AesEncrypt_ECB(std::string_view str, std::string_view key) {
    // Empty text is not encrypted, so a caller gets none rather than a cipher text for it.
    if (str.empty()) return std::nullopt;
    auto cipher = crypto::AesEcbEncrypt(crypto::AsBytes(key), crypto::AsBytes(str));
    if (!cipher) {
        engine::LogWarning("JsonUtil.AesEncrypt_ECB: the key must be 16, 24 or 32 bytes");
        return std::nullopt;
    }
    // Cipher bytes can take any value, so Base64 makes them fit for text; AesDecrypt_ECB expects
    // this form.
    return crypto::Base64Encode(*cipher);
}

}  // namespace Korvane::Core
