/*
 * Wraps OpenSSL's AES, digest, HMAC and random calls, and does Base64 and hex by hand. The key's
 * length selects the cipher, and a length without one ends the call before any OpenSSL context is
 * made. Ciphers, decoders and RandomBytes report failure as an empty optional, while the digests
 * and HmacSha1 return empty bytes. Cipher contexts sit in a unique_ptr, so each early return frees
 * them.
 */
#include "platform/crypto/crypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <climits>
#include <memory>

namespace crypto {
namespace {

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// OpenSSL counts lengths in int.
bool FitsInt(std::size_t n) {
    // The margin of 64 below INT_MAX leaves room for the padding block or tag added to a length.
    return n <= static_cast<std::size_t>(INT_MAX) - 64;
}

const EVP_CIPHER* EcbFor(std::size_t keySize) {
    switch (keySize) {
        case 16:
            return EVP_aes_128_ecb();
        case 24:
            return EVP_aes_192_ecb();
        case 32:
            return EVP_aes_256_ecb();
        default:
            // Null tells the caller that the key size is unsupported.
            return nullptr;
    }
}

const EVP_CIPHER* GcmFor(std::size_t keySize) {
    switch (keySize) {
        case 16:
            return EVP_aes_128_gcm();
        case 24:
            return EVP_aes_192_gcm();
        case 32:
            return EVP_aes_256_gcm();
        default:
            return nullptr;
    }
}

// Serves both directions; the encrypt flag is all that differs.
std::optional<Bytes> RunEcb(ByteView key, ByteView in, bool encrypt) {
    const EVP_CIPHER* cipher = EcbFor(key.size());
    if (!cipher || !FitsInt(in.size())) return std::nullopt;
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return std::nullopt;
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(), nullptr, encrypt ? 1 : 0) != 1)
        return std::nullopt;
    // Padding adds 1 to 16 bytes: 5 bytes encrypt to 16, and 16 bytes to 32, so one extra block is
    // enough.
    Bytes out(in.size() + 16);
    int len = 0;
    int total = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &len, in.data(), static_cast<int>(in.size())) != 1)
        return std::nullopt;
    // When decrypting, Update holds back the last block until Final has checked its padding, so
    // the two lengths must be added up.
    total = len;
    // Final fails on a wrong length or bad padding when decrypting.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + total, &len) != 1) return std::nullopt;
    total += len;
    // Trims the buffer to the bytes really written; decrypting drops the padding here.
    out.resize(static_cast<std::size_t>(total));
    return out;
}

Bytes Digest(const EVP_MD* md, ByteView data) {
    Bytes out(static_cast<std::size_t>(EVP_MD_get_size(md)));
    unsigned int len = 0;
    if (EVP_Digest(data.data(), data.size(), out.data(), &len, md, nullptr) != 1) return {};
    // The digests used here fill the whole buffer, so len equals the size allocated above.
    out.resize(len);
    return out;
}

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    // Covers '=' too, which is how the decoder refuses padding in the wrong place.
    return -1;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

ByteView AsBytes(std::string_view text) {
    // The result is only a view: the text must outlive it and stay unchanged.
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string ToText(ByteView bytes) {
    // Copies by length, so zero bytes inside the data are kept.
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::optional<Bytes> AesEcbEncrypt(ByteView key, ByteView plain) {
    return RunEcb(key, plain, true);
}

std::optional<Bytes> AesEcbDecrypt(ByteView key, ByteView cipher) {
    return RunEcb(key, cipher, false);
}

std::optional<Bytes> AesGcmEncrypt(ByteView key, ByteView nonce, ByteView plain) {
    const EVP_CIPHER* cipher = GcmFor(key.size());
    // The caller supplies the nonce and must not use one twice with the same key, as GCM requires.
    if (!cipher || nonce.empty() || !FitsInt(nonce.size()) || !FitsInt(plain.size()))
        return std::nullopt;
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return std::nullopt;
    // The order matters: choose the cipher, set the nonce length, then give key and nonce. OpenSSL
    // assumes 12 bytes unless told otherwise, and would read that many from a nonce of another
    // length.
    if (EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()),
                            nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce.data()) != 1)
        return std::nullopt;
    Bytes out(plain.size() + kGcmTagSize);
    int len = 0;
    // An empty plaintext skips this call and leaves len at 0, so the result is the 16-byte tag
    // alone.
    if (!plain.empty() && EVP_EncryptUpdate(ctx.get(), out.data(), &len, plain.data(),
                                            static_cast<int>(plain.size())) != 1)
        return std::nullopt;
    int total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), out.data() + total, &len) != 1) return std::nullopt;
    total += len;
    // The tag exists only after Final and is written right behind the ciphertext: 10 bytes of
    // plaintext give 26 bytes in all.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kGcmTagSize),
                            out.data() + total) != 1)
        return std::nullopt;
    out.resize(static_cast<std::size_t>(total) + kGcmTagSize);
    return out;
}

std::optional<Bytes> AesGcmDecrypt(ByteView key, ByteView nonce, ByteView cipherAndTag) {
    const EVP_CIPHER* cipher = GcmFor(key.size());
    if (!cipher || nonce.empty() || !FitsInt(nonce.size()) || !FitsInt(cipherAndTag.size()) ||
        cipherAndTag.size() < kGcmTagSize)
        return std::nullopt;
    // Cannot wrap below zero, because input shorter than a tag was refused above; 26 bytes leave a
    // body of 10.
    const std::size_t bodySize = cipherAndTag.size() - kGcmTagSize;
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return std::nullopt;
    if (EVP_DecryptInit_ex(ctx.get(), cipher, nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()),
                            nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce.data()) != 1)
        return std::nullopt;
    // The extra 16 bytes keep the buffer non-empty even when the input is just a tag.
    Bytes out(bodySize + 16);
    int len = 0;
    if (bodySize > 0 && EVP_DecryptUpdate(ctx.get(), out.data(), &len, cipherAndTag.data(),
                                          static_cast<int>(bodySize)) != 1)
        return std::nullopt;
    int total = len;
    // The library takes the expected tag through a non-const pointer but only reads it.
    Bytes tag(cipherAndTag.begin() + static_cast<std::ptrdiff_t>(bodySize), cipherAndTag.end());
    // The expected tag must be in place before Final, which does the comparison.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kGcmTagSize),
                            tag.data()) != 1)
        return std::nullopt;
    // Until this succeeds the bytes in out are unverified; on a mismatch they are dropped and not
    // returned.
    if (EVP_DecryptFinal_ex(ctx.get(), out.data() + total, &len) != 1) return std::nullopt;
    total += len;
    out.resize(static_cast<std::size_t>(total));
    return out;
}

Bytes Sha256(ByteView data) {
    return Digest(EVP_sha256(), data);
}

Bytes Sha1(ByteView data) {
    return Digest(EVP_sha1(), data);
}

Bytes Md5(ByteView data) {
    return Digest(EVP_md5(), data);
}

Bytes HmacSha1(ByteView key, ByteView data) {
    // Sized for the largest digest OpenSSL has; len then cuts it to the 20 bytes of SHA-1.
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int len = 0;
    if (!FitsInt(key.size())) return {};
    // A null key pointer with length 0 is refused, so an empty key gets a valid address.
    static const std::uint8_t kEmpty = 0;
    const std::uint8_t* keyData = key.empty() ? &kEmpty : key.data();
    if (!HMAC(EVP_sha1(), keyData, static_cast<int>(key.size()), data.data(), data.size(),
              out.data(), &len))
        return {};
    out.resize(len);
    return out;
}

std::string Base64Encode(ByteView data) {
    std::string out;
    // Each started group of three bytes takes four characters: 4 bytes need (4 + 2) / 3 * 4 = 8.
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        // Joins three bytes into 24 bits and cuts them into four 6-bit indexes: "Man" is 0x4D616E,
        // giving 19, 22, 5, 46 and so "TWFu".
        std::uint32_t v = (std::uint32_t{data[i]} << 16) | (std::uint32_t{data[i + 1]} << 8) |
                          std::uint32_t{data[i + 2]};
        out += kBase64Alphabet[(v >> 18) & 63];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += kBase64Alphabet[(v >> 6) & 63];
        out += kBase64Alphabet[v & 63];
    }
    const std::size_t rest = data.size() - i;
    if (rest > 0) {
        // One or two bytes remain, and the missing low bits stay zero: "M" becomes "TQ==" and "Ma"
        // becomes "TWE=".
        std::uint32_t v = std::uint32_t{data[i]} << 16;
        if (rest == 2) v |= std::uint32_t{data[i + 1]} << 8;
        out += kBase64Alphabet[(v >> 18) & 63];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += rest == 2 ? kBase64Alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<Bytes> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t pad = 0;
    // Counts at most two '=' characters; in "====" the other two are then refused as digits. Empty
    // text passes and decodes to empty bytes.
    if (!text.empty() && text.back() == '=') ++pad;
    if (pad == 1 && text.size() >= 2 && text[text.size() - 2] == '=') ++pad;
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Only the last group may hold fewer than four digits, so a '=' in an earlier group fails
        // in Base64Value.
        const std::size_t digits = last ? 4 - pad : 4;
        std::uint32_t v = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            int d = 0;
            if (j < digits) {
                d = Base64Value(text[i + j]);
                if (d < 0) return std::nullopt;
            }
            // Padding places add six zero bits, so v holds 24 bits whatever the number of digits.
            v = (v << 6) | static_cast<std::uint32_t>(d);
        }
        // Two digits carry one byte, three carry two and four carry three. "TQ==" gives 0x4D0000
        // and the byte 0x4D; "TR==" gives 0x4D1000, whose leftover bit makes the check below
        // refuse it.
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (digits > 2) out.push_back(static_cast<std::uint8_t>(v >> 8));
        if (digits > 3) out.push_back(static_cast<std::uint8_t>(v));
        // Bits below the last whole byte must be zero, or two texts would mean one value.
        if ((digits == 2 && (v & 0xFFFF) != 0) || (digits == 3 && (v & 0xFF) != 0))
            return std::nullopt;
    }
    return out;
}

std::string HexEncode(ByteView data) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(data.size() * 2);
    for (std::uint8_t b : data) {
        // The high half comes first, so 0xA5 is written as "a5".
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

std::optional<Bytes> HexDecode(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    Bytes out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int hi = HexValue(text[i]);
        int lo = HexValue(text[i + 1]);
        // Both digits are checked before they are joined, since the -1 of a bad one would
        // otherwise end up in the byte.
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>((hi << 4) | lo));
    }
    return out;
}

std::optional<Bytes> RandomBytes(std::size_t count) {
    Bytes out(count);
    // Zero bytes is a success with an empty result, and the random source is not called.
    if (count == 0) return out;
    if (!FitsInt(count) || RAND_bytes(out.data(), static_cast<int>(count)) != 1)
        return std::nullopt;
    return out;
}

}  // namespace crypto
