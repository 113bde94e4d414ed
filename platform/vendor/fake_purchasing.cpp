/*
 * Simulates an in-app purchasing package whose answers come from product scripts. Initialize
 * builds the product table from the configured definitions and hands the listener a controller and
 * extensions, thin objects that forward to the package. Purchase looks up the scripted outcome and
 * either succeeds with a made-up receipt, fails, or holds the request until CompleteHeldPurchase.
 * lock_ guards the scripts, products and call records. Listener calls go through Deliver after the
 * lock is released, so a listener can call back into the package.
 */
#include "platform/vendor/fake_purchasing.h"

#include <thread>

#include <nlohmann/json.hpp>

namespace vendor::purchasing {

// Handed to the listener as the store's controller. It refers to the package weakly, because the
// package owns it and a strong pointer back would keep both alive for good. Once the package is
// gone, lists are empty, lookups give null and requests do nothing.
class FakePurchasingPackage::Controller : public StoreController {
  public:
    explicit Controller(std::weak_ptr<FakePurchasingPackage> owner) : owner_(std::move(owner)) {}
    std::vector<ProductRef> products() const override {
        std::vector<ProductRef> out;
        if (auto owner = owner_.lock()) {
            std::lock_guard guard(owner->lock_);
            for (const auto& [id, product] : owner->products_)
                out.push_back(product);
        }
        return out;
    }
    ProductRef WithID(const std::string& id) const override {
        auto owner = owner_.lock();
        return owner ? owner->Find(id) : nullptr;
    }
    void InitiatePurchase(const std::string& productId, const std::string& payload) override {
        if (auto owner = owner_.lock()) owner->Purchase(productId, payload);
    }
    void ConfirmPendingPurchase(const ProductRef& product) override {
        // A null product is ignored. Only the id is passed on, so the package acts on its own
        // entry for that id.
        if (auto owner = owner_.lock(); owner && product) owner->Confirm(product->definition.id);
    }

  private:
    std::weak_ptr<FakePurchasingPackage> owner_;
};

class FakePurchasingPackage::Extensions : public ExtensionProvider,
                                          public AppleExtensions,
                                          public GooglePlayExtensions {
  public:
    explicit Extensions(std::weak_ptr<FakePurchasingPackage> owner) : owner_(std::move(owner)) {}
    // One object plays all three roles, so the returned pointer lives as long as these extensions
    // and must not be deleted.
    AppleExtensions* apple() override { return this; }
    GooglePlayExtensions* google() override { return this; }
    void RestoreTransactions(RestoreCallback callback) override {
        if (auto owner = owner_.lock()) owner->Restore(callback);
    }

  private:
    std::weak_ptr<FakePurchasingPackage> owner_;
};

class FakePurchasingPackage::GoogleConfig : public GooglePlayConfiguration {
  public:
    // A plain pointer is enough here, since the package owns this object and outlives it.
    explicit GoogleConfig(FakePurchasingPackage* owner) : owner_(owner) {}
    void SetObfuscatedAccountId(const std::string& id) override {
        std::lock_guard guard(owner_->lock_);
        // Appends rather than replaces, so the record shows each call in order, repeats included.
        owner_->accountIds_.push_back(id);
    }

  private:
    FakePurchasingPackage* owner_;
};

FakePurchasingPackage::FakePurchasingPackage() = default;
FakePurchasingPackage::~FakePurchasingPackage() = default;

void FakePurchasingPackage::AddProduct(ProductScript script) {
    std::lock_guard guard(lock_);
    scripts_.push_back(std::move(script));
}

void FakePurchasingPackage::SetOutcome(const std::string& productId, Outcome outcome,
                                       PurchaseFailureReason reason) {
    // Purchase reads the script at the time of the call, so this affects later purchases only. An
    // id without a script changes nothing.
    std::lock_guard guard(lock_);
    for (ProductScript& s : scripts_)
        if (s.id == productId) {
            s.outcome = outcome;
            s.reason = reason;
        }
}

void FakePurchasingPackage::FailInitialisations(int times, InitializationFailureReason reason) {
    std::lock_guard guard(lock_);
    // Counts down by one with each Initialize: with 2, the next two starts fail and the third
    // succeeds.
    initFailuresLeft_ = times;
    initFailure_ = reason;
}

void FakePurchasingPackage::SetRestoreResult(bool ok, std::string error) {
    std::lock_guard guard(lock_);
    restoreOk_ = ok;
    restoreError_ = std::move(error);
}

int FakePurchasingPackage::initialisations() const {
    std::lock_guard guard(lock_);
    return initialisations_;
}
std::vector<ProductDefinition> FakePurchasingPackage::configured() const {
    std::lock_guard guard(lock_);
    return configured_;
}
std::vector<FakePurchasingPackage::PurchaseCall> FakePurchasingPackage::purchases() const {
    std::lock_guard guard(lock_);
    return purchases_;
}
std::vector<std::string> FakePurchasingPackage::confirmed() const {
    std::lock_guard guard(lock_);
    return confirmed_;
}
std::vector<std::string> FakePurchasingPackage::obfuscatedAccountIds() const {
    std::lock_guard guard(lock_);
    return accountIds_;
}
int FakePurchasingPackage::restores() const {
    std::lock_guard guard(lock_);
    return restores_;
}

std::string FakePurchasingPackage::MakeReceipt(const std::string& productId,
                                               const std::string& orderId,
                                               const std::string& payload) {
    // The ordered JSON type keeps the fields as written here, where the plain one would sort them
    // by name. The payload comes back as the account id, and order GPA.5 gets the token
    // token-GPA.5.
    const nlohmann::ordered_json purchase = {
        {"orderId", orderId},
        {"packageName", "com.korvane.puzzle"},
        {"productId", productId},
        {"purchaseTime", 1735689600000},
        {"purchaseState", 0},
        {"purchaseToken", "token-" + orderId},
        {"quantity", 1},
        {"acknowledged", false},
        {"obfuscatedAccountId", payload},
    };
    // The purchase is stored as a string of JSON, and this object becomes a string again inside
    // the outer one. A reader has to parse three times to reach the order id.
    const nlohmann::ordered_json inner = {{"json", purchase.dump()}, {"signature", "sig"}};
    const nlohmann::ordered_json outer = {
        {"Store", "GooglePlay"}, {"TransactionID", orderId}, {"Payload", inner.dump()}};
    return outer.dump();
}

// Must be called without lock_ held. On a worker thread, a callback into the package would wait
// for the lock while the caller, still holding it, waited in join.
void FakePurchasingPackage::Deliver(const std::function<void()>& f) {
    if (!fromWorkerThread_) {
        f();
        return;
    }
    std::thread worker(f);
    worker.join();
}

// Takes lock_ itself, so callers must not hold it. The result is the stored product, not a copy,
// so a receipt set on it shows in later lookups.
std::shared_ptr<Product> FakePurchasingPackage::Find(const std::string& id) const {
    std::lock_guard guard(lock_);
    auto it = products_.find(id);
    return it == products_.end() ? nullptr : it->second;
}

void FakePurchasingPackage::Initialize(std::weak_ptr<StoreListener> listener,
                                       const ConfigurationBuilder& builder) {
    bool fail = false;
    InitializationFailureReason reason{};
    {
        std::lock_guard guard(lock_);
        ++initialisations_;
        // Kept for later purchases as a weak pointer; if the listener is gone by then, the answer
        // is dropped.
        listener_ = listener;
        configured_ = builder.products();
        // The table is rebuilt on each start, so a receipt from an earlier purchase gives way to
        // the scripted one.
        products_.clear();
        for (const ProductDefinition& def : configured_) {
            auto product = std::make_shared<Product>();
            product->definition = def;
            // There is no early exit, so when several scripts share an id the last one added wins.
            // A product without a script keeps default metadata and an empty receipt.
            for (const ProductScript& s : scripts_)
                if (s.id == def.id) {
                    product->metadata = {s.price, s.currency};
                    product->receipt = s.receipt;
                }
            products_[def.id] = product;
        }
        // Made once and reused, so a controller kept from an earlier start sees the new products.
        // This cannot move to the constructor, where weak_from_this is still empty.
        if (!controller_) {
            controller_ = std::make_shared<Controller>(weak_from_this());
            extensions_ = std::make_shared<Extensions>(weak_from_this());
        }
        // A failing start has already been counted and has rebuilt the products; only the answer
        // to the listener differs.
        if (initFailuresLeft_ > 0) {
            --initFailuresLeft_;
            fail = true;
            reason = initFailure_;
        }
    }
    auto controller = controller_;
    auto extensions = extensions_;
    Deliver([=] {
        auto l = listener.lock();
        if (!l) return;
        if (fail)
            l->OnInitializeFailed(reason, "scripted start failure");
        else
            l->OnInitialized(controller, extensions);
    });
}

GooglePlayConfiguration* FakePurchasingPackage::googlePlayConfiguration() {
    std::lock_guard guard(lock_);
    // Created on first request and kept. The package retains ownership, so the pointer is valid
    // only while the package lives.
    if (!googleConfig_) googleConfig_ = std::make_unique<GoogleConfig>(this);
    return googleConfig_.get();
}

std::optional<SubscriptionInfo> FakePurchasingPackage::ReadSubscription(const Product& product) {
    std::lock_guard guard(lock_);
    // Without a receipt the product is not owned, so even a scripted subscription is not reported.
    if (product.receipt.empty()) return std::nullopt;
    for (const ProductScript& s : scripts_)
        if (s.id == product.definition.id) return s.subscription;
    return std::nullopt;
}

void FakePurchasingPackage::Succeed(const std::string& productId, const std::string& payload) {
    // Called before the lock is taken, since Find locks too. A product that is not in the table
    // ends the call with no answer to the listener.
    std::shared_ptr<Product> product = Find(productId);
    if (!product) return;
    {
        std::lock_guard guard(lock_);
        // The counter goes up first, so from 4 the next order is GPA.5. The receipt is in place
        // before the listener is told, as it reads it from the product.
        product->receipt =
            MakeReceipt(productId, "GPA." + std::to_string(++orderCounter_), payload);
    }
    auto listener = listener_;
    Deliver([listener, product] {
        // The listener's answer is discarded: the receipt stays whatever it returns, and a
        // consumable loses it in Confirm.
        if (auto l = listener.lock()) (void)l->ProcessPurchase(product);
    });
}

void FakePurchasingPackage::Purchase(const std::string& productId, const std::string& payload) {
    // These defaults stand when no script has the id.
    Outcome outcome = Outcome::Fail;
    PurchaseFailureReason reason = PurchaseFailureReason::ProductUnavailable;
    {
        std::lock_guard guard(lock_);
        purchases_.push_back({productId, payload});
        for (const ProductScript& s : scripts_)
            if (s.id == productId) {
                outcome = s.outcome;
                reason = s.reason;
            }
        // A product outside the table fails even if its script says otherwise. This comes before
        // the payload is kept, so such a purchase is never held.
        if (!products_.count(productId)) {
            outcome = Outcome::Fail;
            reason = PurchaseFailureReason::ProductUnavailable;
        }
        // One payload is held per product; a second unanswered purchase replaces the first.
        if (outcome == Outcome::NeverAnswer) heldPayloads_[productId] = payload;
    }
    if (outcome == Outcome::Succeed) {
        Succeed(productId, payload);
    } else if (outcome == Outcome::Fail) {
        std::shared_ptr<Product> product = Find(productId);
        if (!product) {
            // The listener still needs to know which id failed, so it gets a bare product carrying
            // the id alone, which is not added to the table.
            product = std::make_shared<Product>();
            product->definition.id = productId;
        }
        auto listener = listener_;
        Deliver([listener, product, reason] {
            if (auto l = listener.lock()) l->OnPurchaseFailed(product, reason);
        });
    }
}

void FakePurchasingPackage::CompleteHeldPurchase(const std::string& productId) {
    std::string payload;
    {
        std::lock_guard guard(lock_);
        auto it = heldPayloads_.find(productId);
        if (it == heldPayloads_.end()) return;
        payload = it->second;
        // Removed before Succeed runs the listener, which may start another purchase of this
        // product and have it held anew. A second call with nothing held does nothing.
        heldPayloads_.erase(it);
    }
    Succeed(productId, payload);
}

void FakePurchasingPackage::Confirm(const std::string& productId) {
    std::lock_guard guard(lock_);
    // Recorded even for an id that is not in the table.
    confirmed_.push_back(productId);
    auto it = products_.find(productId);
    // A consumed product no longer has a receipt; owned ones keep theirs.
    if (it != products_.end() && it->second->definition.type == ProductType::Consumable)
        it->second->receipt.clear();
}

void FakePurchasingPackage::Restore(const RestoreCallback& callback) {
    bool ok = false;
    std::string error;
    {
        std::lock_guard guard(lock_);
        ++restores_;
        ok = restoreOk_;
        error = restoreError_;
    }
    // Passes on the scripted result and delivers no products. The copies taken under the lock let
    // the callback change the script or call Restore again.
    Deliver([=] {
        if (callback) callback(ok, error);
    });
}

}  // namespace vendor::purchasing
