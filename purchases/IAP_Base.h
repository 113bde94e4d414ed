// The contract between the purchase facade and a store back-end, and what every back-end
// shares: the success and failure reports, the purchase time-out, the receipt list. Also the
// product registry (the store's view of each catalogue row), the server layer through which a
// back-end asks the maker's order server for an order id, a receipt check and an order
// completion (with local answers when no server is plugged in), and the simulated store.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json_util.h"
#include "platform/engine/routine.h"
#include "purchases/GiftInfo.h"
#include "purchases/IAPResult.h"
#include "purchases/IAP_Config.h"

namespace K_SDK {

// Informational lines of the purchase subsystem, under the tag "<color=#C71585>IAP</color>".
class IAPLog {
  public:
    static constexpr const char* kTag = "<color=#C71585>IAP</color>";
    static void i(const std::string& message);
};

// A callback to which several handlers can be added; they run in the order added.
template <class... A>
class Handlers {
  public:
    using Fn = std::function<void(A...)>;
    Handlers& operator+=(Fn fn) {
        if (fn) fns_.push_back(std::move(fn));
        return *this;
    }
    void operator()(A... args) const {
        // A handler may add another; the copy keeps this pass to the ones there now.
        const std::vector<Fn> now = fns_;
        for (const Fn& fn : now)
            fn(args...);
    }
    bool empty() const { return fns_.empty(); }
    void clear() { fns_.clear(); }

  private:
    std::vector<Fn> fns_;
};

struct SubscriptionInfo {
    std::string productId;
    std::int64_t purchaseDate = 0;
    std::int64_t expireDate = 0;
    bool is_cancelled = false;
    bool is_free_trial = false;
    bool is_auto_renewing = false;

    std::string toString() const;
};
KORVANE_JSON_RECORD(SubscriptionInfo, productId, purchaseDate, expireDate, is_cancelled,
                    is_free_trial, is_auto_renewing)

struct OneTimePurchaseOfferDetails {
    std::int64_t priceAmountMicros = 0;
    std::string priceCurrencyCode;
    std::string formattedPrice;
};
KORVANE_JSON_RECORD(OneTimePurchaseOfferDetails, priceAmountMicros, priceCurrencyCode,
                    formattedPrice)

struct PricingPhases {
    std::int64_t priceAmountMicros = 0;
    std::string priceCurrencyCode;
    std::string formattedPrice;
    std::string billingPeriod;
    int recurrenceMode = 0;
};
KORVANE_JSON_RECORD(PricingPhases, priceAmountMicros, priceCurrencyCode, formattedPrice,
                    billingPeriod, recurrenceMode)

struct SubscriptionOfferDetail {
    std::string offerIdToken;
    std::vector<PricingPhases> pricingPhases;
};
KORVANE_JSON_RECORD(SubscriptionOfferDetail, offerIdToken, pricingPhases)

struct ProductDetail {
    std::string productId;
    std::string type;  // "inapp" or "subs"
    std::string title;
    std::string name;
    std::string description;
    std::string skuDetailsToken;
    std::vector<std::string> localizedIn;
    std::vector<SubscriptionOfferDetail> subscriptionOfferDetails;
    OneTimePurchaseOfferDetails oneTimePurchaseOfferDetails;
    std::vector<OneTimePurchaseOfferDetails> oneTimePurchaseOfferDetailsList;

    std::string GetPrice() const;
    std::string getPriceCurrencyCode() const;
    static std::optional<ProductDetail> Read(std::string_view json);
};
KORVANE_JSON_RECORD(ProductDetail, productId, type, title, name, description, skuDetailsToken,
                    localizedIn, subscriptionOfferDetails, oneTimePurchaseOfferDetails,
                    oneTimePurchaseOfferDetailsList)

// A calendar period: days, months and years added in that order.
struct PeriodUnits {
    int days = 0;
    int months = 0;
    int years = 0;
    bool operator==(const PeriodUnits&) const = default;
};

class IAP_ProductInfo {
  public:
    explicit IAP_ProductInfo(std::shared_ptr<IAPItem> item);

    std::string localizedPriceString() const;
    std::string getPriceCurrencyCode() const;

    // "P1W" 7 days, "P1M" / "P3M" / "P6M" months, "P1Y" a year, anything else the whole days
    // of parseTimeSpan.
    static PeriodUnits parsePeriodTimeSpanUnits(const std::string& text);
    // Whole days of an ISO 8601 duration in the years-months-days-time form (a year counts 365
    // days, a month 30); an empty text 0, any text that doesn't read 7 days.
    static int parseTimeSpan(const std::string& text);
    // Unix seconds of date plus the period, in calendar terms (UTC).
    static std::int64_t computePeriodTimeSpan(std::int64_t date, const PeriodUnits& units);
    // The end of the first billing period after the recorded purchase; 0 without either.
    std::int64_t getExpireDate() const;

    std::string ID;
    std::string ProductID;
    int ProductType = 0;
    std::shared_ptr<IAPItem> iapItem;
    std::optional<SubscriptionInfo> subInfo;
    std::optional<ProductDetail> productDetail;
    std::optional<PurchaseArgs> purchaseArgs;
    bool initOk = false;
};

// The registry of store products; one per run.
class IAP_ProductMgr {
  public:
    using Entry = std::shared_ptr<IAP_ProductInfo>;
    static void SetProducts(std::vector<Entry> list);
    static const std::vector<Entry>& products();
    static Entry GetProductInfoByID(const std::string& Id);
    static Entry GetProductInfoByProductID(const std::string& productID);
    static void UpdateSubInfo(const std::optional<SubscriptionInfo>& info);
    static void UpdateSubInfo(const std::string& receipt, const std::string& productID);
    static std::optional<SubscriptionInfo> GetSubscriptionInfo(const std::string& ID);
};

// The maker's order server, when one is plugged in: any of the four operations may be
// offered. It answers through the given callbacks, on the main thread.
struct IAPRequest {
    std::function<void()> RequestUnfinishedOrder;
    std::function<void(const std::string& productID, std::function<void(std::string)>)>
        RequestGetIapOrder;
    std::function<void(const std::string& productID, const std::string& receipt,
                       std::function<void(VerificationReceiptResult)>)>
        RequestVerificationReceiptData;
    std::function<void(const std::string& orderId, const std::string& productID,
                       std::function<void(bool)>)>
        RequestCompletionOrder;
};

class IAP_ServerCtr {
  public:
    // The server layer of this run; none (the local answers) unless one is plugged in.
    static void SetRequest(std::shared_ptr<IAPRequest> request);
    static void RequestUnfinishedOrder();
    // Without a server: 32 random lower-case letters, from the secure random source.
    static void RequestGetIapOrder(const std::string& productID,
                                   std::function<void(std::string)> callOrderId);
    // Without a server every receipt is taken as valid: there is no receipt check here.
    static void RequestVerificationReceiptData(
        const std::string& productID, const std::string& receipt,
        std::function<void(VerificationReceiptResult)> callBack);
    static void RequestCompletionOrder(const std::string& orderId, const std::string& productID,
                                       std::function<void(bool)> callResult);
    static std::string NewLocalOrderId();
};

class IAP_Base : public std::enable_shared_from_this<IAP_Base> {
  public:
    static constexpr const char* kTimeOutRoutine = "VexaPurchaseFailed";

    virtual ~IAP_Base() = default;

    // The back-end of the run's channel, or none.
    static std::shared_ptr<IAP_Base> CreateIAP();

    virtual void Init(std::shared_ptr<IAP_Config> _iapCfg);
    virtual void Buy(const std::shared_ptr<IAPItem>& _item) = 0;
    virtual void Buy(const std::string& Id) = 0;
    virtual void RestoreTransactions() = 0;
    virtual void ValidationReceiptData(const std::string& receiptData) = 0;
    virtual void ConfirmPendingPurchase(const std::string& productID) = 0;
    virtual void CompletionOrder(const std::string& productID,
                                 const std::string& _serverOrderId) = 0;
    virtual void PurchaseSuc(const std::string& productID, const std::string& _receipt);
    virtual void GiftExchange(const std::string& giftCode,
                              std::function<void(std::optional<GiftInfo>)> giftCall);
    virtual void PurchaseFail(const std::string& id, IAPResult::ErrorType type);

    void AddTestSubsInfo(const std::string&) {}
    // The time-out of the purchase under way, counted in real time so that a paused game
    // still ends it.
    engine::Routine PurchaseFailed(float time);
    void StartTimeOut(float seconds);
    void StopTimeOut();
    void HideLoading();
    void SaveReceipt(const std::string& receipt);
    // Asks the server layer for an order id for the catalogue row, then buys it with that
    // order as its payload; a row the catalogue lacks or a refused order fails the purchase.
    void BuyWithServerOrder(const std::string& Id);
    // The saved receipt whose server order id is exactly this one; "" for none.
    std::string GetReceiptByServerOrderId(const std::string& serverOrderId) const;

    std::vector<std::string> receipts;
    Handlers<> OnInitSuc;
    Handlers<const std::string&> OnInitFail;
    Handlers<const IAPResult&> OnPurchaseSuc;
    Handlers<const IAPResult&> OnPurchaseFail;
    Handlers<bool, const std::string&> OnRestore;
    std::shared_ptr<IAP_Config> iapCfg;
    bool haveSubs = false;
    std::vector<std::string> nonConsumableList;
    std::string nowBuyId;
};

// The simulated store: starts at once and grants every purchase one second after it began,
// with no payment. Restores never report back.
class IAP_Editor : public IAP_Base {
  public:
    void Init(std::shared_ptr<IAP_Config> _iapCfg) override;
    void Buy(const std::shared_ptr<IAPItem>& _item) override;
    void Buy(const std::string& Id) override;
    void RestoreTransactions() override {}
    void ValidationReceiptData(const std::string&) override {}
    void ConfirmPendingPurchase(const std::string&) override {}
    void CompletionOrder(const std::string&, const std::string&) override {}
    void PurchaseSuc(const std::string&, const std::string&) override {}
};

}  // namespace K_SDK
