#include "purchases/IAP_Google.h"

#include "core/DelayCallAction.h"
#include "core/Loom.h"
#include "core/log.h"
#include "core/platform.h"
#include "core/tools.h"
#include "facade/OverlayPopups.h"
#include "platform/engine/prefs.h"
#include "purchases/IAPManager.h"

namespace K_SDK {

namespace {

using Korvane::Core::DelayCallAction;
using Korvane::Core::Json;
using Korvane::Core::Loom;
using Kind = IAPResult::ErrorType;

// The queued task holds a weak pointer, so a report that comes after the back-end has gone is
// dropped and does not keep it alive.
void OnMain(std::weak_ptr<IAP_Base> weak, std::function<void(IAP_Base&)> f) {
    Loom::QueueOnMainThread([weak = std::move(weak), f = std::move(f)](const std::any&) {
        if (auto self = weak.lock()) f(*self);
    });
}

// Gives an empty string for a missing argument or one that is not text, so Invoke can read
// arguments without checking the count.
std::string TextArg(const java::Args& args, std::size_t i) {
    if (i >= args.size()) return {};
    const auto* s = std::get_if<std::string>(&args[i]);
    return s ? *s : std::string();
}

}  // namespace

// ---- the proxy (Java threads) ----

java::Value IBilling::Invoke(std::string_view method, const java::Args& args) {
    // What argument 0 holds depends on the method: an error text, the product list, a receipt or a
    // store product id.
    const std::string text = TextArg(args, 0);
    if (method == "OnInitFailed") {
        OnMain(iap_, [text](IAP_Base& iap) { iap.OnInitFail(text); });
    } else if (method == "OnInitSuc") {
        OnInitSuc(text);
    } else if (method == "OnQueryPurchasesOk") {
        Log::i(kLogTag, "OnQueryPurchasesOk");
    } else if (method == "OnRestoreTransactions") {
        OnMain(iap_, [](IAP_Base& iap) {
            DelayCallAction* host = DelayCallAction::Instance();
            if (!host) return;
            // A fresh weak pointer is needed because the delayed call runs 0.1 seconds later, when
            // the lock taken in OnMain is long released.
            std::weak_ptr<IAP_Base> weak = iap.weak_from_this();
            host->DelayStart(0.1f, [weak] {
                if (auto self = weak.lock()) self->OnRestore(true, "");
            });
        });
    } else if (method == "OnVerification") {
        Log::i(kLogTag, "OnVerification:" + text);
        OnMain(iap_, [text](IAP_Base& iap) { iap.ValidationReceiptData(text); });
    } else if (method == "OnPurchaseSuc") {
        // The store has consumed or acknowledged a purchase that was already granted.
        Log::i(kLogTag, "OnPurchaseSuc:" + text);
    } else if (method == "OnPurchaseFailed") {
        const std::string reason = TextArg(args, 1);
        OnMain(iap_, [text, reason](IAP_Base& iap) {
            // Java names the product by its store id, while the result carries the config ID.
            // Without a catalogue the failure is still reported, with an empty ID.
            const std::string id = iap.iapCfg ? iap.iapCfg->GetIDByProductID(text) : std::string();
            iap.OnPurchaseFail(IAPResult(id, reason));
            // A failure of another product than the one under way leaves its time-out running,
            // so that its caller still hears of it.
            if (!id.empty() && id == iap.nowBuyId) iap.StopTimeOut();
            iap.HideLoading();
        });
    } else if (method == "ShowLog") {
        Log::i(kLogTag, text);
    } else {
        throw java::JavaException("java.lang.NoSuchMethodError: IBilling." + std::string(method));
    }
    return {};
}

void IBilling::OnInitSuc(const std::string& jsonArray) {
    // Read here, on the Java thread, into a list of our own; the registry and the catalogue are
    // written on the main thread, just before the start is reported.
    auto details = std::make_shared<std::vector<ProductDetail>>();
    // With exceptions turned off, malformed text gives a value that is not an array. The start is
    // still reported as a success then, only without store prices.
    const Json list = Json::parse(jsonArray, nullptr, false);
    if (list.is_array()) {
        for (const Json& entry : list) {
            // The type test must come first, since get_ref throws on a value that is not a string.
            if (!entry.is_string() || entry.get_ref<const std::string&>().empty()) continue;
            auto detail = ProductDetail::Read(entry.get<std::string>());
            if (detail) details->push_back(std::move(*detail));
        }
    } else {
        Log::w("GoogleBilling: the product list is not a JSON array; prices stay the catalogue's");
    }
    // Prices are written before OnInitSuc, so whoever reacts to the start already sees the store's
    // texts.
    OnMain(iap_, [details](IAP_Base& iap) {
        for (ProductDetail& detail : *details) {
            auto entry = IAP_ProductMgr::GetProductInfoByProductID(detail.productId);
            if (!entry) continue;
            entry->productDetail = detail;
            entry->initOk = true;
            if (entry->iapItem) {
                entry->iapItem->SetPriceString(entry->localizedPriceString());
                entry->iapItem->SetPriceCurrencyCode(entry->getPriceCurrencyCode());
            }
        }
        iap.OnInitSuc();
        iap.RestoreTransactions();
    });
}

// ---- the Java caller ----

GoogleBilling* GoogleBilling::Create(const std::shared_ptr<IAP_Base>& iapBase) {
    // Init runs before Create returns, so a failure it reports reaches the back-end while _billing
    // is still unset.
    auto* billing = engine::SceneObject::Create("GoogleBilling")->AddComponent<GoogleBilling>();
    billing->Init(iapBase);
    return billing;
}

// Turns a Java exception into a logged false, so that it does not unwind into the shop code. Init
// keeps the result in bound_; the other callers ignore it.
template <class... A>
bool GoogleBilling::Call(const char* method, A&&... args) {
    try {
        java::CallStatic<void>(kClass, method, std::forward<A>(args)...);
        return true;
    } catch (const java::JavaException& e) {
        Log::w(std::string("GoogleBilling.") + method + " failed: " + e.what());
        return false;
    }
}

void GoogleBilling::Init(const std::shared_ptr<IAP_Base>& iapBase) {
    // In the editor bound_ stays false, which turns the later calls into no-ops.
    if (Platform::IsEditor()) return;
    proxy_ = std::make_shared<IBilling>(iapBase);
    // The stored value counts in development builds only, and for one start: a stored 1 is passed
    // to Java once, then cleared below, so the next start passes 0.
    const int reset = Tools::IsDev() ? engine::StoredSettings::GetInt(kResetKey) : 0;
    const std::string cfgText = iapBase->iapCfg ? iapBase->iapCfg->cfgText : std::string();
    bound_ = Call("Init", std::static_pointer_cast<java::Proxy>(proxy_), cfgText, reset);
    engine::StoredSettings::SetInt(kResetKey, 0);
    if (!bound_) iapBase->OnInitFail("no billing class");
}

void GoogleBilling::BuyProduct(const std::string& productID,
                               const std::string& obfuscatedAccountId) {
    if (bound_) Call("BuyProduct", productID, obfuscatedAccountId);
}

void GoogleBilling::ConfirmPendingPurchase(const std::string& productID) {
    if (bound_) Call("ConfirmPendingPurchase", productID);
}

void GoogleBilling::RestoreTransactions() {
    if (bound_) Call("RestoreTransactions");
}

// ---- the back-end ----

void IAP_Google::Init(std::shared_ptr<IAP_Config> _iapCfg) {
    // The base comes first because GoogleBilling::Init reads the catalogue text through iapCfg.
    IAP_Base::Init(std::move(_iapCfg));
    _billing = GoogleBilling::Create(shared_from_this());
}

void IAP_Google::Buy(const std::string& Id) {
    BuyWithServerOrder(Id);
}

void IAP_Google::Buy(const std::shared_ptr<IAPItem>& _item) {
    if (!_item) return;
    if (!iapCfg) {
        OnPurchaseFail(IAPResult(_item->ID, Kind::Not_Init));
        IAPLog::i("内购未初始化成功!");
        return;
    }
    // The earlier purchase's timer is stopped before nowBuyId changes, so it cannot run out
    // against the new product.
    StopTimeOut();
    nowBuyId = _item->ID;
    if (GoogleBilling* billing = _billing.get())
        billing->BuyProduct(_item->ProductId, _item->payload);
    // The timer starts even when the Java call failed, since BuyProduct returns no result.
    StartTimeOut(kTimeOutSeconds);
}

void IAP_Google::RestoreTransactions() {
    if (GoogleBilling* billing = _billing.get()) billing->RestoreTransactions();
}

void IAP_Google::ValidationReceiptData(const std::string& receiptData) {
    // Saved before validation, because CompletionOrder later asks for the receipt by its server
    // order id. A receipt that PurchaseArgs cannot read is saved but not validated.
    SaveReceipt(receiptData);
    if (auto args = PurchaseArgs::Read(receiptData))
        IAP_Google_Validation::Validation(args->productId, receiptData, shared_from_this());
}

void IAP_Google::ConfirmPendingPurchase(const std::string& productID) {
    if (GoogleBilling* billing = _billing.get()) billing->ConfirmPendingPurchase(productID);
}

void IAP_Google::CompletionOrder(const std::string& productID, const std::string& serverOrderId) {
    IAPLog::i(" 完成订单 productId:[" + productID + "]   serverOrderId:[" + serverOrderId + "]");
    std::weak_ptr<IAP_Base> weak = weak_from_this();
    IAP_ServerCtr::RequestCompletionOrder(
        serverOrderId, productID, [weak, productID, serverOrderId](bool ok) {
            auto self = weak.lock();
            if (!self) return;
            if (!ok) {
                const std::string id =
                    self->iapCfg ? self->iapCfg->GetIDByProductID(productID) : std::string();
                // PurchaseFail takes the config ID, while PurchaseSuc below takes the store's
                // product id. Returning here skips the confirmation.
                self->PurchaseFail(id, Kind::API_SERVER_ORDER_FINISH_ERORR);
                return;
            }
            self->PurchaseSuc(productID, self->GetReceiptByServerOrderId(serverOrderId));
            // Granted (to the caller, or kept for repair): the store may now consume it.
            self->ConfirmPendingPurchase(productID);
        });
}

// ---- validation ----

void IAP_Google_Validation::Validation(const std::string& productID, const std::string& receipt,
                                       const std::shared_ptr<IAP_Base>& iap) {
    engine::SceneObject* obj = engine::SceneObject::Create("Validation_" + productID);
    auto* v = obj->AddComponent<IAP_Google_Validation>();
    // Start looks the item up by productID, so these fields must be filled before the engine calls
    // it.
    v->productID = productID;
    v->receipt = receipt;
    v->iap = iap;
}

void IAP_Google_Validation::Start() {
    if (IAPManager* manager = IAPManager::Instance())
        iapitem = manager->GetIAPItemByProductID(productID);
    engine::StartRoutine(this, IValidation(), "IValidation");
}

engine::Routine IAP_Google_Validation::IValidation() {
    // Without a receipt or a catalogue item there is nothing to ask the server, and the object
    // removes itself.
    if (receipt.empty() || !iapitem) {
        engine::Destroy(gameObject());
        co_return;
    }
    // The callback shares ownership of the answer, so it can still write safely if the routine has
    // ended. The wait below may use the raw pointer because the suspended routine keeps its own
    // share.
    auto answer = std::make_shared<std::optional<VerificationReceiptResult>>();
    IAP_ServerCtr::RequestVerificationReceiptData(
        productID, receipt, [answer](VerificationReceiptResult v) { *answer = v; });
    co_await engine::WaitUntil([a = answer.get()] { return a->has_value(); });
    auto base = iap.lock();
    if (!base) co_return;
    if (!(*answer)->IsSuc) {
        base->PurchaseFail(iapitem->ID, Kind::API_SERVER_ORDER_VERIFY_ERORR);
    } else {
        if (iapitem->IsSubscription()) HandleSubProduct(productID, **answer);
        auto args = PurchaseArgs::Read(receipt);
        base->CompletionOrder(productID, args ? args->obfuscatedAccountId : std::string());
    }
    engine::Destroy(gameObject());
}

void IAP_Google_Validation::HandleSubProduct(const std::string& pid,
                                             const VerificationReceiptResult& vResult) {
    auto args = PurchaseArgs::Read(receipt);
    if (!args) return;
    SubscriptionInfo info;
    info.productId = pid;
    info.purchaseDate = args->PurchaseTime();
    info.is_free_trial = false;
    info.is_auto_renewing = true;
    // The server's expiry wins when it is above 0. Otherwise one period is added: a purchase at
    // 1000000 with a SubscriptionTime of 604800 expires at 1604800.
    info.expireDate =
        vResult.ExpireTime > 0 ? vResult.ExpireTime : info.purchaseDate + iapitem->SubscriptionTime;
    info.is_cancelled = vResult.IsSub;
    IAP_ProductMgr::UpdateSubInfo(info);
}

}  // namespace K_SDK
