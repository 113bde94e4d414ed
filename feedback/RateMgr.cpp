/*
 * Asks Google Play for an in-app review ticket ahead of time and spends it when the game wants a
 * rating. After the first scene load a delayed SetUp starts a request loop, which retries until it
 * holds a ticket. ShowReview launches a second routine that uses the stored ticket or waits a
 * limited time for one, then opens the store page. The two routines share the ticket, the try cap
 * and the failure count, and at most one request loop runs at a time.
 */
#include "feedback/RateMgr.h"

#include <exception>
#include <mutex>

#include "core/RunLocal.h"
#include "core/TimeMgr.h"
#include "core/tools.h"
#include "feedback/Pop_Rate.h"
#include "platform/engine/log.h"
#include "platform/engine/registry.h"
#include "platform/engine/startup.h"

namespace K_SDK {

void RateMgr::Install() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto& registry = engine::TypeRegistry::Get();
        registry.Register<Pop_Rate>();
        registry.AddStartupHook(engine::StartupMoment::AfterSceneLoad,
                                "RateMgr.OnAfterSceneLoadRuntimeMethod",
                                &RateMgr::OnAfterSceneLoadRuntimeMethod);
    });
}

void RateMgr::OnAfterSceneLoadRuntimeMethod() {
    if (RateMgr* mgr = Instance()) mgr->Init();
}

std::shared_ptr<vendor::ReviewService>& RateMgr::_reviewManager() {
    static Korvane::Core::RunLocal<std::shared_ptr<vendor::ReviewService>> manager;
    return manager.get();
}

void RateMgr::Start() {
    auto* timeMgr = Korvane::Core::TimeMgr::Instance();
    if (!timeMgr) return;
    // The update callback can outlive this object, so it holds a Ref and checks it instead of
    // capturing this.
    engine::Ref<RateMgr> self(this);
    float counter = 0;
    timeMgr->ActionUpdate([self, counter](float deltaTime) mutable {
        counter += deltaTime;
        // Returns false while the delay runs. Once it is exceeded, SetUp gets a single attempt and
        // the result is true, even if it threw or the manager is gone.
        if (counter <= kSetUpDelay) return false;
        try {
            if (RateMgr* mgr = self.get()) mgr->SetUp();
        } catch (const std::exception&) {
            // The review is optional: without it the game goes on.
        }
        return true;
    });
}

void RateMgr::SetUp() {
    if (Tools::Channel() != ChannelID::GooglePlay) return;
    _reviewManager() = vendor::ReviewService::Current();
    // Zero means no cap: this loop goes on until a ticket arrives.
    StartRequests(0);
}

void RateMgr::StartRequests(int maxTries) {
    if (requestLoop_.running()) {
        // A launch's few tries become the start-up's endless ones; never the other way.
        if (maxTries == 0) requestCap_ = 0;
        return;
    }
    // The cap is a member, not an argument of the routine, so a loop already running sees a
    // changed value at its next failure.
    requestCap_ = maxTries;
    requestLoop_ = engine::StartRoutine(this, IReqReview(), "IReqReview");
}

engine::Routine RateMgr::IReqReview() {
    for (int tries = 1;; ++tries) {
        // The local copy keeps the service alive while the routine is suspended on the request.
        const std::shared_ptr<vendor::ReviewService> manager = _reviewManager();
        // With no service the loop ends at once, which also releases a launch waiting on
        // requestLoop_.
        if (!manager) co_return;
        std::shared_ptr<vendor::ReviewOperation> request = manager->RequestReviewFlow();
        co_await request;
        if (request->Error() == vendor::ReviewErrorCode::NoError) {
            _playReviewInfo = request->GetResult();
            co_return;
        }
        // Counts failures across loops, unlike tries, which starts again with each loop.
        // LaunchReviewFlow measures its own patience by the difference.
        ++failedRequests_;
        engine::LogInfo(std::string("Google RequestReviewFlow : ") +
                        vendor::ReviewErrorCodeName(request->Error()));
        // With a cap of 3 the third failure ends the loop without a further delay; with 0 this
        // test never succeeds.
        if (requestCap_ > 0 && tries >= requestCap_) co_return;
        co_await engine::WaitForSeconds(kRetryDelay);
    }
}

void RateMgr::ShowReview(const std::string& /*url*/) {
    launch_ = engine::StartRoutine(this, LaunchReviewFlow(), "LaunchReviewFlow");
}

engine::Routine RateMgr::LaunchReviewFlow() {
    if (Tools::Channel() == ChannelID::GooglePlay) {
        if (!_reviewManager()) _reviewManager() = vendor::ReviewService::Current();
        if (!_playReviewInfo) {
            // Joins the loop already asking (the start-up one asks for ever) rather than
            // starting a second one, and stops waiting after a few failures of its own.
            const int failedBefore = failedRequests_;
            StartRequests(kLaunchTicketTries);
            // Ends on a ticket, on a stopped loop, or after enough new failures. If 5 requests had
            // failed before, the count must reach 5 plus kLaunchTicketTries, so earlier failures
            // don't shorten the wait.
            co_await engine::WaitUntil([this, failedBefore] {
                return _playReviewInfo || !requestLoop_.running() ||
                       failedRequests_ - failedBefore >= kLaunchTicketTries;
            });
        }
        // Tested again because the wait can also end without a ticket.
        if (std::shared_ptr<vendor::ReviewTicket> ticket = _playReviewInfo) {
            std::shared_ptr<vendor::ReviewOperation> launch =
                _reviewManager()->LaunchReviewFlow(ticket);
            co_await launch;
            engine::LogInfo(std::string("===启用评价结果: ") +
                            vendor::ReviewErrorCodeName(launch->Error()));
            // The ticket is dropped whatever the launch returned, so the next ShowReview has to
            // obtain a fresh one.
            _playReviewInfo = nullptr;
        } else {
            engine::LogInfo("Google RequestReviewFlow : no review ticket after " +
                            std::to_string(kLaunchTicketTries) + " tries, opening the store page");
        }
    }
    // Every path that completes gets here; on channels other than Google Play this is the whole
    // flow.
    Tools::OpenRater();
}

}  // namespace K_SDK
