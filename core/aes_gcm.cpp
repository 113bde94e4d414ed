/*
 * Seals and opens short texts with AES-GCM as one self-contained Base64 string. Encrypt puts its
 * random nonce in front of the sealed bytes, and Decrypt cuts the nonce off again at the same
 * fixed length, so both sides must agree on that layout. Each failure logs a warning and returns
 * none.
 */
#include "core/aes_gcm.h"

#include "platform/crypto/crypto.h"
#include "platform/engine/log.h"

namespace Korvane::Core {

std::optional<std::string> AesGcm::Encrypt(std::string_view plainText, std::string_view secretKey) {
    auto key = crypto::HexDecode(secretKey);
    auto nonce = crypto::RandomBytes(kNonceSize);
    if (!key || !nonce) {
        engine::LogWarning("AesGcm.Encrypt: the key is not hexadecimal text");
        return std::nullopt;
    }
    auto sealed = crypto::AesGcmEncrypt(*key, *nonce, crypto::AsBytes(plainText));
    if (!sealed) {
        engine::LogWarning("AesGcm.Encrypt: the key must be 16, 24 or 32 bytes");
        return std::nullopt;
    }
    // The nonce leads the output because Decrypt needs it before it can open the rest. A 5-byte
    // text gives 12 + 5 + 16 = 33 bytes, or 44 Base64 characters.
    crypto::Bytes out = std::move(*nonce);
    out.insert(out.end(), sealed->begin(), sealed->end());
    return crypto::Base64Encode(out);
}

std::optional<std::string> AesGcm::Decrypt(std::string_view cipherText,
                                           std::string_view secretKey) {
    auto key = crypto::HexDecode(secretKey);
    if (!key) {
        engine::LogWarning("AesGcm.Decrypt: the key is not hexadecimal text");
        return std::nullopt;
    }
    auto data = crypto::Base64Decode(cipherText);
    if (!data || data->size() < kNonceSize) {
        engine::LogWarning("AesGcm.Decrypt: the text is not Base64 of a nonce and a body");
        return std::nullopt;
    }
    // The size check above must come first, since taking the first 12 bytes of a shorter view is
    // undefined.
    crypto::ByteView all(*data);
    auto plain = crypto::AesGcmDecrypt(*key, all.first(kNonceSize), all.subspan(kNonceSize));
    if (!plain) {
        engine::LogWarning("AesGcm.Decrypt: the text does not verify under this key");
        return std::nullopt;
    }
    return crypto::ToText(*plain);
}

}  // namespace Korvane::Core
