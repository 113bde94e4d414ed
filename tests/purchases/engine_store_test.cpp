/*
 * These tests run the purchase code from the facade's calls down to a scriptable fake store,
 * advancing the game step by step so that time-outs, retries and delayed answers happen at chosen
 * points. The store is installed as shared global state, and the game picks it up when it boots. A
 * test that needs a different store therefore drops the running game, installs the new store and
 * then boots or restarts. Outcomes are checked from both ends: what the caller's callback
 * received, and what the store recorded as purchased, confirmed, restored or initialised.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/engine/scene_object.h"
#include "platform/vendor/fake_purchasing.h"
#include "purchases/IAP_Vexa.h"
#include "tests/purchases/purchase_fixture.h"

namespace purchase_test {
namespace {

namespace pkg = vendor::purchasing;
using Fake = pkg::FakePurchasingPackage;

// The game addresses products by its own short ids, not by these store ids: the tests buy gold60
// as "1", gold500 as "2" and weekly as "20", and see noads come back as "10".
constexpr const char* kGold60 = "com.korvane.puzzle.en.gold60";
constexpr const char* kGold500 = "com.korvane.puzzle.en.gold500";
constexpr const char* kNoAds = "com.korvane.puzzle.en.noads";
constexpr const char* kWeekly = "com.korvane.puzzle.en.weekly";

// The iOS channel's game against the scriptable store.
class EngineStore : public PurchaseRun {
  protected:
    // The store must be installed before the game boots, because initialisation runs against
    // whatever package is installed then. The empty fourth field is the receipt, so nothing is
    // owned at the start; the restore test fills it to make a product owned.
    EngineStore() {
        store = std::make_shared<Fake>();
        store->AddProduct({kGold60, "$0.99", "USD", "", std::nullopt});
        store->AddProduct({kGold500, "$5.99", "USD", "", std::nullopt});
        store->AddProduct({kNoAds, "$2.99", "USD", "", std::nullopt});
        store->AddProduct({kWeekly, "$1.99", "USD", "", std::nullopt});
        pkg::InstallPackage(store);
    }
    // The game goes first, while its store is still installed. The package and the server request
    // are then cleared because both are global and would otherwise carry over into the next test.
    ~EngineStore() override {
        run.reset();
        pkg::InstallPackage(nullptr);
        K_SDK::IAP_ServerCtr::SetRequest(nullptr);
    }
    // One step is enough for a store that starts at first try. A failed ASSERT here leaves only
    // this helper, not the test that called it.
    void Start() {
        Boot(ChannelID::IOS_EN);
        Steps(1);
        ASSERT_TRUE(Facade().IsInit());
    }
    // Looks for scene objects named after a product, such as "Validation_" plus the gold60 id,
    // which would mean that a finished purchase left its validation object behind.
    static bool ValidationLeft() {
        for (const char* id : {kGold60, kGold500, kNoAds, kWeekly})
            if (engine::FindObjectByName(std::string("Validation_") + id)) return true;
        return false;
    }

    std::shared_ptr<Fake> store;
};

TEST_F(EngineStore, APurchaseGoesFromOrderIdToGrantAndOnlyThenToTheStoresConfirmation) {
    Start();
    EXPECT_EQ(Facade().GetProdectPrice("2"), "$5.99");
    EXPECT_EQ(Facade().GetPriceCurrencyCode("2"), "USD");
    // The fixture's store knows four products, so a count of seven reflects what the game asks
    // for, not what the store can sell.
    EXPECT_EQ(store->configured().size(), 7u);
    // Starts at a value no real count reaches here, so the later comparison with 0 holds only if
    // the callback ran and saw nothing confirmed yet.
    std::size_t confirmedAtGrant = 99;
    std::vector<Answer> answers;
    Facade().BuyProduct("2", [&](bool ok, const IAPResult& r) {
        confirmedAtGrant = store->confirmed().size();
        answers.push_back({ok, r});
    });
    EXPECT_TRUE(VeilShown());
    ASSERT_EQ(store->purchases().size(), 1u);
    const std::string orderId = store->purchases()[0].payload;
    EXPECT_EQ(orderId.size(), 32u);
    EXPECT_EQ(store->purchases()[0].productId, kGold500);
    EXPECT_EQ(store->obfuscatedAccountIds(), (std::vector<std::string>{orderId}));
    Steps(5);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].ok);
    EXPECT_EQ(answers[0].result.ID, "2");
    EXPECT_EQ(answers[0].result.BuyNum, 500);
    ASSERT_TRUE(answers[0].result.receiptInfo.has_value());
    EXPECT_EQ(answers[0].result.receiptInfo->ServerOrderId, "");  // the outer wrapping
    // The caller is granted the goods before the store hears a confirmation. A purchase cut off
    // between the two stays unconfirmed at the store instead of being closed without a grant.
    EXPECT_EQ(confirmedAtGrant, 0u);
    EXPECT_EQ(store->confirmed(), (std::vector<std::string>{kGold500}));
    EXPECT_FALSE(VeilShown());
    EXPECT_FALSE(ValidationLeft());
}

TEST_F(EngineStore, StoreFailuresReachTheCallerWithTheirKind) {
    struct Case {
        pkg::PurchaseFailureReason reason;
        Kind kind;
        const char* message;
    };
    // Several reasons share one message, so the kind is what tells them apart. Cancelling and
    // unavailable purchasing have texts of their own.
    const Case cases[] = {
        {pkg::PurchaseFailureReason::PurchasingUnavailable, Kind::BILLING_UNAVAILABLE, "购买错误"},
        {pkg::PurchaseFailureReason::ExistingPurchasePending, Kind::ExistingPurchasePending,
         "未知错误"},
        {pkg::PurchaseFailureReason::ProductUnavailable, Kind::ProductUnavailable, "未知错误"},
        {pkg::PurchaseFailureReason::SignatureInvalid, Kind::SignatureInvalid, "未知错误"},
        {pkg::PurchaseFailureReason::UserCancelled, Kind::User_Canceled, "用户取消购买"},
        {pkg::PurchaseFailureReason::PaymentDeclined, Kind::PaymentDeclined, "未知错误"},
        {pkg::PurchaseFailureReason::DuplicateTransaction, Kind::DuplicateTransaction, "未知错误"},
        {pkg::PurchaseFailureReason::Unknown, Kind::Other, "未知错误"},
    };
    Start();
    // All cases run in one game session, so each round also shows that the previous failure left
    // nothing behind that blocks the next purchase.
    for (const Case& c : cases) {
        SCOPED_TRACE(pkg::ReasonName(c.reason));
        store->SetOutcome(kGold60, Fake::Outcome::Fail, c.reason);
        auto answers = Buy("1");
        Steps(3);
        ASSERT_EQ(answers->size(), 1u);
        EXPECT_FALSE(answers->at(0).ok);
        EXPECT_EQ(answers->at(0).result.errorType, c.kind);
        EXPECT_EQ(answers->at(0).result.errorMsg, c.message);
        EXPECT_FALSE(VeilShown());
    }
    EXPECT_TRUE(store->confirmed().empty());
}

TEST_F(EngineStore, AStoreThatNeverAnswersTimesOutInRealTimeAndItsLateSuccessIsRepaired) {
    Start();
    // The store accepts the purchase but holds its answer until CompleteHeldPurchase releases it.
    store->SetOutcome(kGold500, Fake::Outcome::NeverAnswer);
    auto answers = Buy("2");
    // The game is paused; the time-out still counts.
    engine::Time::set_timeScale(0);
    // The limit lies between step 1799 and step 1801: the first check is just short of it, the
    // second just past.
    Steps(1799);
    EXPECT_TRUE(answers->empty());
    EXPECT_TRUE(VeilShown());
    Steps(2);
    ASSERT_EQ(answers->size(), 1u);
    EXPECT_EQ(answers->at(0).result.errorType, Kind::TimeOut);
    EXPECT_EQ(answers->at(0).result.errorMsg, "购买超时,自动取消");
    EXPECT_FALSE(VeilShown());
    engine::Time::set_timeScale(1);

    // The store answers after all: the purchase is granted through repair, after a restart.
    store->CompleteHeldPurchase(kGold500);
    Steps(3);
    // The caller was already told of the time-out, so its callback must not run a second time. The
    // late success goes onto the result stack instead, and can be confirmed to the store because
    // it is kept there for repair.
    EXPECT_EQ(answers->size(), 1u);
    ASSERT_EQ(IAPManager::buyResultStack().size(), 1u);
    EXPECT_EQ(store->confirmed(), (std::vector<std::string>{kGold500}));
    Restart(ChannelID::IOS_EN);
    std::vector<IAPResult> repaired;
    // The handler is set after the restart so that it belongs to the new game, which then delivers
    // the stacked purchase through it.
    Facade().OnExtraGameData = [&](bool, const IAPResult& r) { repaired.push_back(r); };
    Steps(3);
    ASSERT_EQ(repaired.size(), 1u);
    EXPECT_EQ(repaired[0].ID, "2");
    EXPECT_EQ(repaired[0].BuyNum, 500);
    EXPECT_FALSE(repaired[0].receipt.empty());
}

TEST_F(EngineStore, ServerRefusalsEndThePurchaseWithoutConfirmingIt) {
    struct Case {
        const char* name;
        std::string orderId;
        bool valid;
        bool completed;
        Kind kind;
        std::size_t storePurchases;
    };
    // Each row fails one stage later than the row before. Without an order id the store is never
    // asked, hence 0 purchases; the other two rows fail after the store has sold, hence 1.
    const Case cases[] = {
        {"no order id", "", true, true, Kind::API_SERVER_ORDER_ERORR, 0},
        {"receipt rejected", "order-1", false, true, Kind::API_SERVER_ORDER_VERIFY_ERORR, 1},
        {"completion refused", "order-2", true, false, Kind::API_SERVER_ORDER_FINISH_ERORR, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run.reset();
        store = std::make_shared<Fake>();
        store->AddProduct({kGold60, "$0.99", "USD", "", std::nullopt});
        pkg::InstallPackage(store);
        auto request = std::make_shared<K_SDK::IAPRequest>();
        std::vector<std::string> asked;
        // The three server callbacks answer at once and log their call in order, so a full run
        // reads order, verify, complete.
        request->RequestGetIapOrder = [&](const std::string& pid, auto cb) {
            asked.push_back("order " + pid);
            cb(c.orderId);
        };
        request->RequestVerificationReceiptData = [&](const std::string&, const std::string& r,
                                                      auto cb) {
            // Checks that the order id given out in the first call comes back inside the receipt.
            // An empty id would match any text, but that case ends before verification.
            asked.push_back("verify " + std::string(r.find(c.orderId) != std::string::npos
                                                        ? "carries order"
                                                        : "lacks order"));
            cb(K_SDK::VerificationReceiptResult(c.valid));
        };
        request->RequestCompletionOrder = [&](const std::string& orderId, const std::string&,
                                              auto cb) {
            asked.push_back("complete " + orderId);
            cb(c.completed);
        };
        // The request has to be in place before the purchase code initialises, so it is handed
        // over through the fixture's hook and not after the restart.
        beforeInit = [request] { K_SDK::IAP_ServerCtr::SetRequest(request); };
        Restart(ChannelID::IOS_EN);
        Steps(1);
        auto answers = Buy("1");
        Steps(5);
        ASSERT_EQ(answers->size(), 1u);
        EXPECT_EQ(answers->at(0).result.errorType, c.kind);
        EXPECT_EQ(store->purchases().size(), c.storePurchases);
        EXPECT_TRUE(store->confirmed().empty());
        EXPECT_FALSE(VeilShown());
        // With no store purchase the log holds just the order entry, and at(1) would throw.
        if (c.storePurchases) {
            EXPECT_EQ(asked.at(1), "verify carries order");
        }
    }
}

TEST_F(EngineStore, StartFailuresRetryWithAGrowingPauseUpToACap) {
    // Three failures mean that the fourth attempt succeeds. Counted in steps from boot, the second
    // attempt falls within the first 3, the third between 11 and 14, and the fourth between 31 and
    // 36, so each pause is longer than the last.
    store->FailInitialisations(3, pkg::InitializationFailureReason::NoProductsAvailable);
    Boot(ChannelID::IOS_EN);
    Steps(3);
    // The first retry comes at once.
    EXPECT_EQ(store->initialisations(), 2);
    Steps(8);
    EXPECT_EQ(store->initialisations(), 2);
    Steps(3);
    EXPECT_EQ(store->initialisations(), 3);
    Steps(17);
    EXPECT_EQ(store->initialisations(), 3);
    Steps(5);
    EXPECT_EQ(store->initialisations(), 4);
    Steps(2);
    EXPECT_TRUE(Facade().IsInit());

    // A store that never starts is asked again at most once a minute.
    run.reset();
    store = std::make_shared<Fake>();
    store->FailInitialisations(1000, pkg::InitializationFailureReason::PurchasingUnavailable);
    pkg::InstallPackage(store);
    Restart(ChannelID::IOS_EN);
    // Long one-second steps let the growing pause reach its cap before counting begins. From
    // there, 59 seconds may hold one attempt at most, and 121 seconds must hold at least one.
    Steps(2500, 1.0f);
    const int before = store->initialisations();
    Steps(59, 1.0f);
    EXPECT_LE(store->initialisations(), before + 1);
    Steps(62, 1.0f);
    EXPECT_GE(store->initialisations(), before + 1);
    EXPECT_FALSE(Facade().IsInit());
}

TEST_F(EngineStore, ReportsFromTheStoresOwnThreadReachTheGameOnTheMainThread) {
    // Set before the start, so that the initialisation report also comes from the worker thread.
    store->SetFromWorkerThread(true);
    Start();
    const auto mainThread = std::this_thread::get_id();
    // A default thread id equals no running thread, so the comparison fails if the callback never
    // runs.
    std::thread::id answeredOn;
    bool ok = false;
    Facade().BuyProduct("2", [&](bool success, const IAPResult&) {
        ok = success;
        answeredOn = std::this_thread::get_id();
    });
    Steps(5);
    EXPECT_TRUE(ok);
    EXPECT_EQ(answeredOn, mainThread);
}

TEST_F(EngineStore, RestoreRevalidatesOwnedProductsAndAnswersTwoSecondsLater) {
    run.reset();
    store = std::make_shared<Fake>();
    // The filled receipt makes this product already owned, which gives the restore something to
    // report.
    store->AddProduct(
        {kNoAds, "$2.99", "USD", Fake::MakeReceipt(kNoAds, "GPA.old", "old-order"), std::nullopt});
    pkg::InstallPackage(store);
    Start();
    // The restore at start reports the owned product: it waits for repair.
    Steps(3);
    ASSERT_EQ(IAPManager::buyResultStack().size(), 1u);
    EXPECT_EQ(IAPManager::buyResultStack()[0].ID, "10");

    std::vector<std::string> restored;
    Facade().RestoreTransactions([&](bool ok, const std::string& error) {
        restored.push_back(std::string(ok ? "ok" : "failed") + ":" + error);
    });
    EXPECT_TRUE(VeilShown());
    // The answer is due after about 20 steps: 15 are too few, 25 are enough.
    Steps(15);
    EXPECT_TRUE(restored.empty());
    Steps(10);
    EXPECT_EQ(restored, (std::vector<std::string>{"ok:"}));
    EXPECT_FALSE(VeilShown());
    // One restore came from the start and one from the explicit call.
    EXPECT_EQ(store->restores(), 2);
    // Reported again, but kept once.
    EXPECT_EQ(IAPManager::buyResultStack().size(), 1u);
}

TEST_F(EngineStore, SubscriptionsNeedTheReadersWord) {
    struct Case {
        const char* name;
        std::optional<pkg::SubscriptionInfo> reader;
        bool ok;
    };
    // A successful store purchase is not enough for a subscription. A reader that denies it and a
    // reader with no data both end in the same general failure, with no subscription info kept.
    const Case cases[] = {
        {"reader says subscribed", pkg::SubscriptionInfo{kWeekly, true, false, 1735689600, 0},
         true},
        {"reader says not subscribed", pkg::SubscriptionInfo{kWeekly, false, false, 0, 0}, false},
        {"reader has nothing", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run.reset();
        store = std::make_shared<Fake>();
        store->AddProduct({kWeekly, "$1.99", "USD", "", c.reader});
        pkg::InstallPackage(store);
        Restart(ChannelID::IOS_EN);
        Steps(1);
        auto answers = Buy("20");
        Steps(5);
        ASSERT_EQ(answers->size(), 1u);
        EXPECT_EQ(answers->at(0).ok, c.ok);
        auto info = Facade().GetSubscriptionInfoByID("20");
        EXPECT_EQ(info.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(info->purchaseDate, 1735689600);
            EXPECT_TRUE(info->is_auto_renewing);
        } else {
            EXPECT_EQ(answers->at(0).result.errorType, Kind::Other);
            EXPECT_EQ(answers->at(0).result.errorMsg, "未知错误");
        }
    }
}

// The expiry comes from the store's subscription reader, not from the receipt text, which is a
// mere placeholder word here. An empty receipt stops the lookup, so the expiry stays 0 and the
// result does not count as a subscription, even though the reader knows the product.
TEST_F(EngineStore, AServerLayerReadsExpiryFromTheSubscriptionReader) {
    run.reset();
    store = std::make_shared<Fake>();
    store->AddProduct({kWeekly, "$1.99", "USD", "",
                       pkg::SubscriptionInfo{kWeekly, true, true, 1735689600, 1736294400}});
    pkg::InstallPackage(store);
    Start();
    K_SDK::VerificationReceiptResult subscribed(true);
    subscribed.UpdateSubInfo("receipt", kWeekly);
    EXPECT_EQ(subscribed.ExpireTime, 1736294400);
    EXPECT_TRUE(subscribed.IsSub);
    K_SDK::VerificationReceiptResult noReceipt(true);
    noReceipt.UpdateSubInfo("", kWeekly);
    EXPECT_EQ(noReceipt.ExpireTime, 0);
    EXPECT_FALSE(noReceipt.IsSub);
}

}  // namespace
}  // namespace purchase_test
