/*
 * Exercises the purchase facade from start-up to granted product, along with the records it is
 * built from. In the tests that use the PurchaseRun fixture, Boot starts the game for a channel, a
 * purchase is begun through the facade, and Steps advances the frames in which the store's answer
 * arrives. A success with no taker waits on IAPManager::buyResultStack, which is also kept in the
 * stored settings and so outlives a Restart. Whatever the start has to see, such as an event
 * listener, a mounted catalogue or stored repair text, must be in place before Boot.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/start_scene.h"
#include "core/EventCenter.h"
#include "platform/engine/prefs.h"
#include "purchases/IAP_Base.h"
#include "tests/purchases/purchase_fixture.h"
#include "tools/packer/packer.h"

namespace purchase_test {
namespace {

using K_SDK::IAP_Base;
using K_SDK::IAP_ProductInfo;
using K_SDK::IAP_ServerCtr;
using K_SDK::IAPItem;
using K_SDK::PeriodUnits;
using K_SDK::PurchaseArgs;

// ---- results ----

struct KindCase {
    // A plain integer, so that the table can pin the numbers and also hold 99, which belongs to no
    // named kind.
    int value;
    const char* name;
    const char* message;
};

// Pins each kind's number along with its name and message: 3 must convert to the kind called
// TimeOut. A new enumerator put in the middle shifts the later ones and fails here.
TEST_F(PurchaseRun, EveryResultKindCarriesItsFixedMessage) {
    Boot(ChannelID::TapTap);
    const KindCase cases[] = {
        {0, "None", "未知错误"},
        {1, "Not_Init", "内购未初始化成功"},
        {2, "User_Canceled", "用户取消购买"},
        {3, "TimeOut", "购买超时,自动取消"},
        {4, "Other", "未知错误"},
        {5, "BILLING_UNAVAILABLE", "购买错误"},
        {6, "ExistingPurchasePending", "未知错误"},
        {7, "ProductUnavailable", "未知错误"},
        {8, "SignatureInvalid", "未知错误"},
        {9, "PaymentDeclined", "未知错误"},
        {10, "DuplicateTransaction", "未知错误"},
        {11, "API_SERVER_ORDER_ERORR", "服务器获取订单错误"},
        {12, "API_SERVER_ORDER_VERIFY_ERORR", "服务器验证订单错误"},
        {13, "API_SERVER_ORDER_FINISH_ERORR", "服务器完成订单错误"},
        {99, "", "未知错误"},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.value);
        // For 99 the cast gives a kind without an enumerator; its name comes out empty and its
        // message is the one None has.
        const IAPResult r("2", static_cast<Kind>(c.value));
        EXPECT_EQ(IAPResult::NameOf(r.errorType), c.name);
        EXPECT_EQ(r.errorMsg, c.message);
        EXPECT_FALSE(r.isSuc());
        // The catalogue row is still attached to a failure, but its amount is not: product 2
        // grants 500, yet a failed result for it reports 0.
        EXPECT_EQ(r.BuyNum, 0);
        ASSERT_NE(r.iapItem, nullptr);
        EXPECT_EQ(r.iapItem->ID, "2");
        EXPECT_EQ(r.ID, "2");
    }
}

// A result built from a store's text picks its kind by that text and keeps the text as the
// message, in place of the kind's fixed one. ITEM_ALREADY_OWNED matches none of the known texts,
// so it becomes Other with its own wording. The text API_SERVER_ERORR is shorter than the
// enumerator it stands for, so the two cannot be matched by name alone.
TEST_F(PurchaseRun, StoreTextsNameTheirKindAndKeepTheirText) {
    Boot(ChannelID::TapTap);
    const std::pair<const char*, Kind> cases[] = {
        {"USER_CANCELED", Kind::User_Canceled},
        {"BILLING_UNAVAILABLE", Kind::BILLING_UNAVAILABLE},
        {"API_SERVER_ERORR", Kind::API_SERVER_ORDER_ERORR},
        {"API_SERVER_ORDER_VERIFY_ERORR", Kind::API_SERVER_ORDER_VERIFY_ERORR},
        {"API_SERVER_ORDER_FINISH_ERORR", Kind::API_SERVER_ORDER_FINISH_ERORR},
        {"ITEM_ALREADY_OWNED", Kind::Other},
    };
    for (const auto& [text, kind] : cases) {
        SCOPED_TRACE(text);
        const IAPResult r("1", text);
        EXPECT_EQ(r.errorType, kind);
        EXPECT_EQ(r.errorMsg, text);
        EXPECT_FALSE(r.isSuc());
    }
}

// The one-argument form means success, but it looks the id up first. An id without a row turns
// into a failure of kind Other that still carries the id asked for, so a caller has to test
// isSuc() even on this form.
TEST_F(PurchaseRun, SuccessFormOnlyForACatalogueProduct) {
    Boot(ChannelID::TapTap);
    const IAPResult known("2");
    EXPECT_TRUE(known.isSuc());
    EXPECT_EQ(known.BuyNum, 500);
    const IAPResult unknown("nope");
    EXPECT_FALSE(unknown.isSuc());
    EXPECT_EQ(unknown.errorType, Kind::Other);
    EXPECT_EQ(unknown.errorMsg, "未知错误");
    EXPECT_EQ(unknown.ID, "nope");
}

TEST_F(PurchaseRun, ReceiptsGiveTheirOrderIds) {
    Boot(ChannelID::TapTap);
    struct Case {
        const char* name;
        const char* receipt;
        // False when the receipt yields no order ids at all; a missing server id alone does not
        // count as that.
        bool hasInfo;
        const char* orderId;
        const char* serverOrderId;
    };
    const Case cases[] = {
        {"both ids", R"({"orderId":"GPA.1","obfuscatedAccountId":"abc"})", true, "GPA.1", "abc"},
        {"no server id", R"({"orderId":"GPA.2"})", true, "GPA.2", ""},
        {"id not text", R"({"orderId":5})", false, "", ""},
        {"not an object", "garbage", false, "", ""},
        {"empty", "", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IAPResult r("1");
        r.SetReceipt(c.receipt);
        // The raw text is kept whether or not it can be read: "garbage" comes back unchanged while
        // receiptInfo stays empty.
        EXPECT_EQ(r.receipt, c.receipt);
        ASSERT_EQ(r.receiptInfo.has_value(), c.hasInfo);
        // An empty optional must not be dereferenced by the two checks below.
        if (!c.hasInfo) continue;
        EXPECT_EQ(r.receiptInfo->OrderId, c.orderId);
        EXPECT_EQ(r.receiptInfo->ServerOrderId, c.serverOrderId);
    }
}

TEST(PurchaseRecords, SyncOrderIdAndSixtyFourBitPurchaseTime) {
    struct Case {
        const char* name;
        const char* payload;
        const char* account;
        const char* wantPayload;
        const char* wantAccount;
        const char* wantServer;
    };
    const Case cases[] = {
        {"account only", "", "a1", "a1", "a1", "a1"},
        {"payload only", "p1", "", "p1", "p1", "p1"},
        {"both", "p1", "a1", "p1", "a1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PurchaseArgs args;
        args.payload = c.payload;
        args.obfuscatedAccountId = c.account;
        args.syncOrderId();
        EXPECT_EQ(args.payload, c.wantPayload);
        EXPECT_EQ(args.obfuscatedAccountId, c.wantAccount);
        EXPECT_EQ(args.serverOrderId, c.wantServer);
    }
    PurchaseArgs late;
    late.purchaseTime = 4102444800123;  // 2100-01-01, past what 32 bits hold
    // Milliseconds are cut down to whole seconds: 4102444800123 loses its last three digits, and
    // the quotient still needs more than 32 signed bits.
    EXPECT_EQ(late.PurchaseTime(), 4102444800);
    late.purchaseTime = 123456789;
    // A value this small gives 0, not the 123456 that plain division would produce.
    EXPECT_EQ(late.PurchaseTime(), 0);
}

// ---- start-up and catalogue ----

TEST_F(PurchaseRun, KsdkInitStartsTheSimulatedStoreWithTheChannelsCatalogue) {
    int initEvents = 0;
    struct Listener {};
    // Its address is the key under which the handler is added and later removed, so the type needs
    // no members.
    Listener listener;
    // The event is raised during Boot, so a listener added afterwards would miss it and the count
    // would stay 0.
    beforeInit = [&] {
        Korvane::Core::EventCenter::AddEvent(&listener, Korvane::Core::EventCenterName::IAPInitOk,
                                             [&](const std::any&) { ++initEvents; });
    };
    Boot(ChannelID::TapTap);
    IAPManager& m = Facade();
    EXPECT_EQ(m.gameObject()->name(), "IAPManager");
    EXPECT_TRUE(m.IsInit());
    EXPECT_EQ(initEvents, 1);
    ASSERT_NE(m.iap, nullptr);
    EXPECT_NE(dynamic_cast<K_SDK::IAP_Editor*>(m.iap.get()), nullptr);
    EXPECT_EQ(m.GetBuyNumByID("2"), 500);
    EXPECT_EQ(m.GetBuyNumByID("nope"), 0);
    EXPECT_EQ(m.GetProdectPrice("2"), "30");
    EXPECT_EQ(m.GetSubscriptionItems().size(), 2u);
    // A second Create loads nothing again.
    auto cfg = m.iapCfg;
    IAPManager::Create();
    EXPECT_EQ(m.iapCfg, cfg);
    // The handler captures locals by reference and is taken off before they go out of scope.
    Korvane::Core::EventCenter::RemoveEvent(&listener);
}

TEST_F(PurchaseRun, TheGamesServiceSetCreatesThePurchaseFacade) {
    // Begins with an empty set, so that a creator found afterwards can have come from
    // InstallServices alone.
    K_SDK::KSDK::Services::Get() = {};
    game::InstallServices();
    // Copied out first, because the reset below empties the whole set.
    auto create = K_SDK::KSDK::Services::Get().iapManagerCreate;
    ASSERT_TRUE(create);
    // Only the purchase facade: the other services have tests of their own.
    K_SDK::KSDK::Services::Get() = {};
    K_SDK::KSDK::Services::Get().iapManagerCreate = create;
    Boot(ChannelID::TapTap);
    ASSERT_NE(engine::FindObjectByName("IAPManager"), nullptr);
    EXPECT_TRUE(Facade().IsInit());
}

// The callback gets neither true nor false here, so a caller must not hold the game up waiting for
// it. A hundred steps is many times the eleven within which a purchase is answered.
TEST_F(PurchaseRun, ARestoreOnTheSimulatedStoreNeverReportsBack) {
    Boot(ChannelID::TapTap);
    int calls = 0;
    Facade().RestoreTransactions([&](bool, const std::string&) { ++calls; });
    Steps(100);
    EXPECT_EQ(calls, 0);
}

// The price is a float, and 0.99f widened to double is about 0.9900000095. The text has to be the
// shortest decimal that still reads back as the same float, hence "0.99".
TEST_F(PurchaseRun, PriceStringIsShortestDecimalUntilTheStoreSaysOtherwise) {
    IAPItem row;
    const std::pair<float, const char*> cases[] = {{6, "6"}, {0.99f, "0.99"}, {12.5f, "12.5"}};
    for (const auto& [price, text] : cases) {
        row.Price = price;
        EXPECT_EQ(row.PriceString(), text);
    }
    // From here the store's text is returned in place of the 12.5 the loop left in Price.
    row.SetPriceString("$0.99");
    EXPECT_EQ(row.PriceString(), "$0.99");
}

// The facade object exists even without a store, so its queries have to cope with a null iap:
// amounts come back as 0 and prices as empty text.
TEST_F(PurchaseRun, AChannelWithoutCatalogueHasNoStore) {
    Boot(ChannelID::Other);
    IAPManager& m = Facade();
    EXPECT_FALSE(m.IsInit());
    EXPECT_EQ(m.iap, nullptr);
    EXPECT_EQ(m.GetBuyNumByID("2"), 0);
    EXPECT_EQ(m.GetProdectPrice("2"), "");
    // Answered inside the call; no step is needed, since there is no store to wait for.
    auto answers = Buy("2");
    ASSERT_EQ(answers->size(), 1u);
    EXPECT_FALSE(answers->at(0).ok);
    EXPECT_EQ(answers->at(0).result.errorType, Kind::Not_Init);
    EXPECT_EQ(answers->at(0).result.errorMsg, "内购未初始化成功");
}

// Lets a test supply the catalogue text itself, by packing resources into a bundle of its own. The
// order is NewEngine, MountOwn, Boot: the mount needs an engine, and the catalogue is read during
// the start.
class OwnCatalogue : public PurchaseRun {
  protected:
    // Takes pairs of resource name and text. It must return void, because ASSERT_TRUE leaves by a
    // bare return, and that return ends this helper, not the test that called it.
    void MountOwn(const std::vector<std::pair<std::string, std::string>>& resources) {
        std::vector<packer::PackItem> items;
        for (const auto& [name, text] : resources)
            items.push_back({name, "text", name + ".json", {text.begin(), text.end()}});
        std::string error;
        ASSERT_TRUE(packer::WriteArchive(items, dir / "own.bundle", &error)) << error;
        ASSERT_TRUE(engine::Resources::Mount((dir / "own.bundle").string()));
    }
};

// The cfg_data path is tried first, and an empty text there counts as no catalogue. Row 7 exists
// in the second resource alone, so the amount 70 shows which one was used.
TEST_F(OwnCatalogue, AnEmptyFirstPathFallsThroughToTheSecond) {
    NewEngine();
    MountOwn({{"cfg_data/TapTap_IAP", ""},
              {"TapTap_IAP", R"({"Datas":[{"ID":"7","ProductId":"p7","BuyNum":70}]})"}});
    Boot(ChannelID::TapTap);
    EXPECT_TRUE(Facade().IsInit());
    EXPECT_EQ(Facade().GetBuyNumByID("7"), 70);
}

// Loading can fail at three points: the text does not parse, the list has no rows, or a field has
// the wrong type, here an ID given as a number. They end alike, with a warning and a null store.
TEST_F(OwnCatalogue, UnreadableOrEmptyCataloguesLeaveNoStore) {
    const std::pair<const char*, const char*> cases[] = {
        {"not JSON", "{oops"},
        {"no rows", R"({"Datas":[]})"},
        {"rows of the wrong shape", R"({"Datas":[{"ID":5}]})"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        NewEngine();
        MountOwn({{"cfg_data/TapTap_IAP", text}});
        // Without this, the warning of the previous case would satisfy the check of the next one.
        log.Clear();
        Boot(ChannelID::TapTap);
        EXPECT_FALSE(Facade().IsInit());
        EXPECT_EQ(Facade().iap, nullptr);
        EXPECT_TRUE(log.Contains(engine::LogType::Warning, "内购配置加载失败!"));
    }
}

// A repeated id does not reject the catalogue: the row with 10 stays, the one with 20 is passed
// over, and a warning is logged.
TEST_F(OwnCatalogue, ADuplicateIdKeepsTheFirstRow) {
    NewEngine();
    MountOwn({{"cfg_data/TapTap_IAP", R"({"Datas":[{"ID":"1","ProductId":"a","BuyNum":10},)"
                                      R"({"ID":"1","ProductId":"b","BuyNum":20}]})"}});
    Boot(ChannelID::TapTap);
    EXPECT_EQ(Facade().GetBuyNumByID("1"), 10);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "appears twice"));
}

// ---- buying on the simulated store ----

TEST_F(PurchaseRun, SimulatedStoreGrantsAfterOneSecondBehindTheVeil) {
    Boot(ChannelID::TapTap);
    auto answers = Buy("2");
    EXPECT_TRUE(VeilShown());
    // Nine steps stay short of the store's one-second wait and eleven go past it, which leaves
    // room for rounding in the summed frame times.
    Steps(9);
    EXPECT_TRUE(answers->empty());
    Steps(2);
    ASSERT_EQ(answers->size(), 1u);
    EXPECT_TRUE(answers->at(0).ok);
    EXPECT_EQ(answers->at(0).result.ID, "2");
    EXPECT_EQ(answers->at(0).result.BuyNum, 500);
    EXPECT_FALSE(VeilShown());
    // Still true after the answer has come and the veil has gone, so it does not tell whether a
    // purchase is under way.
    EXPECT_TRUE(IAPManager::IsIAPBuy());
}

TEST_F(PurchaseRun, IdsOutsideTheCatalogueFailBeforeTheStore) {
    Boot(ChannelID::TapTap);
    // The store is open here, so these ids fail as Other and not as Not_Init.
    const std::pair<const char*, const char*> cases[] = {{"empty", ""}, {"unknown", "999"}};
    for (const auto& [name, id] : cases) {
        SCOPED_TRACE(name);
        auto answers = Buy(id);
        ASSERT_EQ(answers->size(), 1u);
        EXPECT_FALSE(answers->at(0).ok);
        EXPECT_EQ(answers->at(0).result.errorType, Kind::Other);
        EXPECT_EQ(answers->at(0).result.errorMsg, "未知错误");
        EXPECT_FALSE(VeilShown());
    }
    // Nothing reached the store: nothing arrives later either.
    Steps(20);
    EXPECT_TRUE(IAPManager::buyResultStack().empty());
}

// The refusal reaches the second caller inside its own call and leaves the first purchase alone,
// which keeps its callback and is granted later.
TEST_F(PurchaseRun, ASecondPurchaseWhileOneIsUnderWayIsRefused) {
    Boot(ChannelID::TapTap);
    auto first = Buy("1");
    auto second = Buy("2");
    ASSERT_EQ(second->size(), 1u);
    EXPECT_FALSE(second->at(0).ok);
    EXPECT_EQ(second->at(0).result.errorType, Kind::ExistingPurchasePending);
    Steps(11);
    ASSERT_EQ(first->size(), 1u);
    EXPECT_TRUE(first->at(0).ok);
    EXPECT_EQ(first->at(0).result.ID, "1");
    // The refused caller must not hear a second time when the first purchase is granted.
    EXPECT_EQ(second->size(), 1u);
}

// ---- repair ----

TEST_F(PurchaseRun, UnclaimedSuccessesSurviveARestartAndArriveNewestFirst) {
    Boot(ChannelID::TapTap);
    // Three purchases whose callers went away before the store answered.
    for (const char* id : {"1", "2", "3"}) {
        Facade().BuyProduct(id, nullptr);
        // Empties the slot through which the answer would be delivered, so the success goes onto
        // the stack. The eleven steps then let this purchase finish; started earlier, the next one
        // would be refused as a second purchase.
        Facade().OnPayResult = nullptr;
        Steps(11);
    }
    EXPECT_EQ(IAPManager::buyResultStack().size(), 3u);
    // With no repair handler nothing is delivered, for as long as the run lasts.
    Steps(400);
    EXPECT_EQ(IAPManager::buyResultStack().size(), 3u);
    // The wait is counted and starts again every 30 s.
    EXPECT_GT(Facade().IWaitCount, 5.0f);
    // The 400 steps last about 40 s, so one round of 30 s is complete and roughly 10 s of the next
    // have been counted. Without the new start the count would be beyond 15.
    EXPECT_LT(Facade().IWaitCount, 15.0f);

    Restart(ChannelID::TapTap);
    // This is a new run, so the three entries can have come from the stored settings alone.
    ASSERT_EQ(IAPManager::buyResultStack().size(), 3u);
    std::vector<std::string> got;
    Facade().OnExtraGameData = [&](bool ok, const IAPResult& r) {
        EXPECT_TRUE(ok);
        got.push_back(r.ID + ":" + std::to_string(r.BuyNum));
    };
    // One result is handed over per frame, which is why the count goes from 1 to 2 with a single
    // step. The three further steps deliver the last one and leave time for a repeat to show.
    Steps(1);
    EXPECT_EQ(got.size(), 1u);
    Steps(1);
    EXPECT_EQ(got.size(), 2u);
    Steps(3);
    EXPECT_EQ(got, (std::vector<std::string>{"3:1200", "2:500", "1:60"}));

    // Once taken, they are gone for good.
    Restart(ChannelID::TapTap);
    // Delivery also removes the entry from the stored settings; otherwise this start would bring
    // the products back and grant them twice.
    EXPECT_TRUE(IAPManager::buyResultStack().empty());
}

// Unreadable repair text gives an empty stack and a warning that names the key. The text itself is
// not overwritten at start, so whatever it holds is still there afterwards.
TEST_F(PurchaseRun, AGarbledRepairStoreIsLeftAsItWas) {
    NewEngine();
    engine::StoredSettings::SetString(IAPManager::kRepairKey, "not a list");
    Boot(ChannelID::TapTap);
    EXPECT_TRUE(IAPManager::buyResultStack().empty());
    EXPECT_EQ(engine::StoredSettings::GetString(IAPManager::kRepairKey), "not a list");
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "IAPRepairOrders"));
}

// ---- server layer, receipts and periods ----

TEST_F(PurchaseRun, LocalOrderIdsAreThirtyTwoUnpredictableLetters) {
    Boot(ChannelID::TapTap);
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        // Declared anew in each round, so the size check also proves that the callback ran before
        // the request returned.
        std::string id;
        IAP_ServerCtr::RequestGetIapOrder("p", [&](std::string o) { id = std::move(o); });
        ASSERT_EQ(id.size(), 32u);
        for (char ch : id)
            EXPECT_TRUE(ch >= 'a' && ch <= 'z');
        seen.insert(id);
    }
    // A set drops repeats, so 50 entries mean 50 different ids.
    EXPECT_EQ(seen.size(), 50u);
    // Both requests answer with success before they return, so the results can be checked without
    // a step.
    bool valid = false, done = false;
    IAP_ServerCtr::RequestVerificationReceiptData(
        "p", "r", [&](K_SDK::VerificationReceiptResult v) { valid = v.IsSuc; });
    IAP_ServerCtr::RequestCompletionOrder("o", "p", [&](bool b) { done = b; });
    EXPECT_TRUE(valid);
    EXPECT_TRUE(done);
}

// "abc" is the beginning of "abcdef", and the longer receipt is saved first, so a search by
// substring would return the wrong one. An empty id matches nothing.
TEST_F(PurchaseRun, ReceiptsAreFoundByTheirExactServerOrderId) {
    Boot(ChannelID::TapTap);
    IAP_Base& base = *Facade().iap;
    const std::string longer = R"({"orderId":"1","obfuscatedAccountId":"abcdef"})";
    const std::string exact = R"({"orderId":"2","obfuscatedAccountId":"abc"})";
    base.SaveReceipt(longer);
    base.SaveReceipt(exact);
    base.SaveReceipt(exact);
    base.SaveReceipt("");
    // Four saves leave two receipts: the repeated text is stored once and the empty one not at
    // all.
    EXPECT_EQ(base.receipts.size(), 2u);
    EXPECT_EQ(base.GetReceiptByServerOrderId("abc"), exact);
    EXPECT_EQ(base.GetReceiptByServerOrderId("bcd"), "");
    EXPECT_EQ(base.GetReceiptByServerOrderId(""), "");
}

TEST(PurchasePeriods, IsoPeriodsInCalendarUnits) {
    struct Case {
        const char* text;
        // In the order days, months, years, as the rows for P1W, P1M and P1Y show.
        PeriodUnits units;
    };
    // A single month or year stays a calendar unit, while a mixed period is turned into days:
    // P1Y2M3D is 365 + 2 × 30 + 3 = 428. Empty text means no period, but text that cannot be read
    // counts as seven days.
    const Case cases[] = {
        {"P1W", {7, 0, 0}},   {"P1M", {0, 1, 0}}, {"P3M", {0, 3, 0}},     {"P6M", {0, 6, 0}},
        {"P1Y", {0, 0, 1}},   {"P2W", {7, 0, 0}}, {"P3D", {3, 0, 0}},     {"P1Y2M3D", {428, 0, 0}},
        {"PT48H", {2, 0, 0}}, {"", {0, 0, 0}},    {"garbage", {7, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IAP_ProductInfo::parsePeriodTimeSpanUnits(c.text), c.units);
    }
    // 2024-01-31 00:00 UTC plus a month ends on the last day of February.
    EXPECT_EQ(IAP_ProductInfo::computePeriodTimeSpan(1706659200, {0, 1, 0}), 1709164800);
    // The result is the end moment in seconds, not a length. The year is a calendar year: from
    // 2024-01-31 it spans a leap day, so 366 + 7 days pass, and a fixed 365 would end one day
    // early.
    EXPECT_EQ(IAP_ProductInfo::computePeriodTimeSpan(1706659200, {7, 0, 1}),
              1738886400);  // 2025-02-07
}

TEST_F(PurchaseRun, ARowOfAnotherTypeRegistersAsConsumableLike) {
    Boot(ChannelID::TapTap);
    // Works on a copy, so the added row does not enter the list of the running facade; the
    // existing rows are still shared, as the list holds pointers.
    auto cfg = std::make_shared<K_SDK::IAP_Config>(*Facade().iapCfg);
    auto odd = std::make_shared<IAPItem>();
    odd->ID = "77";
    odd->ProductId = "odd";
    // A row whose type has no list of its own must still be found by its product id, and must stay
    // out of nonConsumableList.
    odd->ProductType = 2;
    cfg->Datas.push_back(odd);
    K_SDK::IAP_Editor editor;
    editor.Init(cfg);
    EXPECT_NE(K_SDK::IAP_ProductMgr::GetProductInfoByProductID("odd"), nullptr);
    for (const std::string& id : editor.nonConsumableList)
        EXPECT_NE(id, "odd");
}

}  // namespace
}  // namespace purchase_test
