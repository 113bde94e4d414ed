/*
 * Runs purchases through the engine's purchasing package. Listener moves the package's reports to
 * the main thread, where IAP_Vexa keeps the controller and extensions and retries a failed start
 * with a growing pause. New purchases and restored ones take the same path: an IAP_Vexa_Validation
 * component asks the server about the receipt, has the order completed unless it is a
 * subscription, and calls PurchaseComplete. That grants the product first and confirms it to the
 * store second. A purchase that fails on the way is not confirmed, so it stays pending in the
 * package.
 */
#include "purchases/IAP_Vexa.h"

#include <algorithm>

#include "core/DelayCallAction.h"
#include "core/Loom.h"
#include "core/log.h"
#include "core/platform.h"
#include "core/tools.h"
#include "facade/OverlayPopups.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "purchases/IAPManager.h"

namespace K_SDK {

namespace {

namespace pkg = vendor::purchasing;
using Korvane::Core::DelayCallAction;
using Korvane::Core::Loom;
using Kind = IAPResult::ErrorType;

// Translates the package's reasons into the game's own error kinds; a reason without a case of its
// own becomes Other.
Kind KindOf(pkg::PurchaseFailureReason reason) {
    switch (reason) {
        case pkg::PurchaseFailureReason::PurchasingUnavailable:
            return Kind::BILLING_UNAVAILABLE;
        case pkg::PurchaseFailureReason::ExistingPurchasePending:
            return Kind::ExistingPurchasePending;
        case pkg::PurchaseFailureReason::ProductUnavailable:
            return Kind::ProductUnavailable;
        case pkg::PurchaseFailureReason::SignatureInvalid:
            return Kind::SignatureInvalid;
        case pkg::PurchaseFailureReason::UserCancelled:
            return Kind::User_Canceled;
        case pkg::PurchaseFailureReason::PaymentDeclined:
            return Kind::PaymentDeclined;
        case pkg::PurchaseFailureReason::DuplicateTransaction:
            return Kind::DuplicateTransaction;
        default:
            return Kind::Other;
    }
}

// Runs on the main thread in a later frame, while the back-end is still there.
void OnMain(std::weak_ptr<IAP_Vexa> weak, std::function<void(IAP_Vexa&)> f) {
    Loom::QueueOnMainThread([weak = std::move(weak), f = std::move(f)](const std::any&) {
        if (auto self = weak.lock()) f(*self);
    });
}

}  // namespace

// The package may call from a thread of its own: every report is handed to the main thread,
// and a purchase is always kept pending until the game has granted it.
class IAP_Vexa::Listener : public pkg::StoreListener {
  public:
    explicit Listener(std::weak_ptr<IAP_Vexa> owner) : owner_(std::move(owner)) {}
    void OnInitialized(std::shared_ptr<pkg::StoreController> controller,
                       std::shared_ptr<pkg::ExtensionProvider> extensions) override {
        OnMain(owner_,
               [controller, extensions](IAP_Vexa& v) { v.OnInitialized(controller, extensions); });
    }
    void OnInitializeFailed(pkg::InitializationFailureReason reason, const std::string&) override {
        OnMain(owner_, [reason](IAP_Vexa& v) { v.OnInitializeFailed(reason); });
    }
    // Answers Pending at once, before the queued validation has even begun. ConfirmToStore later
    // closes the purchase, and only PurchaseComplete calls it.
    pkg::ProcessingResult ProcessPurchase(pkg::ProductRef product) override {
        OnMain(owner_, [product](IAP_Vexa& v) {
            // shared_from_this gives a pointer to the base class, hence the cast; the validation
            // needs the derived type to call PurchaseComplete.
            auto self = std::static_pointer_cast<IAP_Vexa>(v.shared_from_this());
            IAP_Vexa_Validation::Validation(product, v.m_controller, self);
        });
        return pkg::ProcessingResult::Pending;
    }
    void OnPurchaseFailed(pkg::ProductRef product, pkg::PurchaseFailureReason reason) override {
        OnMain(owner_, [product, reason](IAP_Vexa& v) { v.OnPurchaseFailed(product, reason); });
    }

  private:
    // Weak because the back-end owns the listener through listener_; a shared pointer here would
    // keep both alive for good.
    std::weak_ptr<IAP_Vexa> owner_;
};

// The list names the steps still to finish before the start counts as a success. SendInitSuc
// strikes them off.
IAP_Vexa::IAP_Vexa() : listInitState{"Initialized"} {}

void IAP_Vexa::Init(std::shared_ptr<IAP_Config> _iapCfg) {
    IAP_Base::Init(std::move(_iapCfg));
    InitPurchas();
}

void IAP_Vexa::InitPurchas() {
    // Emptied first, so that a repeated call does not register the products twice.
    m_configurationBuilder = {};
    if (iapCfg) {
        for (const auto& row : iapCfg->Datas) {
            if (row->ProductId.empty()) continue;
            // Whatever is neither 0 nor 3 is registered as a consumable: a row of type 2 becomes
            // one here, although its IsConsumable() is false.
            const pkg::ProductType type = row->ProductType == 0   ? pkg::ProductType::NonConsumable
                                          : row->ProductType == 3 ? pkg::ProductType::Subscription
                                                                  : pkg::ProductType::Consumable;
            m_configurationBuilder.AddProduct(row->ProductId, type);
        }
    }
    VexaPurchasingInitialize();
}

void IAP_Vexa::VexaPurchasingInitialize() {
    // Called for the first start and again for each retry. The listener and the product list are
    // reused, so a retry registers the same catalogue.
    ++startAttempts;
    auto self = std::static_pointer_cast<IAP_Vexa>(shared_from_this());
    if (!listener_) listener_ = std::make_shared<Listener>(self);
    auto package = pkg::CurrentPackage();
    if (!package) {
        Log::w("VexaIAP: no purchasing package on this device");
        // Goes through the ordinary failure path, which also plans the next attempt, so the
        // package is looked for again later.
        OnInitializeFailed(pkg::InitializationFailureReason::PurchasingUnavailable);
        return;
    }
    package->Initialize(listener_, m_configurationBuilder);
}

void IAP_Vexa::OnInitialized(std::shared_ptr<pkg::StoreController> controller,
                             std::shared_ptr<pkg::ExtensionProvider> extensions) {
    IAPLog::i("VexaIAP 内购 初始成功===");
    // Stored before the loop and the restore, since OnRestoreTransactions walks the controller's
    // products.
    m_controller = std::move(controller);
    for (const pkg::ProductRef& product : m_controller->products()) {
        if (!product) continue;
        auto row = iapCfg ? iapCfg->GetCfgByProductID(product->definition.id) : nullptr;
        if (row) {
            row->SetPriceString(product->metadata.localizedPriceString);
            row->SetPriceCurrencyCode(product->metadata.isoCurrencyCode);
            // No server answer exists at this point, so the subscription is recorded from the
            // package's data alone, and HandleSubProduct leaves the expiry and cancelled fields at
            // their defaults.
            if (row->IsSubscription() && product->availableToPurchase && product->hasReceipt())
                HandleSubProduct(product, std::nullopt);
        }
        if (product->hasReceipt())
            IAPLog::i("===[" + product->definition.id + "] 有收据:" + product->receipt);
    }
    // Must be set before DoRestoreTransactions, which gives up while m_extensions is null.
    m_extensions = std::move(extensions);
    SendInitSuc("Initialized");
    // The inner method is used so that the automatic restore at start does not bring up the
    // loading overlay, as RestoreTransactions would.
    DoRestoreTransactions();
}

// Reports the start once. The list begins as {"Initialized"}; the first call empties it and
// triggers OnInitSuc, and a second call returns at the top because nothing is left. A name that is
// not in the list changes nothing.
void IAP_Vexa::SendInitSuc(const std::string& state) {
    if (listInitState.empty()) return;
    listInitState.erase(std::remove(listInitState.begin(), listInitState.end(), state),
                        listInitState.end());
    if (listInitState.empty()) OnInitSuc();
}

void IAP_Vexa::OnInitializeFailed(pkg::InitializationFailureReason reason) {
    const std::string name = pkg::ReasonName(reason);
    IAPLog::i("===VexaIAP 内购 初始失败===" + name);
    // Reported on every failed attempt, not just the first, so OnInitFail may be called many times
    // before a success.
    OnInitFail(name);
    DelayCallAction* host = DelayCallAction::Instance();
    if (!host) return;
    std::weak_ptr<IAP_Base> weak = weak_from_this();
    // retCount is both the pause in seconds and the count of retries so far. It starts at 0 and
    // grows when a retry runs, so the pauses are 0, 1, 2 and so on, and stay at 60 from then on.
    host->DelayStart(static_cast<float>(retCount), [weak] {
        // Casting an empty pointer gives an empty pointer, so the one test below also covers a
        // back-end that has gone.
        auto self = std::static_pointer_cast<IAP_Vexa>(weak.lock());
        if (!self) return;
        self->retCount = std::min(self->retCount + 1, kMaxRetrySeconds);
        self->VexaPurchasingInitialize();
    });
}

void IAP_Vexa::Buy(const std::string& Id) {
    BuyWithServerOrder(Id);
}

void IAP_Vexa::Buy(const std::shared_ptr<IAPItem>& _item) {
    if (!_item) return;
    // The controller arrives only with a successful start, so a purchase tried during the retries
    // ends here with Not_Init.
    if (!iapCfg || !m_controller) {
        OnPurchaseFail(IAPResult(_item->ID, Kind::Not_Init));
        engine::LogInfo("== VexaIAP 内购未初始化成功!");
        KVLoading::Hide();
        return;
    }
    // The old timer is stopped before nowBuyId changes, so it cannot run out against the new
    // product.
    StopTimeOut();
    nowBuyId = _item->ID;
    // The account id has to be set before InitiatePurchase, because it is given to the package's
    // configuration and not to the purchase call. It carries the same payload, the server order
    // id.
    if (Platform::IsAndroid())
        if (auto package = pkg::CurrentPackage())
            if (auto* google = package->googlePlayConfiguration())
                google->SetObfuscatedAccountId(_item->payload);
    m_controller->InitiatePurchase(_item->ProductId, _item->payload);
    StartTimeOut(kTimeOutSeconds);
}

// The product may be null, and its id is then empty. Without a catalogue row the failure is only
// logged: no result is reported and the timer keeps running. The loading overlay is hidden in both
// cases.
void IAP_Vexa::OnPurchaseFailed(const pkg::ProductRef& product, pkg::PurchaseFailureReason reason) {
    const std::string id = product ? product->definition.id : std::string();
    auto row = iapCfg ? iapCfg->GetCfgByProductID(id) : nullptr;
    if (row) {
        IAPLog::i("===VexaIAP 内购失败===:" + row->ProductId);
        PurchaseFail(row->ID, KindOf(reason));
        StopTimeOut();
    } else {
        IAPLog::i("========VexaIAP 内购失败========:" + id);
    }
    HideLoading();
}

// Only stores the receipt. The validation is already under way here, since
// IAP_Vexa_Validation::Validation is what calls this method.
void IAP_Vexa::ValidationReceiptData(const std::string& receiptData) {
    SaveReceipt(receiptData);
}

void IAP_Vexa::PurchaseComplete(const pkg::ProductRef& product,
                                const std::optional<VerificationReceiptResult>& vResult) {
    auto row = iapCfg ? iapCfg->GetCfgByProductID(product->definition.id) : nullptr;
    if (!row) return;
    // A subscription the package cannot read, or does not show as active, is reported as a failure
    // and not confirmed, even though the server accepted the receipt.
    if (row->IsSubscription() && !HandleSubProduct(product, vResult)) {
        PurchaseFail(row->ID, Kind::Other);
        return;
    }
    // PurchaseSuc takes the store's product id, while PurchaseFail above takes the config ID.
    PurchaseSuc(row->ProductId, product->receipt);
    // The facade has handed the grant to its caller or kept it for repair: only now may the
    // store forget the purchase.
    ConfirmToStore(product);
}

void IAP_Vexa::ConfirmToStore(const pkg::ProductRef& product) {
    if (!m_controller || !product) return;
    IAPLog::i("==ConfirmPendingPurchase :" + product->definition.id);
    m_controller->ConfirmPendingPurchase(product);
}

// Records a subscription's state and tells whether it is active. It gives false for a product
// without a receipt, one of another type, or one whose subscription data is missing or not
// subscribed; nothing is recorded then.
bool IAP_Vexa::HandleSubProduct(const pkg::ProductRef& product,
                                const std::optional<VerificationReceiptResult>& vResult) {
    if (!product || !product->hasReceipt() ||
        product->definition.type != pkg::ProductType::Subscription)
        return false;
    auto package = pkg::CurrentPackage();
    auto reader = package ? package->ReadSubscription(*product) : std::nullopt;
    if (!reader || !reader->subscribed) {
        IAPLog::i("==商品" + product->definition.id + "订阅转换订阅信息为空");
        return false;
    }
    SubscriptionInfo info;
    // The catalogue's store id stands in when the package's data names no product.
    info.productId = reader->productId.empty() ? product->definition.id : reader->productId;
    info.purchaseDate = reader->purchaseDate;
    info.is_auto_renewing = true;
    if (vResult) {
        info.expireDate = vResult->ExpireTime;
        info.is_cancelled = vResult->IsSub;
    }
    IAP_ProductMgr::UpdateSubInfo(info);
    return true;
}

// The restore a player asks for: it shows the overlay, which OnRestoreTransactions hides again
// after its delay.
void IAP_Vexa::RestoreTransactions() {
    KVLoading::Show("");
    DoRestoreTransactions();
}

void IAP_Vexa::DoRestoreTransactions() {
    if (!iapCfg || !m_extensions) {
        IAPLog::i("===恢复购买失败,还未初始化内购!");
        return;
    }
    std::weak_ptr<IAP_Vexa> weak = std::static_pointer_cast<IAP_Vexa>(shared_from_this());
    // The package may call this from its own thread, so the result goes through OnMain like the
    // listener's reports. On platforms other than Android and iOS no restore is requested and this
    // is not called.
    auto done = [weak](bool success, std::string error) {
        OnMain(weak, [success, error](IAP_Vexa& v) { v.OnRestoreTransactions(success, error); });
    };
    if (Platform::IsAndroid()) {
        if (auto* google = m_extensions->google()) google->RestoreTransactions(done);
    } else if (Platform::IsiOS()) {
        if (auto* apple = m_extensions->apple()) apple->RestoreTransactions(done);
    }
}

void IAP_Vexa::OnRestoreTransactions(bool success, const std::string& error) {
    auto self = std::static_pointer_cast<IAP_Vexa>(shared_from_this());
    // Owned products are validated again whatever success says. Each gets its own component, so
    // several validations may run side by side.
    if (m_controller)
        for (const pkg::ProductRef& product : m_controller->products()) {
            if (!product || !product->availableToPurchase || !product->hasReceipt()) continue;
            IAPLog::i("==此商品 " + product->definition.id + " 有收据");
            IAP_Vexa_Validation::Validation(product, m_controller, self);
        }
    DelayCallAction* host = DelayCallAction::Instance();
    if (!host) return;
    std::weak_ptr<IAP_Base> weak = weak_from_this();
    // The result is reported after a fixed 2 seconds and does not wait for the validations started
    // above, which may still be running.
    host->DelayStart(2.0f, [weak, success, error] {
        auto base = weak.lock();
        if (!base) return;
        base->OnRestore(success, error);
        base->HideLoading();
    });
}

// ---- validation ----

void IAP_Vexa_Validation::Validation(const pkg::ProductRef& product,
                                     std::shared_ptr<pkg::StoreController> controller,
                                     const std::shared_ptr<IAP_Vexa>& iapVexa) {
    if (!product || !iapVexa) return;
    engine::SceneObject* obj = engine::SceneObject::Create("Validation_" + product->definition.id);
    auto* v = obj->AddComponent<IAP_Vexa_Validation>();
    // Start reads product, so the fields must be filled before the engine calls it. The receipt is
    // saved right away, whatever the validation later finds.
    v->m_controller = std::move(controller);
    v->iapVexa = iapVexa;
    v->product = product;
    iapVexa->ValidationReceiptData(product->receipt);
}

void IAP_Vexa_Validation::Start() {
    if (IAPManager* manager = IAPManager::Instance())
        iapitem = manager->GetIAPItemByProductID(product ? product->definition.id : "");
    engine::StartRoutine(this, IServerValidation(), "IServerValidation");
}

void IAP_Vexa_Validation::Finish() {
    engine::Destroy(gameObject());
}

// Asks the server about the receipt, then completes the order, waiting after each request without
// blocking the main thread. The back-end is held weakly during the first wait and locked again
// once the answer is there.
engine::Routine IAP_Vexa_Validation::IServerValidation() {
    if (!product || !product->hasReceipt() || !iapitem) {
        Finish();
        co_return;
    }
    // The store's receipt is wrapped differently on each platform. The server gets the parsed
    // text, while PurchaseComplete hands on the product's receipt unparsed.
    IAP_VexaParseReceipt parse;
    if (Platform::IsAndroid())
        parse.Parse(product->receipt);
    else if (Platform::IsiOS())
        parse.ParseIOS(product->receipt);
    // Shared with the callback, so a late answer still has somewhere to go if the routine has
    // ended. The raw pointer in the wait stays valid because the suspended routine holds its own
    // share.
    auto answer = std::make_shared<std::optional<VerificationReceiptResult>>();
    IAP_ServerCtr::RequestVerificationReceiptData(
        product->definition.id, parse.receipt,
        [answer](VerificationReceiptResult v) { *answer = v; });
    co_await engine::WaitUntil([a = answer.get()] { return a->has_value(); });
    auto vexa = iapVexa.lock();
    if (!vexa) co_return;
    // The purchase is not confirmed here, so the store keeps it pending; the timer and the overlay
    // are ended because no further report will come from this validation.
    if (!(*answer)->IsSuc) {
        vexa->PurchaseFail(iapitem->ID, IAPResult::ErrorType::API_SERVER_ORDER_VERIFY_ERORR);
        KVLoading::Hide();
        vexa->StopTimeOut();
        Finish();
        co_return;
    }
    // A subscription skips the completion request and is granted on the verdict alone, which also
    // brings its expiry time.
    if (iapitem->IsSubscription()) {
        IAPLog::i(" 订阅不用通知服务器客户端订单完成");
        vexa->PurchaseComplete(product, **answer);
        Finish();
        co_return;
    }
    IAPLog::i(" 通知服务器完成订单 productId:[" + iapitem->ProductId + "]   serverOrderId:[" +
              iapitem->payload + "]");
    // The outer optional tells whether the server has answered, the bool inside what it said. The
    // wait therefore also ends on a refusal, which the test below turns into a failure.
    auto completed = std::make_shared<std::optional<bool>>();
    IAP_ServerCtr::RequestCompletionOrder(iapitem->payload, product->definition.id,
                                          [completed](bool ok) { *completed = ok; });
    co_await engine::WaitUntil([c = completed.get()] { return c->has_value(); });
    vexa = iapVexa.lock();
    if (!vexa) co_return;
    if (**completed)
        vexa->PurchaseComplete(product, **answer);
    else
        vexa->PurchaseFail(iapitem->ID, IAPResult::ErrorType::API_SERVER_ORDER_FINISH_ERORR);
    Finish();
}

}  // namespace K_SDK
