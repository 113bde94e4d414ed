/*
 * Runs the Google Play channel against a simulated billing class. A test scripts product details,
 * owned purchases or outcomes first, then starts the game and steps it, since what the Java side
 * reports reaches the game in a later frame. A paid order is validated, granted to the caller and
 * then confirmed to the store. Successes that nobody is waiting for end up on
 * IAPManager::buyResultStack.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/engine/prefs.h"
#include "platform/engine/scene_object.h"
#include "platform/java/sim_purchasing.h"
#include "purchases/IAP_Google.h"
#include "tests/purchases/purchase_fixture.h"

namespace purchase_test {
namespace {

using java::SimBillingClass;

// The store's product names. Tests buy by catalogue id instead: gold60 is "1", gold500 is "2",
// noads is "10" and weekly is "20".
constexpr const char* kGold60 = "com.korvane.puzzle.gold60";
constexpr const char* kGold500 = "com.korvane.puzzle.gold500";
constexpr const char* kNoAds = "com.korvane.puzzle.noads";
constexpr const char* kWeekly = "com.korvane.puzzle.weekly";

std::string InappDetail(const std::string& id, const std::string& title, const std::string& price,
                        const std::string& currency) {
    // The amount in micros is fixed at 5990000, that is 5.99 in millionths, whatever price text is
    // passed in; the tests read the formatted text.
    Korvane::Core::Json offer = {
        {"priceAmountMicros", 5990000}, {"priceCurrencyCode", currency}, {"formattedPrice", price}};
    // dump escapes quotes and backslashes, so a title containing them still makes valid JSON.
    return Korvane::Core::Json{{"productId", id},
                               {"type", "inapp"},
                               {"title", title},
                               {"oneTimePurchaseOfferDetailsList", {offer}}}
        .dump();
}

// The Google Play channel's game against the simulated billing class.
class GooglePlay : public PurchaseRun {
  protected:
    // The class is registered through the hook, before the purchase start looks for it; a test
    // that needs it absent clears the hook.
    GooglePlay() {
        billing = std::make_shared<SimBillingClass>();
        beforeInit = [this] { java::Runtime::Get().Register(billing); };
    }
    // The step after Boot delivers the billing start's answer, without which the store is not yet
    // open. Tests that expect the start to fail call Boot themselves.
    void Start() {
        Boot(ChannelID::GooglePlay);
        Steps(1);
        ASSERT_TRUE(Facade().IsInit());
    }
    std::shared_ptr<SimBillingClass> billing;
};

TEST_F(GooglePlay, APurchaseRunsFromOrderIdToGrantAndOnlyThenToConsumption) {
    // Set before the start, which reads the list. The two unusable entries must be skipped without
    // losing the good one.
    billing->SetProductDetails(
        {InappDetail(kGold500, R"(Chest "of" gold \o/)", "US$5.99", "USD"), "{not json", ""});
    Start();
    // The start's arguments: the proxy, the catalogue text, no reset.
    const auto inits = billing->CallsOf("Init");
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_NE(std::get<std::shared_ptr<java::Proxy>>(inits[0].args[0]), nullptr);
    EXPECT_EQ(std::get<std::string>(inits[0].args[1]), Facade().iapCfg->cfgText);
    EXPECT_EQ(std::get<int>(inits[0].args[2]), 0);
    EXPECT_EQ(Facade().GetProdectPrice("2"), "US$5.99");
    // No detail was supplied for product 1, so its catalogue price stands.
    EXPECT_EQ(Facade().GetProdectPrice("1"), "0.99");
    auto entry = K_SDK::IAP_ProductMgr::GetProductInfoByProductID(kGold500);
    ASSERT_TRUE(entry && entry->productDetail);
    EXPECT_EQ(entry->productDetail->title, R"(Chest "of" gold \o/)");

    // Begins at a value the later check for 0 rejects, so the check cannot pass unless the
    // callback ran.
    std::size_t confirmedAtGrant = 99;
    std::vector<Answer> answers;
    std::thread::id answeredOn;
    Facade().BuyProduct("2", [&](bool ok, const IAPResult& r) {
        // Noted inside the callback, because by the end of the steps the product has been
        // confirmed.
        confirmedAtGrant = billing->confirmed().size();
        answeredOn = std::this_thread::get_id();
        answers.push_back({ok, r});
    });
    const auto buys = billing->CallsOf("BuyProduct");
    ASSERT_EQ(buys.size(), 1u);
    EXPECT_EQ(std::get<std::string>(buys[0].args[0]), kGold500);
    // Created for this purchase and sent along with it; it comes back in the receipt as
    // ServerOrderId, which ties the receipt to the order.
    const std::string orderId = std::get<std::string>(buys[0].args[1]);
    EXPECT_EQ(orderId.size(), 32u);
    // The Java thread has reported; the game hears of it only on its own thread, in a frame.
    EXPECT_NE(billing->lastCallbackThread(), std::this_thread::get_id());
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(VeilShown());
    Steps(4);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].ok);
    EXPECT_EQ(answers[0].result.BuyNum, 500);
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
    ASSERT_TRUE(answers[0].result.receiptInfo.has_value());
    EXPECT_EQ(answers[0].result.receiptInfo->ServerOrderId, orderId);
    EXPECT_EQ(answers[0].result.receiptInfo->OrderId, "GPA.sim-1");
    // Granting comes before consumption. The other way round, a game that stopped between the two
    // would have used up the purchase without giving anything for it.
    EXPECT_EQ(confirmedAtGrant, 0u);
    EXPECT_EQ(billing->confirmed(), (std::vector<std::string>{kGold500}));
    EXPECT_FALSE(VeilShown());
    // The object that carried out the validation must be gone once the purchase is finished.
    EXPECT_EQ(engine::FindObjectByName(std::string("Validation_") + kGold500), nullptr);
}

TEST_F(GooglePlay, ProductListsThatReadBadlyKeepTheCataloguePrices) {
    const std::pair<const char*, const char*> cases[] = {
        {"empty array", "[]"}, {"not an array", "garbage"}, {"entries not text", "[1,{}]"}};
    // In each case the store still opens and shows the catalogue's 6; an array that parses but
    // holds no texts is treated like one that does not parse.
    for (const auto& [name, array] : cases) {
        SCOPED_TRACE(name);
        billing->SetRawProductArray(array);
        Restart(ChannelID::GooglePlay);
        Steps(1);
        EXPECT_TRUE(Facade().IsInit());
        EXPECT_EQ(Facade().GetProdectPrice("2"), "6");
    }
}

// ITEM_UNAVAILABLE becomes Other, not ProductUnavailable, and keeps its text. Each round can buy
// again because a failure ends the purchase under way.
TEST_F(GooglePlay, StoreFailureTextsNameTheirKind) {
    Start();
    const std::pair<const char*, Kind> cases[] = {
        {"USER_CANCELED", Kind::User_Canceled},
        {"BILLING_UNAVAILABLE", Kind::BILLING_UNAVAILABLE},
        {"ITEM_UNAVAILABLE", Kind::Other},
    };
    for (const auto& [text, kind] : cases) {
        SCOPED_TRACE(text);
        billing->SetOutcome(kGold60, SimBillingClass::Outcome::Fail, text);
        auto answers = Buy("1");
        Steps(2);
        ASSERT_EQ(answers->size(), 1u);
        EXPECT_FALSE(answers->at(0).ok);
        EXPECT_EQ(answers->at(0).result.errorType, kind);
        EXPECT_EQ(answers->at(0).result.errorMsg, text);
        EXPECT_FALSE(VeilShown());
    }
}

TEST_F(GooglePlay, AStoreThatNeverAnswersTimesOutAndItsLateSuccessIsRepaired) {
    Start();
    billing->SetOutcome(kGold500, SimBillingClass::Outcome::NeverAnswer);
    auto answers = Buy("2");
    // With the game's time stopped, the timeout must still run, so it cannot be counted in scaled
    // time.
    engine::Time::set_timeScale(0);
    // The limit lies between step 1199 and step 1201.
    Steps(1199);
    EXPECT_TRUE(answers->empty());
    Steps(2);
    ASSERT_EQ(answers->size(), 1u);
    EXPECT_EQ(answers->at(0).result.errorType, Kind::TimeOut);
    EXPECT_FALSE(VeilShown());
    engine::Time::set_timeScale(1);
    billing->AnswerHeld(kGold500);
    Steps(3);
    // The caller has already been told of the timeout and must not be called again, so the late
    // success goes onto the stack instead.
    EXPECT_EQ(answers->size(), 1u);
    ASSERT_EQ(IAPManager::buyResultStack().size(), 1u);
    EXPECT_EQ(IAPManager::buyResultStack()[0].ID, "2");
}

TEST_F(GooglePlay, RestoreReportsOwnedPurchasesAndAnswersAfterATenthOfASecond) {
    // Added before the start, which itself restores owned purchases. Nobody asked for this one, so
    // it waits on the stack.
    billing->AddOwned(SimBillingClass::PurchaseJson(kNoAds, "GPA.old", "old-order"));
    Start();
    Steps(3);
    // The restore at start has validated and completed the owned product.
    ASSERT_EQ(IAPManager::buyResultStack().size(), 1u);
    EXPECT_EQ(IAPManager::buyResultStack()[0].ID, "10");
    EXPECT_EQ(IAPManager::buyResultStack()[0].receiptInfo->ServerOrderId, "old-order");

    std::vector<bool> restored;
    Facade().RestoreTransactions([&](bool ok, const std::string&) { restored.push_back(ok); });
    Steps(1);
    EXPECT_TRUE(restored.empty());
    Steps(2);
    EXPECT_EQ(restored, (std::vector<bool>{true}));
    // Restoring a purchase that is already waiting does not add it a second time.
    EXPECT_EQ(IAPManager::buyResultStack().size(), 1u);
}

TEST_F(GooglePlay, AJavaStartFailureLeavesTheStoreClosed) {
    billing->FailInit("BILLING_UNAVAILABLE");
    Boot(ChannelID::GooglePlay);
    Steps(20);
    EXPECT_FALSE(Facade().IsInit());
    // Twenty steps later there is still one call: a failed start is not tried again.
    EXPECT_EQ(billing->CallsOf("Init").size(), 1u);
    auto answers = Buy("2");
    ASSERT_EQ(answers->size(), 1u);
    EXPECT_EQ(answers->at(0).result.errorType, Kind::Not_Init);
}

TEST_F(GooglePlay, WithoutTheJavaClassTheStoreNeverStarts) {
    // Without the hook the billing class is never registered, so the call to it fails.
    beforeInit = nullptr;
    Boot(ChannelID::GooglePlay);
    Steps(5);
    EXPECT_FALSE(Facade().IsInit());
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "GoogleBilling.Init failed"));
}

// The order is completed inside the call, with no step. The product is found by its store name and
// reported under catalogue id 1; the missing receipt leaves the text and its ids empty but does
// not turn the success into a failure.
TEST_F(GooglePlay, ARepairedOrderWithoutASavedReceiptSucceedsWithoutOne) {
    Start();
    Facade().RepairOrder(kGold60, "no-such-order");
    ASSERT_EQ(IAPManager::buyResultStack().size(), 1u);
    const IAPResult& r = IAPManager::buyResultStack()[0];
    EXPECT_TRUE(r.isSuc());
    EXPECT_EQ(r.ID, "1");
    EXPECT_EQ(r.receipt, "");
    EXPECT_FALSE(r.receiptInfo.has_value());
}

TEST_F(GooglePlay, ASubscriptionRecordsItsPeriodFromTheCatalogueWhenTheServerGivesNone) {
    Start();
    auto answers = Buy("20");
    Steps(4);
    ASSERT_EQ(answers->size(), 1u);
    EXPECT_TRUE(answers->at(0).ok);
    auto info = Facade().GetSubscriptionInfoByID("20");
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->productId, kWeekly);
    EXPECT_EQ(info->purchaseDate, 1735689600);
    // The weekly period is 7 × 86400 = 604800 seconds, so a purchase on 2025-01-01 expires on
    // 2025-01-08, both at 00:00 UTC.
    EXPECT_EQ(info->expireDate, 1735689600 + 604800);
}

}  // namespace
}  // namespace purchase_test
