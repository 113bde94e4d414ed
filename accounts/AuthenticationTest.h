// Developer components for a test scene's buttons: requests to the real-name service's test
// routes (with a test code) and to its normal routes, logging what comes back. Not part of
// the game.
#pragma once

#include <string>

#include "platform/engine/object.h"
#include "platform/engine/registry.h"

namespace Korvane::Authentication {

struct ResponseData;

// Eight cases: 0-2 checks and 3-5 queries with test identities and test ai values, 6 and 7
// behaviour reports (bt 1, then 0) with a test pi; each is sent with `testCode`.
class AuthenticationTest : public engine::Component {
    ENGINE_TYPE(AuthenticationTest, engine::Component)
  public:
    static constexpr int kCases = 8;
    static void Describe(engine::ClassBuilder<AuthenticationTest>& c);
    void RunCase(int index);

    std::string testCode;
};

// A check, a query and the two reports against the normal routes with one fixed identity.
class AuthenticationTest2 : public engine::Component {
    ENGINE_TYPE(AuthenticationTest2, engine::Component)
  public:
    static void Describe(engine::ClassBuilder<AuthenticationTest2>& c);
    void OnCheck();
    void OnQuery();
    void OnReportOnline();
    void OnReportOffline();
};

// The test identities: numbers made by the checksum rule, never real people's.
struct TestIdentity {
    std::string name;
    std::string idNum;
    std::string ai;
};
TestIdentity MakeTestIdentity(int which);
inline constexpr const char* kTestPi = "1fffbjzos82bs9cnyj1dna7d6d29zg4esnh99u";

void LogResult(const ResponseData& data, const char* success);

}  // namespace Korvane::Authentication
