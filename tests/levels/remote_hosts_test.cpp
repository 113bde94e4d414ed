// The game started with its remote-peer setting reaches every host it names at start-up on
// loopback: the time servers answer from a loopback peer, and no name is looked up.
#include <cstdlib>
#include <string>

#include "net/GetServerTime.h"
#include "platform/web/web_settings.h"
#include "tests/fakes/sntp_server.h"
#include "tests/levels/level_fixture.h"

namespace level_test {
namespace {

constexpr std::int64_t kPeerTime = 1'800'000'000;

class RemoteHosts : public LevelGame {
  protected:
    void SetUp() override {
        ASSERT_TRUE(peer.ok());
        peer.SetTime(kPeerTime);
        // Set as a launcher would, before the game starts.
        before = web::RemotePeerFromEnvironment();
        ::setenv(web::kRemotePeerVariable, peer.entry().c_str(), 1);
        LevelGame::SetUp();
    }
    void TearDown() override {
        LevelGame::TearDown();
        ::setenv(web::kRemotePeerVariable, before.c_str(), 1);
    }

    fakes::SntpServer peer;
    std::string before;
};

TEST_F(RemoteHosts, EveryHostNamedAtStartUpIsReachedOnLoopback) {
    if (web::ProbeReachability() == engine::NetworkReachability::NotReachable)
        GTEST_SKIP() << "the game samples the time only with a network";
    // Every named time server lands on the one peer, so the first two reports agree.
    ASSERT_TRUE(StepUntil([] { return K_SDK::GetServerTime::IsGetServerTime(); }, 10))
        << "requests at the peer: " << peer.requests();
    EXPECT_GE(peer.requests(), 2);
    EXPECT_GE(K_SDK::GetServerTime::NTPServerTime(), kPeerTime - 20);
    EXPECT_LE(K_SDK::GetServerTime::NTPServerTime(), kPeerTime);
    // The web services' hosts meet the peer's closed TCP port, never the resolver.
    OpenLevel(1);
    StepSeconds(3);
    EXPECT_FALSE(log.Contains(engine::LogType::Warning, "Cannot resolve")) << Complaints(log);
}

}  // namespace
}  // namespace level_test
