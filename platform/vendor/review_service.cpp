/*
 * Keeps the process's one review service in a locked slot, fills that slot with a simulated
 * service when it is found empty, and names the error codes. Callers get shared ownership, so a
 * service they already hold survives being replaced.
 */
#include "platform/vendor/review_service.h"

#include <mutex>
#include <utility>

#include "platform/vendor/fake_review_service.h"

namespace vendor {

namespace {

struct CurrentService {
    std::mutex lock;
    std::shared_ptr<ReviewService> service;
};

CurrentService& Slot() {
    static CurrentService slot;
    return slot;
}

}  // namespace

const char* ReviewErrorCodeName(ReviewErrorCode code) {
    switch (code) {
        case ReviewErrorCode::NoError:
            return "NoError";
        case ReviewErrorCode::RequestRefused:
            return "RequestRefused";
        case ReviewErrorCode::LaunchFailed:
            return "LaunchFailed";
        case ReviewErrorCode::StoreMissing:
            return "StoreMissing";
        case ReviewErrorCode::InvalidRequest:
            return "InvalidRequest";
        case ReviewErrorCode::NetworkError:
            return "NetworkError";
        case ReviewErrorCode::TooOld:
            return "TooOld";
    }
    return "RequestRefused";
}

std::shared_ptr<ReviewService> ReviewService::Current() {
    CurrentService& slot = Slot();
    std::lock_guard guard(slot.lock);
    // Checked and filled under the same lock, so two threads asking first get the same service and
    // share its scripts and records.
    if (!slot.service) slot.service = std::make_shared<FakeReviewService>();
    return slot.service;
}

void ReviewService::SetCurrent(std::shared_ptr<ReviewService> service) {
    CurrentService& slot = Slot();
    std::lock_guard guard(slot.lock);
    // Null is allowed: the next Current call then makes a new simulated service, with empty
    // scripts and counts back at zero.
    slot.service = std::move(service);
}

}  // namespace vendor
