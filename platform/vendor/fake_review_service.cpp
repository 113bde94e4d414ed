/*
 * Answers review requests and launches from two queues of scripted error codes and records the
 * calls. Each call takes the next code of its own queue and wraps it in an operation that holds
 * the answer back until the engine's frame count has moved on. One lock covers the queues, the
 * records and the ticket counter; an operation uses none of these, so it can outlive the service.
 */
#include "platform/vendor/fake_review_service.h"

#include <utility>

#include "platform/engine/engine.h"

namespace vendor {

namespace {

std::int64_t FrameNow() {
    engine::Engine* e = engine::Engine::Current();
    return e ? e->time().frameCount : 0;
}

// Ends once the engine has moved past the frame it was made in; with no engine running it is
// ended from the start, as nothing could ever move it on.
class FrameOperation : public ReviewOperation {
  public:
    FrameOperation(ReviewErrorCode error, std::shared_ptr<ReviewTicket> ticket)
        : madeIn_(FrameNow()), error_(error), ticket_(std::move(ticket)) {}

    bool isDone() const override {
        engine::Engine* e = engine::Engine::Current();
        // Strictly greater, so an operation made in frame 10 stays pending for the rest of that
        // frame and is done from frame 11.
        return !e || e->time().frameCount > madeIn_;
    }
    // A pending operation also reads as NoError, so a caller must check isDone before taking it
    // for success.
    ReviewErrorCode Error() const override { return isDone() ? error_ : ReviewErrorCode::NoError; }
    std::shared_ptr<ReviewTicket> GetResult() const override {
        return isDone() ? ticket_ : nullptr;
    }

  private:
    std::int64_t madeIn_;
    ReviewErrorCode error_;
    std::shared_ptr<ReviewTicket> ticket_;
};

}  // namespace

void FakeReviewService::ScriptRequests(const std::vector<ReviewErrorCode>& codes) {
    std::lock_guard guard(lock_);
    requestScript_.insert(requestScript_.end(), codes.begin(), codes.end());
}

void FakeReviewService::ScriptLaunches(const std::vector<ReviewErrorCode>& codes) {
    std::lock_guard guard(lock_);
    launchScript_.insert(launchScript_.end(), codes.begin(), codes.end());
}

int FakeReviewService::requests() const {
    std::lock_guard guard(lock_);
    return requests_;
}

std::vector<double> FakeReviewService::requestTimes() const {
    std::lock_guard guard(lock_);
    return requestTimes_;
}

std::vector<std::int64_t> FakeReviewService::launchedTickets() const {
    std::lock_guard guard(lock_);
    return launched_;
}

// Shortens the script it is given. The caller must already hold lock_, which is not recursive and
// so is not taken here.
ReviewErrorCode FakeReviewService::Next(std::deque<ReviewErrorCode>& script) {
    if (script.empty()) return ReviewErrorCode::NoError;
    const ReviewErrorCode code = script.front();
    script.pop_front();
    return code;
}

std::shared_ptr<ReviewOperation> FakeReviewService::RequestReviewFlow() {
    std::lock_guard guard(lock_);
    ++requests_;
    engine::Engine* e = engine::Engine::Current();
    requestTimes_.push_back(e ? e->time().time : 0);
    const ReviewErrorCode code = Next(requestScript_);
    std::shared_ptr<ReviewTicket> ticket;
    // Only a granted request uses up a serial: with RequestRefused, NoError scripted on a new
    // service, the second call gets serial 1.
    if (code == ReviewErrorCode::NoError)
        ticket = std::make_shared<ReviewTicket>(ReviewTicket{++lastSerial_});
    return std::make_shared<FrameOperation>(code, std::move(ticket));
}

std::shared_ptr<ReviewOperation> FakeReviewService::LaunchReviewFlow(
    std::shared_ptr<ReviewTicket> ticket) {
    std::lock_guard guard(lock_);
    launched_.push_back(ticket ? ticket->serial : 0);
    ReviewErrorCode code = Next(launchScript_);
    // The script has already given up its entry by now, so a launch without a ticket still uses
    // one.
    if (!ticket) code = ReviewErrorCode::InvalidRequest;
    return std::make_shared<FrameOperation>(code, nullptr);
}

}  // namespace vendor
