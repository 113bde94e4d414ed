/*
 * Keeps a run's store products and its optional order-server hook, and carries out the part of a
 * purchase that back-ends share. Init turns catalogue rows into registry entries, which lookups by
 * ID or product ID hand out as shared pointers. BuyWithServerOrder gets an order id through
 * IAP_ServerCtr, writes it to the row as payload, then calls the back-end's own Buy. PurchaseSuc
 * and PurchaseFail end a purchase: handlers first, then the loading veil, then the time-out.
 */
#include "purchases/IAP_Base.h"

#include <chrono>
#include <regex>

#include "core/DelayCallAction.h"
#include "core/RunLocal.h"
#include "core/log.h"
#include "core/tools.h"
#include "facade/OverlayPopups.h"
#include "platform/crypto/crypto.h"
#include "purchases/IAPManager.h"
#include "purchases/IAP_Google.h"
#include "purchases/IAP_Vexa.h"

namespace K_SDK {

namespace {

using Korvane::Core::DelayCallAction;

struct Registry {
    std::vector<IAP_ProductMgr::Entry> products;
    std::map<std::string, IAP_ProductMgr::Entry> byId;
    std::map<std::string, IAP_ProductMgr::Entry> byProductId;
};

Registry& TheRegistry() {
    static Korvane::Core::RunLocal<Registry> perRun;
    return perRun.get();
}

std::shared_ptr<IAPRequest>& TheRequest() {
    static Korvane::Core::RunLocal<std::shared_ptr<IAPRequest>> perRun;
    return perRun.get();
}

// Runs a report's callback; what it raises must not keep the veil up or the time-out running.
template <class F>
void Guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::w(std::string(what) + " raised: " + e.what());
    } catch (...) {
        Log::w(std::string(what) + " raised");
    }
}

}  // namespace

void IAPLog::i(const std::string& message) {
    Log::i(kTag, message);
}

// ---- product details and periods ----

std::string SubscriptionInfo::toString() const {
    return Korvane::Core::JsonUtil::ToJson(*this);
}

// The type picks the list to read; the price is that of its first offer, for a subscription the
// offer's first phase. Anything else gives an empty text.
std::string ProductDetail::GetPrice() const {
    if (type == "inapp")
        return oneTimePurchaseOfferDetailsList.empty()
                   ? std::string()
                   : oneTimePurchaseOfferDetailsList.front().formattedPrice;
    if (type == "subs" && !subscriptionOfferDetails.empty() &&
        !subscriptionOfferDetails.front().pricingPhases.empty())
        return subscriptionOfferDetails.front().pricingPhases.front().formattedPrice;
    return {};
}

// Must pick the same offer and phase as GetPrice, or amount and currency would not belong
// together.
std::string ProductDetail::getPriceCurrencyCode() const {
    if (type == "inapp")
        return oneTimePurchaseOfferDetailsList.empty()
                   ? std::string()
                   : oneTimePurchaseOfferDetailsList.front().priceCurrencyCode;
    if (type == "subs" && !subscriptionOfferDetails.empty() &&
        !subscriptionOfferDetails.front().pricingPhases.empty())
        return subscriptionOfferDetails.front().pricingPhases.front().priceCurrencyCode;
    return {};
}

std::optional<ProductDetail> ProductDetail::Read(std::string_view json) {
    return Korvane::Core::JsonUtil::FromJson<ProductDetail>(json, "ProductDetail");
}

// The item must not be null. Fields are initialised in declaration order, with iapItem last, so
// the three reads come before the move empties the pointer.
IAP_ProductInfo::IAP_ProductInfo(std::shared_ptr<IAPItem> item)
    : ID(item->ID),
      ProductID(item->ProductId),
      ProductType(item->ProductType),
      iapItem(std::move(item)) {}

std::string IAP_ProductInfo::localizedPriceString() const {
    return productDetail ? productDetail->GetPrice() : std::string();
}

std::string IAP_ProductInfo::getPriceCurrencyCode() const {
    return productDetail ? productDetail->getPriceCurrencyCode() : std::string();
}

// The five listed texts keep calendar units, so a month follows the calendar. Others become a
// fixed number of days: P2M goes through parseTimeSpan and gives 60.
PeriodUnits IAP_ProductInfo::parsePeriodTimeSpanUnits(const std::string& text) {
    if (text == "P1W") return {7, 0, 0};
    if (text == "P1M") return {0, 1, 0};
    if (text == "P3M") return {0, 3, 0};
    if (text == "P6M") return {0, 6, 0};
    if (text == "P1Y") return {0, 0, 1};
    return {parseTimeSpan(text), 0, 0};
}

int IAP_ProductInfo::parseTimeSpan(const std::string& text) {
    if (text.empty()) return 0;
    static const std::regex kDuration(
        R"(^P(?:(\d+)Y)?(?:(\d+)M)?(?:(\d+)D)?(?:T(?:(\d+)H)?(?:(\d+)M)?(?:(\d+(?:\.\d+)?)S)?)?$)");
    std::smatch m;
    // Every part of the pattern is optional, so a bare "P", or a "T" with nothing after it,
    // matches and has to be turned away here.
    if (!std::regex_match(text, m, kDuration) || text == "P" || text.back() == 'T') return 7;
    // An absent part counts 0. More than nine digits gives -1, which the check below turns into 7
    // days; that keeps stoll in range and the products well inside 64 bits.
    auto num = [&](int i) -> std::int64_t {
        if (!m[i].matched) return 0;
        const std::string part = m[i].str();
        if (part.size() > 9) return -1;
        return std::stoll(part);
    };
    std::int64_t days = 0;
    const std::int64_t y = num(1), mo = num(2), d = num(3), h = num(4), mi = num(5);
    if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0) return 7;
    days = y * 365 + mo * 30 + d;
    double seconds = static_cast<double>(h * 3600 + mi * 60);
    if (m[6].matched) seconds += std::stod(m[6].str());
    // The time part adds whole days only: T36H is 129600 seconds, or 1.5 days, and adds 1.
    days += static_cast<std::int64_t>(seconds / 86400.0);
    // Keeps the cast to int in range: P3000Y would be 1095000 days and so reads as 7.
    if (days > 1000000) return 7;
    return static_cast<int>(days);
}

std::int64_t IAP_ProductInfo::computePeriodTimeSpan(std::int64_t date, const PeriodUnits& units) {
    using namespace std::chrono;
    const sys_seconds at{seconds{date}};
    sys_days day = floor<days>(at);
    const seconds timeOfDay = at - sys_seconds{day};
    day += days{units.days};
    year_month_day ymd{day};
    // Adding months or years keeps the day number even where no such date exists, so the check
    // waits until both are done. 29 January 2023 plus a month and a year passes through 29
    // February 2023 and ends on the valid 29 February 2024.
    ymd += months{units.months};
    ymd += years{units.years};
    // A month end that the target month lacks (31 January plus a month) falls on its last day.
    if (!ymd.ok()) ymd = ymd.year() / ymd.month() / last;
    return (sys_seconds{sys_days{ymd}} + timeOfDay).time_since_epoch().count();
}

// A purchase at 1700000000 with a first phase of P1W ends 604800 seconds later, at 1700604800. The
// subInfo record plays no part.
std::int64_t IAP_ProductInfo::getExpireDate() const {
    if (!purchaseArgs || !productDetail || productDetail->subscriptionOfferDetails.empty() ||
        productDetail->subscriptionOfferDetails.front().pricingPhases.empty())
        return 0;
    const std::string& period =
        productDetail->subscriptionOfferDetails.front().pricingPhases.front().billingPeriod;
    return computePeriodTimeSpan(purchaseArgs->PurchaseTime(), parsePeriodTimeSpanUnits(period));
}

// ---- registry ----

void IAP_ProductMgr::SetProducts(std::vector<Entry> list) {
    Registry& r = TheRegistry();
    r = {};
    r.products = std::move(list);
    for (const Entry& e : r.products) {
        if (!e) continue;
        // emplace leaves an existing key alone, so of two entries with one ID the first is found.
        if (!e->ID.empty()) r.byId.emplace(e->ID, e);
        if (!e->ProductID.empty()) r.byProductId.emplace(e->ProductID, e);
    }
}

const std::vector<IAP_ProductMgr::Entry>& IAP_ProductMgr::products() {
    return TheRegistry().products;
}

IAP_ProductMgr::Entry IAP_ProductMgr::GetProductInfoByID(const std::string& Id) {
    const Registry& r = TheRegistry();
    auto it = r.byId.find(Id);
    return it == r.byId.end() ? nullptr : it->second;
}

IAP_ProductMgr::Entry IAP_ProductMgr::GetProductInfoByProductID(const std::string& productID) {
    const Registry& r = TheRegistry();
    auto it = r.byProductId.find(productID);
    return it == r.byProductId.end() ? nullptr : it->second;
}

// Writes into the shared entry, so every holder sees the new state. A product the registry lacks
// is ignored.
void IAP_ProductMgr::UpdateSubInfo(const std::optional<SubscriptionInfo>& info) {
    if (!info) return;
    if (Entry e = GetProductInfoByProductID(info->productId)) e->subInfo = info;
}

void IAP_ProductMgr::UpdateSubInfo(const std::string&, const std::string&) {}

std::optional<SubscriptionInfo> IAP_ProductMgr::GetSubscriptionInfo(const std::string& ID) {
    Entry e = GetProductInfoByID(ID);
    return e ? e->subInfo : std::nullopt;
}

// ---- server layer ----

void IAP_ServerCtr::SetRequest(std::shared_ptr<IAPRequest> request) {
    TheRequest() = std::move(request);
}

void IAP_ServerCtr::RequestUnfinishedOrder() {
    // The copy keeps the request alive during the call, even if SetRequest replaces it meanwhile.
    auto request = TheRequest();
    if (request && request->RequestUnfinishedOrder) request->RequestUnfinishedOrder();
}

std::string IAP_ServerCtr::NewLocalOrderId() {
    // Letters drawn from the secure source; bytes above the last whole multiple of 26 are
    // redrawn so that every letter is equally likely.
    std::string id;
    while (id.size() < 32) {
        auto bytes = crypto::RandomBytes(64);
        // An empty id is the sign of failure; BuyWithServerOrder reports it as
        // API_SERVER_ORDER_ERORR.
        if (!bytes) {
            Log::e("IAP: the secure random source failed; no order id");
            return {};
        }
        for (std::uint8_t b : *bytes) {
            // 234 is 9 times 26. Keeping 234 to 255 would give the letters a to v ten byte values
            // each, against nine for w to z.
            if (b >= 234) continue;
            id += static_cast<char>('a' + b % 26);
            if (id.size() == 32) break;
        }
    }
    return id;
}

void IAP_ServerCtr::RequestGetIapOrder(const std::string& productID,
                                       std::function<void(std::string)> callOrderId) {
    auto request = TheRequest();
    if (request && request->RequestGetIapOrder) {
        request->RequestGetIapOrder(productID, std::move(callOrderId));
        return;
    }
    // The local answer comes before this method returns, while a server's may come later, so a
    // caller must have its state ready before asking.
    if (callOrderId) callOrderId(NewLocalOrderId());
}

void IAP_ServerCtr::RequestVerificationReceiptData(
    const std::string& productID, const std::string& receipt,
    std::function<void(VerificationReceiptResult)> callBack) {
    auto request = TheRequest();
    if (request && request->RequestVerificationReceiptData) {
        request->RequestVerificationReceiptData(productID, receipt, std::move(callBack));
        return;
    }
    if (callBack) callBack(VerificationReceiptResult(true));
}

void IAP_ServerCtr::RequestCompletionOrder(const std::string& orderId, const std::string& productID,
                                           std::function<void(bool)> callResult) {
    auto request = TheRequest();
    if (request && request->RequestCompletionOrder) {
        request->RequestCompletionOrder(orderId, productID, std::move(callResult));
        return;
    }
    if (callResult) callResult(true);
}

// ---- back-end base ----

std::shared_ptr<IAP_Base> IAP_Base::CreateIAP() {
    // The objects must be owned by a shared pointer, because delayed work relies on
    // weak_from_this. Other channels give null, which the caller has to check.
    switch (Tools::Channel()) {
        case ChannelID::GooglePlay:
            return std::make_shared<IAP_Google>();
        case ChannelID::IOS_CN:
        case ChannelID::IOS_EN:
            return std::make_shared<IAP_Vexa>();
        case ChannelID::TapTap:
            return std::make_shared<IAP_Editor>();
        default:
            return nullptr;
    }
}

void IAP_Base::Init(std::shared_ptr<IAP_Config> _iapCfg) {
    iapCfg = std::move(_iapCfg);
    if (!iapCfg) return;
    std::vector<IAP_ProductMgr::Entry> entries;
    for (const auto& row : iapCfg->Datas) {
        if (row->ProductId.empty()) continue;
        if (row->IsNonConsumable()) {
            nonConsumableList.push_back(row->ProductId);
            IAPLog::i("非消耗项:" + row->ProductId);
        } else if (row->IsSubscription()) {
            haveSubs = true;
            IAPLog::i("订阅项:" + row->ProductId);
        } else {
            IAPLog::i("消耗项:" + row->ProductId);
        }
        entries.push_back(std::make_shared<IAP_ProductInfo>(row));
    }
    IAP_ProductMgr::SetProducts(std::move(entries));
}

// Takes the store's product ID, while PurchaseFail takes the catalogue ID. For a product the
// catalogue lacks, the result carries the Other error but still goes to OnPurchaseSuc, so handlers
// have to test isSuc.
void IAP_Base::PurchaseSuc(const std::string& productID, const std::string& _receipt) {
    const std::string id = iapCfg ? iapCfg->GetIDByProductID(productID) : std::string();
    IAPResult result(id);
    result.SetReceipt(_receipt);
    // A handler that throws ends the pass, so those after it are skipped, but the veil and the
    // time-out are still dealt with.
    Guarded("OnPurchaseSuc", [&] { OnPurchaseSuc(result); });
    KVLoading::Hide();
    StopTimeOut();
}

// The base drops the callback without calling it; a back-end that supports gift codes has to
// override this.
void IAP_Base::GiftExchange(const std::string&, std::function<void(std::optional<GiftInfo>)>) {}

void IAP_Base::PurchaseFail(const std::string& id, IAPResult::ErrorType type) {
    IAPResult result(id, type);
    Guarded("OnPurchaseFail", [&] { OnPurchaseFail(result); });
    KVLoading::Hide();
    StopTimeOut();
}

engine::Routine IAP_Base::PurchaseFailed(float time) {
    std::weak_ptr<IAP_Base> weak = weak_from_this();
    co_await engine::WaitForSecondsRealtime(time);
    // The wait holds only a weak pointer, so a back-end destroyed meanwhile reports nothing; the
    // lock keeps it alive through both calls.
    if (auto self = weak.lock()) {
        // nowBuyId is read when the time is up, so it must still name the purchase under way by
        // then.
        self->PurchaseFail(self->nowBuyId, IAPResult::ErrorType::TimeOut);
        self->HideLoading();
    }
}

// The fixed routine name is the link to StopTimeOut, which removes the routine by that name.
void IAP_Base::StartTimeOut(float seconds) {
    if (DelayCallAction* host = DelayCallAction::Instance())
        host->AddCoroutine(kTimeOutRoutine, PurchaseFailed(seconds));
}

void IAP_Base::StopTimeOut() {
    if (DelayCallAction* host = DelayCallAction::Instance()) host->RemoveCoroutine(kTimeOutRoutine);
}

void IAP_Base::HideLoading() {
    KVLoading::Hide();
    if (DelayCallAction* host = DelayCallAction::Instance())
        host->DelayStart(0.1f, [] { KVLoading::Hide(); });
}

void IAP_Base::SaveReceipt(const std::string& receipt) {
    if (receipt.empty()) return;
    for (const std::string& r : receipts)
        if (r == receipt) return;
    receipts.push_back(receipt);
}

std::string IAP_Base::GetReceiptByServerOrderId(const std::string& serverOrderId) const {
    // Without this, a receipt that parses with an empty server order id would match.
    if (serverOrderId.empty()) return {};
    for (const std::string& r : receipts) {
        auto info = IAPReceiptInfo::Parse(r);
        if (info && info->ServerOrderId == serverOrderId) return r;
    }
    return {};
}

// ---- simulated store ----

void IAP_Editor::Init(std::shared_ptr<IAP_Config> _iapCfg) {
    IAP_Base::Init(std::move(_iapCfg));
    // Runs inside Init, once the registry is filled, so handlers must be added before Init is
    // called.
    OnInitSuc();
}

void IAP_Editor::Buy(const std::shared_ptr<IAPItem>& _item) {
    if (!_item) return;
    KVLoading::Show("");
    DelayCallAction* host = DelayCallAction::Instance();
    if (!host) return;
    std::weak_ptr<IAP_Base> weak = weak_from_this();
    const std::string id = _item->ID;
    host->DelayAction(1.0f, [weak, id] {
        auto self = weak.lock();
        if (!self) return;
        KVLoading::Hide();
        IAPResult result(id);
        // Calls the handlers directly because this class's PurchaseSuc does nothing.
        Guarded("OnPurchaseSuc", [&] { self->OnPurchaseSuc(result); });
    });
}

void IAP_Base::BuyWithServerOrder(const std::string& Id) {
    using Kind = IAPResult::ErrorType;
    auto row = iapCfg ? iapCfg->GetCfgByID(Id) : nullptr;
    if (!row) {
        PurchaseFail(Id, Kind::Other);
        return;
    }
    KVLoading::Show("");
    std::weak_ptr<IAP_Base> weak = weak_from_this();
    // The callback shares ownership of the row, so the row outlives a late answer. With no server
    // plugged in, the callback, and so Buy, runs before this call returns.
    IAP_ServerCtr::RequestGetIapOrder(row->ProductId, [weak, row](std::string orderId) {
        auto self = weak.lock();
        if (!self) return;
        if (orderId.empty()) {
            IAPLog::i("获取服务器订单号失败,请稍后再试");
            KVLoading::Hide();
            self->OnPurchaseFail(IAPResult(row->ID, Kind::API_SERVER_ORDER_ERORR));
            return;
        }
        // The order id travels on the shared catalogue row: it has to be set before Buy, and the
        // next order for that row overwrites it.
        row->payload = std::move(orderId);
        self->Buy(row);
    });
}

// Asks for no order id, so the row's payload stays as it was.
void IAP_Editor::Buy(const std::string& Id) {
    auto row = iapCfg ? iapCfg->GetCfgByID(Id) : nullptr;
    if (!row) {
        PurchaseFail(Id, IAPResult::ErrorType::Other);
        return;
    }
    Buy(row);
}

}  // namespace K_SDK
