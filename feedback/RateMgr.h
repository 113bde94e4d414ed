// The store's in-app review on the GooglePlay channel: a review ticket is fetched soon after
// start-up, and ShowReview launches the review with it and then opens the store's rating page.
// Only one ticket request loop runs at a time.
#pragma once

#include <memory>
#include <string>

#include "core/MonoSingleton.h"
#include "platform/engine/routine.h"
#include "platform/vendor/review_service.h"

namespace K_SDK {

class RateMgr : public Korvane::Core::MonoSingleton<RateMgr> {
  public:
    // Game seconds after start before the first ticket is asked for, and between requests.
    static constexpr float kSetUpDelay = 3.0f;
    static constexpr float kRetryDelay = 3.0f;
    // Failed requests a review launch waits through before it opens the store page alone.
    static constexpr int kLaunchTicketTries = 3;

    // Registers the popup's type and the start-up hook; once per process.
    static void Install();
    // The start-up hook after the first scene load: makes the singleton.
    static void OnAfterSceneLoadRuntimeMethod();
    void Init() {}
    // url is not used.
    void ShowReview(const std::string& url);

    static std::shared_ptr<vendor::ReviewService>& _reviewManager();
    std::shared_ptr<vendor::ReviewTicket> _playReviewInfo;

    bool IsRequesting() const { return requestLoop_.running(); }
    bool IsLaunching() const { return launch_.running(); }

    void Start() override;

  private:
    void SetUp();
    // Starts the request loop unless one runs; maxTries 0 asks until a ticket comes.
    void StartRequests(int maxTries);
    engine::Routine IReqReview();
    engine::Routine LaunchReviewFlow();

    engine::RoutineHandle requestLoop_;
    engine::RoutineHandle launch_;
    int failedRequests_ = 0;
    int requestCap_ = 0;  // tries of the running loop; 0: until a ticket comes
};

}  // namespace K_SDK
