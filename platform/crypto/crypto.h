// Ciphers, digests and byte encodings over the system's crypto library. Every failure (a
// wrong key size, a bad tag, bad padding, malformed text) is an empty optional.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace crypto {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// Text as bytes and back; no encoding is applied.
ByteView AsBytes(std::string_view text);
std::string ToText(ByteView bytes);

// AES in ECB mode with PKCS#7 padding; the key is 16, 24 or 32 bytes (AES-128/192/256).
std::optional<Bytes> AesEcbEncrypt(ByteView key, ByteView plain);
std::optional<Bytes> AesEcbDecrypt(ByteView key, ByteView cipher);

// AES in GCM mode with a 16-byte tag and no additional data; the key is 16, 24 or 32 bytes
// and the nonce is not empty. Encrypt gives the ciphertext followed by the tag; Decrypt
// takes that form and fails when the tag does not verify.
inline constexpr std::size_t kGcmTagSize = 16;
std::optional<Bytes> AesGcmEncrypt(ByteView key, ByteView nonce, ByteView plain);
std::optional<Bytes> AesGcmDecrypt(ByteView key, ByteView nonce, ByteView cipherAndTag);

Bytes Sha256(ByteView data);
Bytes Sha1(ByteView data);
Bytes Md5(ByteView data);
Bytes HmacSha1(ByteView key, ByteView data);

// Standard alphabet with padding. Decode accepts only canonical text: length a multiple of
// four, no whitespace, padding only at the end.
std::string Base64Encode(ByteView data);
std::optional<Bytes> Base64Decode(std::string_view text);

// Lower-case digits out; decode takes either case and refuses odd lengths and non-digits.
std::string HexEncode(ByteView data);
std::optional<Bytes> HexDecode(std::string_view text);

// Bytes from the operating system's secure random source; none if it fails.
std::optional<Bytes> RandomBytes(std::size_t count);

}  // namespace crypto
