// The AES-GCM text cipher of the real-name service's bodies: Base64 of a 12-byte nonce, the
// ciphertext and a 16-byte tag; the key is hexadecimal text (16 bytes give AES-128).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Korvane::Core {

class AesGcm {
  public:
    // Each call draws a fresh nonce, so equal texts encrypt differently. None (with a warning
    // line) for a key that is not hexadecimal of 16, 24 or 32 bytes.
    static std::optional<std::string> Encrypt(std::string_view plainText,
                                              std::string_view secretKey);
    // None (with a warning line) for text that is not Base64, too short, made under another
    // key, or altered.
    static std::optional<std::string> Decrypt(std::string_view cipherText,
                                              std::string_view secretKey);

    static constexpr std::size_t kNonceSize = 12;
};

}  // namespace Korvane::Core
