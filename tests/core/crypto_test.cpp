/*
 * Checks the digest, HMAC, AES, Base64, hex and random functions against published answers and by
 * round trips. Test data is mostly written as hex text: Hex turns it into Bytes on the way in and
 * HexEncode turns results back, so a mismatch prints in readable form. The hex codec is therefore
 * a base for the other tests, and a fault in it shows up in many of them at once. Calls that can
 * refuse their input return a result that may be empty, and the tests check it before they
 * dereference it.
 */
#include "platform/crypto/crypto.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace crypto {
namespace {

// A bad literal marks the test as failed but still returns empty Bytes, so the caller runs on with
// empty data. When several checks fail together, look at this one first.
Bytes Hex(std::string_view text) {
    auto b = HexDecode(text);
    EXPECT_TRUE(b.has_value()) << text;
    return b.value_or(Bytes{});
}

// The parentheses matter: with braces, n and byte would be read as a list of two elements instead
// of n copies of one byte.
Bytes Repeat(std::uint8_t byte, std::size_t n) {
    return Bytes(n, byte);
}

// fn points at the digest under test, so one table and one loop serve functions that share this
// signature.
struct DigestCase {
    const char* name;
    Bytes (*fn)(ByteView);
    std::string input;
    const char* hex;
};

TEST(CryptoDigest, KnownAnswers) {
    // A million bytes fill exactly 15625 blocks of 64 bytes, so the digest's padding has to go
    // into a block of its own.
    const std::string million(1000000, 'a');
    // The 56-byte text is an awkward length on purpose: with the 0x80 marker and the 8-byte length
    // field it needs 65 bytes, one more than a 64-byte block, so the padding spills into a second
    // block.
    const DigestCase cases[] = {
        // FIPS 180-2 examples.
        {"sha256 empty", Sha256, "",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"sha256 abc", Sha256, "abc",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"sha256 448 bits", Sha256, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"sha256 million a", Sha256, million,
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {"sha1 empty", Sha1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"sha1 abc", Sha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"sha1 448 bits", Sha1, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        // RFC 1321 test suite.
        {"md5 empty", Md5, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {"md5 a", Md5, "a", "0cc175b9c0f1b6a831c399e269772661"},
        {"md5 abc", Md5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"md5 message digest", Md5, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"md5 alphabet", Md5, "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"md5 80 digits", Md5,
         "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HexEncode(c.fn(AsBytes(c.input))), c.hex) << c.name;
}

TEST(CryptoDigest, HmacSha1Rfc2202) {
    struct Case {
        Bytes key;
        Bytes data;
        const char* hex;
    };
    // The begin and end iterators come from two separate AsBytes calls, which works only as long
    // as AsBytes returns a view of s and not a copy.
    auto text = [](std::string_view s) { return Bytes(AsBytes(s).begin(), AsBytes(s).end()); };
    // HMAC treats a key by its length against SHA-1's 64-byte block. The keys of 20, 4 and 25
    // bytes are filled up with zeros, while the 80-byte key is too long and is first hashed down
    // to 20 bytes.
    const Case cases[] = {
        {Repeat(0x0b, 20), text("Hi There"), "b617318655057264e28bc0b6fb378c8ef146be00"},
        {text("Jefe"), text("what do ya want for nothing?"),
         "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {Repeat(0xaa, 20), Repeat(0xdd, 50), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {Hex("0102030405060708090a0b0c0d0e0f10111213141516171819"), Repeat(0xcd, 50),
         "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {Repeat(0xaa, 80), text("Test Using Larger Than Block-Size Key - Hash Key First"),
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HexEncode(HmacSha1(c.key, c.data)), c.hex);
}

TEST(CryptoAesEcb, Fips197BlockIsTheFirstBlockOfThePaddedOutput) {
    const Bytes plain = Hex("00112233445566778899aabbccddeeff");
    struct Case {
        const char* key;
        const char* block;
    };
    // Keys of 32, 48 and 64 hex digits are 16, 24 and 32 bytes, which select AES-128, AES-192 and
    // AES-256.
    const Case cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "8ea2b7ca516745bfeafc49904b496089"},
    };
    for (const auto& c : cases) {
        auto out = AesEcbEncrypt(Hex(c.key), plain);
        ASSERT_TRUE(out) << c.key;
        // A whole block of input gets a whole block of padding after it.
        ASSERT_EQ(out->size(), 32u);
        // ECB encrypts each block on its own, so the padding block can't change the first 16 bytes
        // and they can be compared with the single-block answer.
        EXPECT_EQ(HexEncode(ByteView(*out).first(16)), c.block);
        EXPECT_EQ(AesEcbDecrypt(Hex(c.key), *out), plain);
    }
}

TEST(CryptoAesEcb, Pkcs7MatchesTheOpensslCommand) {
    // From: printf '...' | openssl enc -aes-128-ecb -K 000102030405060708090a0b0c0d0e0f
    const Bytes key = Hex("000102030405060708090a0b0c0d0e0f");
    struct Case {
        std::string plain;
        const char* cipher;
    };
    // PKCS#7 fills 11 bytes up to 16 with five bytes of value 5. Empty and 16-byte inputs both
    // gain a full block of value 16, which is why the last row's second half equals the ciphertext
    // of the empty row.
    const Case cases[] = {
        {"hello world", "9276fdf384f38518fa6c8310f191678d"},
        {"", "954f64f2e4e86e9eee82d20216684899"},
        {"0123456789abcdef", "281567ab2f4cf0d73d3198225b8b8393954f64f2e4e86e9eee82d20216684899"},
    };
    for (const auto& c : cases) {
        auto out = AesEcbEncrypt(key, AsBytes(c.plain));
        ASSERT_TRUE(out);
        EXPECT_EQ(HexEncode(*out), c.cipher);
        // Decrypts the expected text rather than out, so decryption is checked even when
        // encryption went wrong.
        auto back = AesEcbDecrypt(key, Hex(c.cipher));
        ASSERT_TRUE(back);
        EXPECT_EQ(ToText(*back), c.plain);
    }
}

// The wrong-key case depends on these exact bytes. ECB carries no checksum, so a wrong key is
// noticed only through bad padding, and roughly one key in 256 would leave valid padding by
// chance.
TEST(CryptoAesEcb, RejectsBadKeysLengthsAndPadding) {
    const Bytes key = Hex("000102030405060708090a0b0c0d0e0f");
    EXPECT_FALSE(AesEcbEncrypt(Repeat(1, 15), AsBytes("x")));
    EXPECT_FALSE(AesEcbEncrypt(Repeat(1, 17), AsBytes("x")));
    EXPECT_FALSE(AesEcbEncrypt({}, AsBytes("x")));
    EXPECT_FALSE(AesEcbDecrypt(key, Hex("9276fdf384f38518fa6c8310f19167")));  // 15 bytes
    // Empty ciphertext is refused because padding makes even an empty plaintext 16 bytes long.
    EXPECT_FALSE(AesEcbDecrypt(key, {}));
    // Another key turns the padding into noise.
    EXPECT_FALSE(AesEcbDecrypt(Repeat(7, 16), Hex("9276fdf384f38518fa6c8310f191678d")));
}

// All fields but name are hex text. GCM adds no padding, so cipher is as long as plain, and both
// are empty where the output is the tag alone.
struct GcmVector {
    const char* name;
    const char* key;
    const char* nonce;
    const char* plain;
    const char* cipher;
    const char* tag;
};

// From the GCM submission to NIST (McGrew and Viega), test cases 1 to 3 and 13 to 15.
const GcmVector kGcmVectors[] = {
    {"case 1", "00000000000000000000000000000000", "000000000000000000000000", "", "",
     "58e2fccefa7e3061367f1d57a4e7455a"},
    {"case 2", "00000000000000000000000000000000", "000000000000000000000000",
     "00000000000000000000000000000000", "0388dace60b6a392f328c2b971b2fe78",
     "ab6e47d42cec13bdf53a67b21257bddf"},
    {"case 3", "feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888",
     "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
     "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255",
     "42831ec2217774244b7221b784d0d49ce3aa212f2c02a4e035c17e2329aca12e"
     "21d514b25466931c7d8f6a5aac84aa051ba30b396a0aac973d58e091473f5985",
     "4d5c2af327cd64a62cf35abd2ba6fab4"},
    {"case 13", "0000000000000000000000000000000000000000000000000000000000000000",
     "000000000000000000000000", "", "", "530f8afbc74536b9a963b4f1c4cb738b"},
    {"case 14", "0000000000000000000000000000000000000000000000000000000000000000",
     "000000000000000000000000", "00000000000000000000000000000000",
     "cea7403d4d606b6e074ec5d3baf39d18", "d0d1c8a799996bf0265b98b5d48ab919"},
};

TEST(CryptoAesGcm, NistVectors) {
    for (const auto& v : kGcmVectors) {
        auto out = AesGcmEncrypt(Hex(v.key), Hex(v.nonce), Hex(v.plain));
        ASSERT_TRUE(out) << v.name;
        // Pins the output layout: ciphertext first, then the 16-byte tag. The nonce isn't part of
        // it, so the caller has to supply the same one again to decrypt.
        EXPECT_EQ(HexEncode(*out), std::string(v.cipher) + v.tag) << v.name;
        auto back = AesGcmDecrypt(Hex(v.key), Hex(v.nonce), *out);
        ASSERT_TRUE(back) << v.name;
        EXPECT_EQ(HexEncode(*back), v.plain) << v.name;
    }
}

TEST(CryptoAesGcm, TamperWrongKeyAndBadArgumentsFail) {
    const auto& v = kGcmVectors[2];
    const Bytes key = Hex(v.key);
    const Bytes nonce = Hex(v.nonce);
    const Bytes good = Hex(std::string(v.cipher) + v.tag);
    // The untouched message must decrypt first, or the refusals below would prove nothing.
    ASSERT_TRUE(AesGcmDecrypt(key, nonce, good));

    // good holds 64 bytes of ciphertext and 16 of tag, so the flipped bytes are 0, 40 and 79: two
    // in the ciphertext and the last one of the tag.
    for (std::size_t i : {std::size_t{0}, good.size() / 2, good.size() - 1}) {
        Bytes bad = good;
        bad[i] ^= 0x01;
        EXPECT_FALSE(AesGcmDecrypt(key, nonce, bad)) << "flipped byte " << i;
    }
    Bytes otherKey = key;
    otherKey[0] ^= 0x80;
    EXPECT_FALSE(AesGcmDecrypt(otherKey, nonce, good));
    Bytes otherNonce = nonce;
    otherNonce[11] ^= 0x01;
    EXPECT_FALSE(AesGcmDecrypt(key, otherNonce, good));
    EXPECT_FALSE(AesGcmDecrypt(key, nonce, ByteView(good).first(good.size() - 1)));
    // Shorter than a tag, so the length has to be checked before the tag is split off.
    EXPECT_FALSE(AesGcmDecrypt(key, nonce, ByteView(good).first(kGcmTagSize - 1)));
    // AES has no 20-byte key, so both directions must refuse it.
    EXPECT_FALSE(AesGcmDecrypt(Repeat(0, 20), nonce, good));
    EXPECT_FALSE(AesGcmEncrypt(Repeat(0, 20), nonce, good));
    EXPECT_FALSE(AesGcmEncrypt(key, {}, good));
}

TEST(CryptoBase64, Rfc4648VectorsRoundTrip) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(Base64Encode(AsBytes(plain)), encoded);
        auto back = Base64Decode(encoded);
        ASSERT_TRUE(back) << encoded;
        EXPECT_EQ(ToText(*back), plain);
    }
    // Covers each byte value once. 256 is 85 groups of three plus one byte, so the text also ends
    // in padding.
    Bytes all(256);
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(Base64Decode(Base64Encode(all)), all);
    // The bits of fb ff split into 62, 63 and 60, which reach the two alphabet characters that
    // differ in the URL form.
    EXPECT_EQ(Base64Encode(Hex("fbff")), "+/8=");
}

TEST(CryptoBase64, RejectsMalformedText) {
    // Besides wrong lengths, misplaced padding, white space and the URL alphabet, this covers
    // leftover bits. In "Zh==" the h stands for 33, whose low four bits aren't zero, so it would
    // decode to the same byte as "Zg==".
    for (const char* bad : {"Zg", "Zg=", "Z===", "Zg=a", "Zm9v\n", " Zm9v", "Zm-v", "Zm_v",
                            "Zh==", "Zm9=", "====", "Zm=v", "Zg==Zg=="}) {
        EXPECT_FALSE(Base64Decode(bad)) << bad;
    }
}

TEST(CryptoHex, RoundTripAndRejects) {
    EXPECT_EQ(HexEncode(Hex("00ff10ab")), "00ff10ab");
    EXPECT_EQ(HexDecode("ABcd"), (Bytes{0xab, 0xcd}));
    // Empty text is valid and gives an empty value, which is different from a refusal.
    EXPECT_EQ(HexDecode(""), Bytes{});
    for (const char* bad : {"a", "abc", "0g", "zz", "0x00", " 00", "-1"})
        EXPECT_FALSE(HexDecode(bad)) << bad;
}

// Two 32-byte draws could be equal by chance only once in 2^256, so the inequality check won't
// fail at random.
TEST(CryptoRandom, GivesTheAskedCountAndDiffers) {
    auto a = RandomBytes(32);
    auto b = RandomBytes(32);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->size(), 32u);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(RandomBytes(0), Bytes{});
}

}  // namespace
}  // namespace crypto
