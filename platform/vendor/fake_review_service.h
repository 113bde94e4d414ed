// A scriptable review service: the error codes of the coming requests and launches are set per
// call ("fail, fail, then grant"); once a script runs out, calls succeed. Every operation ends
// on a frame after the one it was made in, as the store's answers come back asynchronously.
// It records what the game asked of it.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/vendor/review_service.h"

namespace vendor {

class FakeReviewService : public ReviewService {
  public:
    // Appended to what is left of the scripts.
    void ScriptRequests(const std::vector<ReviewErrorCode>& codes);
    void ScriptLaunches(const std::vector<ReviewErrorCode>& codes);

    int requests() const;
    // The engine's game time at each request.
    std::vector<double> requestTimes() const;
    // The tickets the launches were given, by serial (0: none).
    std::vector<std::int64_t> launchedTickets() const;

    std::shared_ptr<ReviewOperation> RequestReviewFlow() override;
    std::shared_ptr<ReviewOperation> LaunchReviewFlow(
        std::shared_ptr<ReviewTicket> ticket) override;

  private:
    ReviewErrorCode Next(std::deque<ReviewErrorCode>& script);

    mutable std::mutex lock_;
    std::deque<ReviewErrorCode> requestScript_;
    std::deque<ReviewErrorCode> launchScript_;
    int requests_ = 0;
    std::vector<double> requestTimes_;
    std::int64_t lastSerial_ = 0;
    std::vector<std::int64_t> launched_;
};

}  // namespace vendor
