// The game as it starts, for the rating and version-check tests: the game's service set, the
// shipped resources, the chosen channel, the first scene with its start-up hooks and the
// service facade's start (analytics reporting ready), with the review service simulated and
// web traffic allowed to loopback peers. Game time moves only through the steps.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "feedback/RateMgr.h"
#include "platform/engine/ui/selectable.h"
#include "platform/vendor/fake_review_service.h"
#include "platform/web/web_settings.h"
#include "tests/analytics/analytics_fixture.h"
#include "tests/support/case_names.h"

namespace feedback_test {

using analytics_test::ChannelID;

class FeedbackRun : public analytics_test::AnalyticsRun {
  protected:
    FeedbackRun() {
        review = std::make_shared<vendor::FakeReviewService>();
        vendor::ReviewService::SetCurrent(review);
    }
    ~FeedbackRun() override {
        if (engine::Engine::Current()) web::ClearReachabilityOverride();
        vendor::ReviewService::SetCurrent(nullptr);
    }

    // Starts on the channel with analytics reporting ready, a frame in.
    void Start(ChannelID channel) {
        SetAnalyzeAsset(K_SDK::ChannelIDName(channel), AnalyzeJson("td-app-1"));
        K_SDK::AnalyticsServices::Get().isAuth = [] { return true; };
        if (!run) NewEngine();
        web::OverrideReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
        Boot(channel);
        FromJava("onTalkingDataIntSuc");
        Steps(1);
    }
    double GameTime() const { return run->time().time; }
    // Steps of dt until the game time has moved by seconds.
    void Advance(double seconds, float dt = 0.1f) {
        const double until = GameTime() + seconds - 1e-6;
        while (GameTime() < until)
            run->Step(dt);
    }
    // Steps until pred holds, waiting in real time for loopback answers while a transfer is
    // in flight and moving game time only when none is.
    bool PumpUntil(const std::function<bool()>& pred, double budget = 5) {
        const auto start = std::chrono::steady_clock::now();
        while (!pred()) {
            if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(budget))
                return false;
            const bool busy = web::InFlightCount() > 0;
            if (busy) web::WaitForTraffic(5);
            run->Step(busy ? 0.0f : 0.1f);
        }
        return true;
    }
    static void Click(engine::SceneObject* root, std::string_view path) {
        ASSERT_NE(root, nullptr);
        engine::SceneObject* o = root->Find(path);
        ASSERT_NE(o, nullptr) << path;
        auto* b = o->GetComponent<engine::Button>();
        ASSERT_NE(b, nullptr) << path;
        b->onClick.Invoke();
    }
    // The review manager the start-up made, without making one.
    static K_SDK::RateMgr* Rate() { return engine::FindObjectOfType<K_SDK::RateMgr>(); }

    std::shared_ptr<vendor::FakeReviewService> review;
};

}  // namespace feedback_test
