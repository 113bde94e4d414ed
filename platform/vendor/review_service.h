// The store's in-app review service as the game sees it: ask for a review ticket, then launch
// the review flow with it. Each call gives an asynchronous operation that a routine can wait
// on and that ends with an error code. The process has one current service; off a device it
// is the simulated one (fake_review_service.h).
#pragma once

#include <cstdint>
#include <memory>

namespace vendor {

enum class ReviewErrorCode {
    NoError = 0,
    RequestRefused = 1,  // the store would not give a ticket now
    LaunchFailed = 2,    // the review could not be shown
    StoreMissing = 3,    // no store app on the device
    InvalidRequest = 4,  // a launch without a ticket
    NetworkError = 5,
    TooOld = 6,  // the store app is too old for in-app reviews
};

// The code's member name ("NetworkError"); a value without one gives "RequestRefused".
const char* ReviewErrorCodeName(ReviewErrorCode code);

// What a granted request gives: it allows one launch of the review flow.
struct ReviewTicket {
    std::int64_t serial = 0;
};

// One call in progress. It ends on a frame later than the one it was made in.
class ReviewOperation {
  public:
    virtual ~ReviewOperation() = default;
    virtual bool isDone() const = 0;
    // NoError until done.
    virtual ReviewErrorCode Error() const = 0;
    // The ticket of a granted request; none otherwise (and for a launch).
    virtual std::shared_ptr<ReviewTicket> GetResult() const = 0;
};

class ReviewService {
  public:
    virtual ~ReviewService() = default;

    // The service that is current in this process: the one installed, else a simulated one
    // made on first use that grants every call.
    static std::shared_ptr<ReviewService> Current();
    static void SetCurrent(std::shared_ptr<ReviewService> service);

    virtual std::shared_ptr<ReviewOperation> RequestReviewFlow() = 0;
    // A launch without a ticket ends with InvalidRequest.
    virtual std::shared_ptr<ReviewOperation> LaunchReviewFlow(
        std::shared_ptr<ReviewTicket> ticket) = 0;
};

}  // namespace vendor
