/*
 * Tests the conversion between JSON text and records, both strictly and field by field, and then
 * the encrypted text forms. Door brings together a number, a text, a flag, an optional, an
 * enumeration, a list and a nested record, so one type covers the kinds of field under test.
 * Tables pair an input with the expected Door, where nullopt means that the read failed as a
 * whole. The AES tests compare fixed cipher texts for ECB, and check the layout, fresh nonces and
 * rejection of altered texts for GCM.
 */
#include "core/json_util.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/aes_gcm.h"
#include "core/build_keys.h"
#include "platform/crypto/crypto.h"
#include "platform/engine/log.h"

namespace jsontest {

// Stored in JSON as its number: B is 1 and C is 2.
enum class Kind { A, B, C };

struct Hinge {
    int turns = 2;
};
KORVANE_JSON_RECORD(Hinge, turns)

struct Door {
    int width = 3;
    std::string label = "door";
    bool open = false;
    std::optional<std::string> note;
    Kind kind = Kind::B;
    std::vector<int> sizes;
    Hinge hinge;
    // Compares hinge through its one field, as Hinge has no comparison of its own. A field added
    // to either record must be added here too, or the tests will not notice a difference in it.
    bool operator==(const Door& o) const {
        return width == o.width && label == o.label && open == o.open && note == o.note &&
               kind == o.kind && sizes == o.sizes && hinge.turns == o.hinge.turns;
    }
};
// The names listed become the JSON keys, and their order is the order in the written text.
KORVANE_JSON_RECORD(Door, width, label, open, note, kind, sizes, hinge)

}  // namespace jsontest

namespace Korvane::Core {
namespace {

using jsontest::Door;
using jsontest::Kind;

// Starts from the defaults, so a case states just the fields that differ. The parameter is a plain
// function pointer, so the lambdas passed in cannot capture anything.
Door With(void (*edit)(Door&)) {
    Door d;
    edit(d);
    return d;
}

TEST(JsonUtilFromJson, ReadsKnownKeysAndFailsWholeOnBadShapes) {
    struct Case {
        const char* text;
        std::optional<Door> expected;
    };
    // Unknown keys are skipped and absent ones keep their defaults, but one value of the wrong
    // kind fails the whole read: the text "5" is not turned into a number, nor 1 into a flag. A
    // null empties the label instead of failing.
    const Case cases[] = {
        {"", std::nullopt},
        {"{}", Door{}},
        {"  {}  ", Door{}},
        {"[]", std::nullopt},
        {"[{\"width\":5}]", std::nullopt},
        {"null", std::nullopt},
        {"5", std::nullopt},
        {"not json", std::nullopt},
        {"{\"width\":5", std::nullopt},
        {"{\"width\":5} trailing", std::nullopt},
        {"{\"width\":5,\"unknown\":[1,2]}", With([](Door& d) { d.width = 5; })},
        {"{\"label\":\"gate\",\"open\":true}", With([](Door& d) {
             d.label = "gate";
             d.open = true;
         })},
        {"{\"width\":\"5\"}", std::nullopt},
        {"{\"open\":1}", std::nullopt},
        {"{\"label\":null,\"note\":null}", With([](Door& d) { d.label.clear(); })},
        {"{\"note\":\"n\",\"kind\":2}", With([](Door& d) {
             d.note = "n";
             d.kind = Kind::C;
         })},
        {"{\"sizes\":[1,2],\"hinge\":{}}", With([](Door& d) {
             // The empty hinge object is valid and leaves turns at its default of 2, so sizes is
             // the only difference.
             d.sizes = {1, 2};
         })},
        {"{\"hinge\":{\"turns\":9}}", With([](Door& d) { d.hinge.turns = 9; })},
        {"{\"hinge\":[]}", std::nullopt},
        {"\xEF\xBB\xBF{\"width\":4}", With([](Door& d) { d.width = 4; })},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonUtil::FromJson<Door>(c.text, "", ""), c.expected) << c.text;
}

// Hand-edited configuration: a field of the wrong kind keeps its default and is named in a
// warning; only text that is not an object fails the read.
TEST(JsonUtilFromJsonByField, KeepsDefaultsOfBadFieldsAndFailsOnlyOnNonObjects) {
    struct Case {
        const char* name;
        const char* text;
        std::optional<Door> expected;
        // For a nested record this is the inner field's name, as with "turns" below.
        const char* warned;  // the field a warning names, or none
    };
    // Inputs that fail FromJson succeed here: the text "5" leaves width at 3 and label is still
    // read. A null label keeps "door" with a warning, whereas FromJson empties it. A null note is
    // a valid absent value and gives no warning.
    const Case cases[] = {
        {"empty object", "{}", Door{}, nullptr},
        {"known and unknown keys", "{\"width\":5,\"open\":true,\"extra\":[1]}", With([](Door& d) {
             d.width = 5;
             d.open = true;
         }),
         nullptr},
        {"text for a number", "{\"width\":\"5\",\"label\":\"gate\"}",
         With([](Door& d) { d.label = "gate"; }), "width"},
        {"null for a text", "{\"label\":null}", Door{}, "label"},
        {"absent note", "{\"note\":null,\"kind\":2}", With([](Door& d) { d.kind = Kind::C; }),
         nullptr},
        {"nested record read by field", "{\"hinge\":{\"turns\":9,\"extra\":1}}",
         With([](Door& d) { d.hinge.turns = 9; }), nullptr},
        {"nested field of the wrong kind", "{\"hinge\":{\"turns\":\"many\"},\"width\":4}",
         With([](Door& d) { d.width = 4; }), "turns"},
        {"nested record that is no object", "{\"hinge\":[],\"sizes\":[1,2]}", With([](Door& d) {
             d.sizes = {1, 2};
         }),
         "hinge"},
        {"an array", "[{\"width\":5}]", std::nullopt, nullptr},
        {"not json", "{broken", std::nullopt, nullptr},
        {"empty text", "", std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so a warning from an earlier one cannot satisfy or spoil
        // the checks.
        engine::LogCapture log;
        EXPECT_EQ(JsonUtil::FromJsonByField<Door>(c.text, "DoorAsset"), c.expected);
        if (!c.expected)
            EXPECT_TRUE(log.Contains(engine::LogType::Error, "DoorAsset: not a JSON object"));
        else if (c.warned)
            EXPECT_TRUE(log.Contains(
                engine::LogType::Warning,
                std::string("DoorAsset: member \"") + c.warned + "\" has the wrong kind"));
        else
            EXPECT_FALSE(log.Contains(engine::LogType::Warning, "wrong kind"));
    }
}

TEST(JsonUtilToJson, KeepsFieldOrderAndWritesAbsentAsNull) {
    Door d;
    d.sizes = {1};
    const std::string compact =
        R"({"width":3,"label":"door","open":false,"note":null,"kind":1,"sizes":[1],"hinge":{"turns":2}})";
    EXPECT_EQ(JsonUtil::ToJson(d), compact);
    // The last argument wins over the request for indented text, so the result is compact again.
    EXPECT_EQ(JsonUtil::ToJson(d, true, "", true), compact);
    const std::string pretty = JsonUtil::ToJson(d, true);
    EXPECT_NE(pretty.find("\n  \"width\": 3,"), std::string::npos) << pretty;
    // Reading the indented form back gives an equal record, so the layout carries no meaning.
    EXPECT_EQ(JsonUtil::FromJson<Door>(pretty), d);

    d.note = "n";
    d.label = "中文";
    EXPECT_EQ(JsonUtil::FromJson<Door>(JsonUtil::ToJson(d)), d);
}

TEST(JsonUtilToJson, NullAndUnwritableValuesGiveEmptyTextAndALine) {
    engine::LogCapture log;
    // A typed null pointer, so that ToJson can tell which record type is meant.
    const Door* none = nullptr;
    EXPECT_EQ(JsonUtil::ToJson(none), "");
    EXPECT_TRUE(
        log.Contains(engine::LogType::Warning, "--------JsonUtil.ToJson object is NULL--------"));

    Door bad;
    // These two bytes never occur in valid UTF-8, so the text cannot be written as JSON. The name
    // passed to ToJson then appears in the error line.
    bad.label = "\xFF\xFE";
    EXPECT_EQ(JsonUtil::ToJson(bad, false, "door.json"), "");
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "[door.json]--对象转成json字符串 异常--"));
}

// Made with: printf '<json>' | openssl enc -aes-128-ecb -K <hex of the key text> | base64
TEST(JsonUtilEcb, MatchesTheStoredFileFormat) {
    const std::string key = "Qm4TxL8vRw2KcH6j";
    // The 11 bytes of JSON are padded to one block of 16, which gives 24 base64 characters. ECB
    // uses no nonce, so the result is the same on each run and can be compared with a fixed text.
    EXPECT_EQ(JsonUtil::AesEncrypt_ECB("{\"width\":7}", key), "xtq8SVcYCKWLJbZz1a+i9Q==");
    EXPECT_EQ(JsonUtil::AesDecrypt_ECB("P+w6l/dJF6HtEFRm6Elh6uOJhdsM+9qoI17hnAaum24=", key),
              "{\"tkId\":null,\"startCount\":3}");
    EXPECT_EQ(JsonUtil::AesEncrypt_ECB("", key), std::nullopt);
    EXPECT_EQ(JsonUtil::AesDecrypt_ECB("", key), std::nullopt);

    // Starts after the two calls with empty input, so the count below covers just the three
    // failures that follow.
    engine::LogCapture log;
    EXPECT_EQ(JsonUtil::AesEncrypt_ECB("x", "short"), std::nullopt);
    EXPECT_EQ(JsonUtil::AesDecrypt_ECB("not base64!", key), std::nullopt);
    // This key also has 16 characters, so its length is accepted and the failure comes from the
    // decryption.
    EXPECT_EQ(JsonUtil::AesDecrypt_ECB("xtq8SVcYCKWLJbZz1a+i9Q==", "another key 16ch"),
              std::nullopt);
    EXPECT_EQ(log.lines().size(), 3u);
}

TEST(JsonUtilFromJson, WithAKeyTakesPlainJsonOrTheCipherForm) {
    const std::string key(UserRecordKey());
    struct Case {
        std::string text;
        std::string key;
        std::optional<int> width;
    };
    // The first character decides. With a key, text that does not start with "{" is taken as
    // cipher text, so a leading space fails here although the read without a key accepts it. The
    // last case decrypts correctly but yields an array, which is not a record.
    const Case cases[] = {
        {"{\"width\":6}", key, 6},                       // plain JSON is accepted as it is
        {"xtq8SVcYCKWLJbZz1a+i9Q==", key, 7},            // decrypted first
        {"xtq8SVcYCKWLJbZz1a+i9Q==", "", std::nullopt},  // no key: not JSON
        {"xtq8SVcYCKWLJbZz1a+i9Q==", "another key 16ch", std::nullopt},
        {"not base64", key, std::nullopt},
        {" {\"width\":6}", key, std::nullopt},  // only a leading "{" marks plain JSON
        {*JsonUtil::AesEncrypt_ECB("[1]", key), key, std::nullopt},
    };
    for (const auto& c : cases) {
        auto d = JsonUtil::FromJson<Door>(c.text, "korvane.data", c.key);
        // Reduces the result to its width, which keeps a failed read distinct from any number.
        EXPECT_EQ(d ? std::optional<int>(d->width) : std::nullopt, c.width) << c.text;
    }
}

TEST(BuildKeys, UserRecordKeyIsTheShippedValueByDefault) {
    // The cipher texts in the test above were made with this value, so changing the default would
    // also make those cases fail.
    EXPECT_EQ(UserRecordKey(), "Qm4TxL8vRw2KcH6j");
}

TEST(AesGcmText, FreshNonceEachTimeAndBothDecrypt) {
    const std::string key = "000102030405060708090a0b0c0d0e0f";
    auto a = AesGcm::Encrypt("实名 body", key);
    auto b = AesGcm::Encrypt("实名 body", key);
    ASSERT_TRUE(a && b);
    // The same text and key give different results because a new nonce goes into each one.
    EXPECT_NE(*a, *b);
    EXPECT_EQ(AesGcm::Decrypt(*a, key), "实名 body");
    EXPECT_EQ(AesGcm::Decrypt(*b, key), "实名 body");
    // A 12-byte nonce, 11 bytes of UTF-8 text and a 16-byte tag.
    EXPECT_EQ(crypto::Base64Decode(*a)->size(), 39u);
}

TEST(AesGcmText, ReadsTheLayoutNonceCipherTag) {
    // The GCM test case with zero key, nonce and one zero block.
    const std::string text = crypto::Base64Encode(
        *crypto::HexDecode("000000000000000000000000"
                           "0388dace60b6a392f328c2b971b2fe78ab6e47d42cec13bdf53a67b21257bddf"));
    // The first hex string is the 12-byte nonce; the second holds 16 bytes of cipher text and then
    // the 16-byte tag.
    auto plain = AesGcm::Decrypt(text, "00000000000000000000000000000000");
    ASSERT_TRUE(plain);
    // Built by count, because a string literal would end at its first zero byte.
    EXPECT_EQ(*plain, std::string(16, '\0'));
}

TEST(AesGcmText, AlteredShortOrForeignTextsFail) {
    const std::string key = "000102030405060708090a0b0c0d0e0f";
    const std::string good = *AesGcm::Encrypt("hello", key);
    std::vector<std::string> bad;
    // "hello" gives 12 + 5 + 16 = 33 bytes, or 44 base64 characters without padding. Index 0 lies
    // in the nonce, 22 covers the end of the cipher text and the start of the tag, and 41 lies in
    // the tag.
    for (std::size_t i : {std::size_t{0}, good.size() / 2, good.size() - 3}) {
        std::string t = good;
        // Picks a letter that surely differs from the one present and is still valid base64, so
        // the failure comes from the changed content.
        t[i] = t[i] == 'A' ? 'B' : 'A';
        bad.push_back(t);
    }
    // One byte short of a whole nonce.
    bad.push_back(crypto::Base64Encode(*crypto::HexDecode("0001020304050607080910")));  // 11
    bad.push_back("not base64");
    engine::LogCapture log;
    for (const auto& t : bad)
        EXPECT_EQ(AesGcm::Decrypt(t, key), std::nullopt) << t;
    // A valid key that differs in its first byte.
    EXPECT_EQ(AesGcm::Decrypt(good, "ff0102030405060708090a0b0c0d0e0f"), std::nullopt);
    EXPECT_EQ(AesGcm::Decrypt(good, "not hex"), std::nullopt);
    // Valid hex, but 2 bytes are too few for a key.
    EXPECT_EQ(AesGcm::Encrypt("x", "0001"), std::nullopt);
    // One line per failure: five bad texts and the three key errors make 8.
    EXPECT_EQ(log.lines().size(), bad.size() + 3);
}

}  // namespace
}  // namespace Korvane::Core
