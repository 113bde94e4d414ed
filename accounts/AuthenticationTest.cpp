/*
 * Sends made-up identities through Authentication's check, query and report calls.
 * AuthenticationTest picks a request by index and passes testCode with it, while
 * AuthenticationTest2 sends one fixed identity and leaves the code out. Check and query answers
 * end in LogResult; the reports are sent without a callback, so they log nothing here.
 */
#include "accounts/AuthenticationTest.h"

#include "accounts/Authentication.h"
#include "accounts/IdCardRules.h"
#include "core/tools.h"
#include "platform/engine/log.h"

namespace Korvane::Authentication {

// The 14 fixed characters plus a three-digit serial make the 17 that CheckCharacter needs, so
// which must stay within 0 to 899. For 0 the weighted sum is 176, which leaves 0 mod 11, so the
// check character is '1' and the number 110105199003071001.
TestIdentity MakeTestIdentity(int which) {
    const std::string first17 = "11010519900307" + std::to_string(100 + which);
    TestIdentity id;
    id.name = "测试" + std::to_string(which);
    id.idNum = first17 + K_SDK::IdCardRules::CheckCharacter(first17).value_or('0');
    // A test ai: 32 characters, as the service's are.
    id.ai = "test" + std::string(25, '0') + std::to_string(100 + which);
    return id;
}

void LogResult(const ResponseData& data, const char* success) {
    engine::LogInfo(data.errcode == 0 ? std::string(success) : data.errmsg);
}

void AuthenticationTest::Describe(engine::ClassBuilder<AuthenticationTest>& c) {
    c.field("testCode", &AuthenticationTest::testCode)
        .handler("RunCase", &AuthenticationTest::RunCase);
}

void AuthenticationTest::RunCase(int index) {
    if (index < 0 || index >= kCases) {
        engine::LogWarning("AuthenticationTest: no case " + std::to_string(index));
        return;
    }
    if (testCode.empty()) {
        engine::LogWarning("AuthenticationTest: no test code");
        return;
    }
    // Queries subtract 3 to reuse the ai values of the checks: case 4 asks about the identity that
    // case 1 submitted. Case 6 reports 1 and case 7 reports 0.
    if (index < 3) {
        const TestIdentity id = MakeTestIdentity(index);
        Authentication::GetIdCard(
            id.name, id.idNum, id.ai, [](const ResponseData& data) { LogResult(data, "认证成功"); },
            testCode);
    } else if (index < 6) {
        Authentication::QueryIdCard(
            MakeTestIdentity(index - 3).ai,
            [](const ResponseData& data) { LogResult(data, "查询成功"); }, testCode);
    } else {
        Authentication::Loginout(MakeTestIdentity(0).ai, kTestPi, index == 6 ? 1 : 0, testCode);
    }
}

void AuthenticationTest2::Describe(engine::ClassBuilder<AuthenticationTest2>& c) {
    c.handler("OnCheck", &AuthenticationTest2::OnCheck)
        .handler("OnQuery", &AuthenticationTest2::OnQuery)
        .handler("OnReportOnline", &AuthenticationTest2::OnReportOnline)
        .handler("OnReportOffline", &AuthenticationTest2::OnReportOffline);
}

namespace {

// The ai is a hash of a constant number, so each handler rebuilds the same value, and a query or
// report refers to the identity OnCheck sent.
TestIdentity Fixed() {
    TestIdentity id = MakeTestIdentity(9);
    id.ai = K_SDK::Tools::md5(id.idNum);
    return id;
}

}  // namespace

void AuthenticationTest2::OnCheck() {
    const TestIdentity id = Fixed();
    Authentication::GetIdCard(id.name, id.idNum, id.ai,
                              [](const ResponseData& data) { LogResult(data, "认证成功"); });
}

void AuthenticationTest2::OnQuery() {
    Authentication::QueryIdCard(Fixed().ai,
                                [](const ResponseData& data) { LogResult(data, "查询成功"); });
}

void AuthenticationTest2::OnReportOnline() {
    Authentication::Loginout(Fixed().ai, kTestPi, 1);
}

void AuthenticationTest2::OnReportOffline() {
    Authentication::Loginout(Fixed().ai, kTestPi, 0);
}

}  // namespace Korvane::Authentication
