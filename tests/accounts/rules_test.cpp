// The rules the real-name check stands on: the ID number check, the age on the server clock in
// the rule's zone, the minors' calendar decision, the request body and its signature, and the
// settings row a build takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/AccountSettings.h"
#include "accounts/Authentication.h"
#include "accounts/AuthenticationAsset.h"
#include "accounts/IdCardRules.h"
#include "accounts/Pop_Authentication.h"
#include "accounts/Pop_NonageTip.h"
#include "accounts/TapTap.h"
#include "core/tools.h"

namespace {

using K_SDK::IdCardRules;
using K_SDK::RuleTime;
using Korvane::Authentication::Authentication;

// A number whose check character the checksum rule gives.
std::string Id(const std::string& first17) {
    // A body the rule cannot compute a character for gets '?', so the number stays 18 long but
    // ends in something that is no check character.
    return first17 + IdCardRules::CheckCharacter(first17).value_or('?');
}
// The same with a wrong check character.
std::string BadCheck(const std::string& first17) {
    // Differs from the right character whatever it is: a right '1' becomes '2', anything else, 'x'
    // included, becomes '1'. The rest of the number stays valid, so a rejection can be laid to the
    // checksum alone.
    const char right = IdCardRules::CheckCharacter(first17).value_or('0');
    return first17 + (right == '1' ? '2' : '1');
}
// A first 17 whose check character is 'x', found by trying sequence numbers.
std::string WithX() {
    // Starting at 100 keeps the sequence at three digits, which with the 14 digits of area and
    // birth date makes the 17 the rule needs. CheckCharacter answers in lower case, while the
    // number returned here ends in a capital X.
    for (int seq = 100; seq < 1000; ++seq) {
        const std::string body = "11010519900101" + std::to_string(seq);
        if (IdCardRules::CheckCharacter(body) == 'x') return body + "X";
    }
    return {};
}

// 2026-12-26 (a Saturday) at hh:mm in UTC+8, as Unix seconds.
std::int64_t Saturday(int hh, int mm) {
    // 1798243200 is 2026-12-26 00:00 UTC; taking off 8 hours gives midnight of that day in UTC+8.
    // Saturday(0, 30) is therefore 1798216200, which UTC still calls the 25th, 16:30.
    return 1798243200 - 8 * 3600 + hh * 3600 + mm * 60;
}

// Province, date and leading-zero cases go through Id, so their checksum is right and the rule
// under test must reject them by itself. The body with a letter is padded by hand to 18
// characters, so its length is not what fails.
TEST(IdNumberCheck, Table) {
    struct Case {
        const char* name;
        std::string id;
        bool valid;
    };
    const std::string x = WithX();
    const std::vector<Case> cases = {
        {"adult ending in a digit", Id("11010519900101003"), true},
        {"minor", Id("11010520150601004"), true},
        {"ending in X", x, true},
        {"ending in lower-case x", x.substr(0, 17) + "x", true},
        {"wrong checksum", BadCheck("11010519900101003"), false},
        {"province 19 not in the list", Id("19010519900101003"), false},
        {"30 February", Id("11010519900230003"), false},
        {"17 characters", Id("11010519900101003").substr(0, 17), false},
        {"letters in the body", "1101051990A101003" + std::string("1"), false},
        {"leading zero", Id("01010519900101003"), false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IdCardRules::CheckChinaIDCardNumberFormat(c.id), c.valid) << c.id;
    }
    // The built-in adult test number has to pass the same check as a player's, so it is held to
    // the first case of the table.
    EXPECT_EQ(K_SDK::RealName::Pop_Authentication::TestAdultIdNumber(), Id("11010519900101003"));
}

// An age counts up on the birthday itself: on 26 December 2026 someone born on 2008-12-26 is 18
// and someone born a day later is 17. A number that fails the format check, or an empty one, gives
// 0 and so counts as under age.
TEST(AgeOnTheServerClock, BirthdaysInTheRulesZone) {
    // 2026-12-26 00:30 UTC+8 is still the 25th in UTC: the rule's zone decides the day.
    const std::int64_t now = Saturday(0, 30);
    struct Case {
        const char* name;
        std::string id;
        int age;
    };
    const std::vector<Case> cases = {
        {"birthday today", Id("11010520081226003"), 18},
        {"birthday tomorrow", Id("11010520081227003"), 17},
        {"born yesterday eighteen years ago", Id("11010520081225003"), 18},
        {"invalid number", BadCheck("11010519900101003"), 0},
        {"no number", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IdCardRules::CalculateAge(c.id, now), c.age);
    }
}

// The calendar outranks the weekday and "holiday" outranks "notrestday": a Saturday in both lists
// is still a play day. With no entry for the date, Friday and the weekend are allowed. A reply
// that cannot be read refuses play even on a Saturday, while a readable {} falls back to the
// weekday.
TEST(MinorsRule, DecisionTable) {
    // Wednesday 2026-12-23, Friday 25th, Saturday 26th, Sunday 27th, 20:30 in UTC+8.
    const std::int64_t day = 86400;
    // Whole days are added to or taken from this instant, so each case keeps the hour at 20 and
    // differs in date alone.
    const std::int64_t sat = Saturday(20, 30);
    struct Case {
        const char* name;
        std::int64_t when;
        std::string calendar;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"Saturday, nothing listed", sat, R"({"holiday":[],"notrestday":[]})", true},
        {"Wednesday, not listed", sat - 3 * day, R"({"holiday":[],"notrestday":[]})", false},
        {"Wednesday listed as holiday", sat - 3 * day, R"({"holiday":["20261223"]})", true},
        {"Sunday listed as a working day", sat + day, R"({"notrestday":["20261227"]})", false},
        {"Friday, both lists absent", sat - day, R"({})", true},
        {"Saturday in both lists", sat, R"({"holiday":["20261226"],"notrestday":["20261226"]})",
         true},
        {"empty reply", sat, "", false},
        {"garbage reply", sat, "<html>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RuleTime t = IdCardRules::RuleTimeOf(c.when);
        EXPECT_EQ(t.hour, 20);
        EXPECT_EQ(K_SDK::RealName::Pop_NonageTip::IsPlayDay(c.calendar, t), c.allowed);
    }
    EXPECT_EQ(IdCardRules::RuleTimeOf(sat).weekday, 6);
    EXPECT_EQ(IdCardRules::RuleTimeOf(sat).DayText(), "20261226");
}

// Authentication keeps its keys and nonce source in statics shared by the whole process. The
// fixture sets them before each test and clears the keys and the nonce source after it, so no
// later test signs with these values.
class ServiceRequests : public ::testing::Test {
  protected:
    ServiceRequests() {
        Authentication::secretKey = "00112233445566778899aabbccddeeff";
        Authentication::appID = "0123456789abcdef0123456789abcdef";
        Authentication::bizId = "1234567890";
        Authentication::isTest = false;
        // Twelve bytes counting 0 to 11 replace the random nonce. Encryption then gives the same
        // text on each run, which the literal ciphertext and signatures below depend on.
        Authentication::NonceSource() = [] {
            std::vector<std::uint8_t> n(12);
            for (int i = 0; i < 12; ++i)
                n[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
            return n;
        };
    }
    ~ServiceRequests() override {
        Authentication::NonceSource() = nullptr;
        Authentication::secretKey.clear();
        Authentication::appID.clear();
        Authentication::bizId.clear();
    }
};

// Pins the encrypted form byte for byte. A change in member order, spacing, nonce placement or
// encoding breaks the match, even if the result could still be decrypted.
TEST_F(ServiceRequests, GoldenBodyUnderAFixedNonce) {
    // Made apart from this code, with a stock AES-GCM implementation.
    const std::string id = Id("11010519900101003");
    const std::string json =
        Authentication::CheckJson("测试成年", id, "57d6fdf7dec66a8bf4fd46ad7e53a87c");
    EXPECT_EQ(json.find("{\"name\":\"测试成年\",\"idNum\":\""), 0u);
    const std::string plain =
        "{\"name\":\"测试成年\",\"idNum\":\"" + id + "\",\"ai\":\"" + K_SDK::Tools::md5(id) + "\"}";
    EXPECT_EQ(Authentication::BodyEncrypt(plain),
              "AAECAwQFBgcICQoLUPdZpcPyrVq93pwU+CLUC4WPaPPAk8Kv5jqUO4wpvAoHuOJlIT14yUudu8TiIOXQzAe"
              "mlYut5JDKOh+IDZpwL7bFqu01FVX5+FWZAT1Bbs1DoELHC0+rFDc1R5L8WNXVUndB2OlXgJJyweCB");
}

// The signature covers the headers and the body together, so the first case also depends on the
// fixed nonce through its encrypted data. The query has an empty body and signs ai along with the
// headers.
TEST_F(ServiceRequests, SignStrings) {
    const std::string ai = K_SDK::Tools::md5(Id("11010519900101003"));
    const std::string body =
        "{\"data\":\"" +
        Authentication::BodyEncrypt("{\"name\":\"测试成年\",\"idNum\":\"" +
                                    Id("11010519900101003") + "\",\"ai\":\"" + ai + "\"}") +
        "\"}";
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        std::string sign;
    };
    const std::vector<Case> cases = {
        {"check",
         {{"appId", Authentication::appID},
          {"bizId", Authentication::bizId},
          {"timestamps", "1700000000123"}},
         body,
         "49be5a2b0a4d6aac2fdbce0c00a6ca23db0818b2a9dc401a7028a21acf533b94"},
        {"query, ai signed and no body",
         {{"ai", ai},
          {"appId", Authentication::appID},
          {"bizId", Authentication::bizId},
          {"timestamps", "1700000000123"}},
         "",
         "dbcf3e36c77c2bb22ba16aa9b53f2f9f639331c5319a302c2bed573ffb66d667"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Authentication::SHA256(Authentication::SignString(c.headers, c.body)), c.sign);
    }
    const auto query = Authentication::MakeQuery(ai, "");
    // The ai value takes part in the signature but must not travel as a header.
    EXPECT_EQ(query.headers.count("ai"), 0u);
    EXPECT_EQ(query.headers.at("Content-Type"), "application/json;charset=utf-8");
    EXPECT_TRUE(query.body.empty());
}

// Fields that were not read stay at -1, which keeps "no answer" apart from status 0 (passed) and 1
// (pending). A null pi reads as an empty string, and an error code alone still comes through with
// status -1.
TEST(ServiceReplies, Table) {
    struct Case {
        const char* name;
        std::string text;
        int errcode, status;
        std::string pi;
    };
    const std::vector<Case> cases = {
        {"pending with a null pi", R"({"errcode":0,"data":{"result":{"status":1,"pi":null}}})", 0,
         1, ""},
        {"passed", R"({"errcode":0,"data":{"result":{"status":0,"pi":"1fffbjzos82bs9cnyj"}}})", 0,
         0, "1fffbjzos82bs9cnyj"},
        {"only an errcode", R"({"errcode":1002})", 1002, -1, ""},
        {"garbage", "<html>", -1, -1, ""},
        {"no errcode", R"({"data":{}})", -1, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = Authentication::GetResult(c.text);
        EXPECT_EQ(r.errcode, c.errcode);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.pi, c.pi);
    }
}

// The first delay doubles from 3 to 6, and retry 20 stands at 60, where even adding 3 a step would
// have reached 63. TapTap runs on a smaller scale, from 1 to a ceiling of 30.
TEST(Backoffs, CappedAndGrowing) {
    EXPECT_FLOAT_EQ(K_SDK::AuthenticationAsset::RetryDelay(0), 3.0f);
    EXPECT_FLOAT_EQ(K_SDK::AuthenticationAsset::RetryDelay(1), 6.0f);
    EXPECT_FLOAT_EQ(K_SDK::AuthenticationAsset::RetryDelay(20), 60.0f);
    EXPECT_FLOAT_EQ(K_SDK::RealName::TapTap::RetryDelay(0), 1.0f);
    EXPECT_FLOAT_EQ(K_SDK::RealName::TapTap::RetryDelay(10), 30.0f);
}

// The second argument is the index of the last character left readable, so 3 keeps four characters
// of "abcde" and 0 keeps one. Counting goes by character, not by byte: the four-character Chinese
// name gets three stars, though it takes 12 bytes in UTF-8.
TEST(Masking, Table) {
    using K_SDK::RealName::Pop_AlreadyRegister;
    EXPECT_EQ(Pop_AlreadyRegister::GetxxxString("abcde", 3), "abcd*");
    EXPECT_EQ(Pop_AlreadyRegister::GetxxxString("abcde", 0), "a****");
    EXPECT_EQ(Pop_AlreadyRegister::GetxxxString("测试成年", 0), "测***");
}

}  // namespace
