// A scriptable purchasing package: products and receipts in memory; a start that succeeds or
// fails a number of times first; purchases that succeed, fail with a reason, stay unanswered
// until the test answers them; restores. It records what the game asked of it. With
// fromWorkerThread set it calls the listener on a thread of its own (joined before the call
// that caused it returns), as a real store may.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/vendor/purchasing.h"

namespace vendor::purchasing {

class FakePurchasingPackage : public PurchasingPackage,
                              public std::enable_shared_from_this<FakePurchasingPackage> {
  public:
    enum class Outcome { Succeed, Fail, NeverAnswer };

    struct ProductScript {
        std::string id;
        std::string price;     // localized price text
        std::string currency;  // ISO code
        std::string receipt;   // a receipt owned from before the run
        std::optional<SubscriptionInfo> subscription;
        Outcome outcome = Outcome::Succeed;
        PurchaseFailureReason reason = PurchaseFailureReason::Unknown;
    };
    struct PurchaseCall {
        std::string productId;
        std::string payload;
    };

    FakePurchasingPackage();
    ~FakePurchasingPackage() override;

    // Scripts; set before the game initialises the package.
    void AddProduct(ProductScript script);
    void SetOutcome(const std::string& productId, Outcome outcome,
                    PurchaseFailureReason reason = PurchaseFailureReason::Unknown);
    void FailInitialisations(int times, InitializationFailureReason reason);
    void SetRestoreResult(bool ok, std::string error = {});
    void SetFromWorkerThread(bool on) { fromWorkerThread_ = on; }

    // The store answers a purchase it held back: a success with its receipt.
    void CompleteHeldPurchase(const std::string& productId);

    // Records.
    int initialisations() const;
    std::vector<ProductDefinition> configured() const;
    std::vector<PurchaseCall> purchases() const;
    std::vector<std::string> confirmed() const;
    std::vector<std::string> obfuscatedAccountIds() const;
    int restores() const;
    // The store's receipt for a purchase: the Android wrapping, with the payload as the
    // obfuscated account id.
    static std::string MakeReceipt(const std::string& productId, const std::string& orderId,
                                   const std::string& payload);

    void Initialize(std::weak_ptr<StoreListener> listener,
                    const ConfigurationBuilder& builder) override;
    GooglePlayConfiguration* googlePlayConfiguration() override;
    std::optional<SubscriptionInfo> ReadSubscription(const Product& product) override;

  private:
    class Controller;
    class Extensions;
    class GoogleConfig;
    friend class Controller;
    friend class Extensions;
    friend class GoogleConfig;

    void Purchase(const std::string& productId, const std::string& payload);
    void Confirm(const std::string& productId);
    void Restore(const RestoreCallback& callback);
    // Runs f now, or on a worker thread joined before returning.
    void Deliver(const std::function<void()>& f);
    std::shared_ptr<Product> Find(const std::string& id) const;
    void Succeed(const std::string& productId, const std::string& payload);

    mutable std::mutex lock_;
    std::vector<ProductScript> scripts_;
    std::map<std::string, std::shared_ptr<Product>> products_;
    std::map<std::string, std::string> heldPayloads_;
    std::weak_ptr<StoreListener> listener_;
    std::shared_ptr<Controller> controller_;
    std::shared_ptr<Extensions> extensions_;
    std::unique_ptr<GoogleConfig> googleConfig_;
    int initFailuresLeft_ = 0;
    InitializationFailureReason initFailure_ = InitializationFailureReason::PurchasingUnavailable;
    bool restoreOk_ = true;
    std::string restoreError_;
    bool fromWorkerThread_ = false;
    int initialisations_ = 0;
    int restores_ = 0;
    int orderCounter_ = 0;
    std::vector<ProductDefinition> configured_;
    std::vector<PurchaseCall> purchases_;
    std::vector<std::string> confirmed_;
    std::vector<std::string> accountIds_;
};

}  // namespace vendor::purchasing
