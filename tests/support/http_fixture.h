// The fixture of tests that talk HTTP to loopback peers: an engine, a log capture, and a frame
// pump that waits for loopback answers in real time while game time moves only when no
// transfer is in flight.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "net/HttpBase.h"
#include "net/HttpRet.h"
#include "platform/engine/application.h"
#include "platform/web/web_settings.h"
#include "tests/fakes/http_server.h"
#include "tests/support/engine_fixture.h"

namespace nettest {

// What a request's callback saw; the text is read inside the callback, as callers must.
struct Seen {
    int calls = 0;
    std::optional<Korvane::Core::HttpRet> ret;
    std::string text;
    std::string msg;

    Korvane::Core::HttpCallBack Callback() {
        return [this](Korvane::Core::HttpRet& r) {
            ++calls;
            text = r.text();
            msg = r.msg();
            ret.emplace(r);
        };
    }
};

class HttpFixture : public test_support::EngineTest {
  protected:
    void SetUp() override {
        web::OverrideReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
    }

    // Steps until pred holds or the real-time budget runs out.
    bool Pump(const std::function<bool()>& pred, float idleDt = 0.1f, double budget = 5) {
        const auto start = std::chrono::steady_clock::now();
        while (!pred()) {
            if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(budget))
                return false;
            const bool busy = web::InFlightCount() > 0;
            if (busy) web::WaitForTraffic(5);
            engine.Step(busy ? 0.0f : idleDt);
        }
        return true;
    }
    bool PumpUntilCalled(const Seen& seen, double budget = 5) {
        return Pump([&] { return seen.calls > 0; }, 0.1f, budget);
    }
    // A few more frames, game time moving, to catch anything delivered late.
    void Settle(int frames = 30, float dt = 0.5f) {
        for (int i = 0; i < frames; ++i)
            engine.Step(dt);
    }
    void TrustTestCa(const fakes::HttpServer& server, bool trust = true) {
        web::Settings().hostRemap.push_back(
            {server.HostPort(), "127.0.0.1:" + std::to_string(server.port())});
        if (trust) web::Settings().caFile = fakes::TestCertificates::Get().caFile;
    }
    static std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
};

}  // namespace nettest
