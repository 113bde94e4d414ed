// The engine's in-app purchasing package as the game sees it: a configuration builder of
// products, initialisation with a listener, a controller with the products and purchases, the
// Apple and Google store extensions and a subscription reader over a product's receipt. The
// process has one current package; off a device there is none unless one is installed (the
// scriptable one is fake_purchasing.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vendor::purchasing {

enum class ProductType { Consumable, NonConsumable, Subscription };

// In the package's order; the order is what callers rely on.
enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };
enum class PurchaseFailureReason {
    PurchasingUnavailable,
    ExistingPurchasePending,
    ProductUnavailable,
    SignatureInvalid,
    UserCancelled,
    PaymentDeclined,
    DuplicateTransaction,
    Unknown,
};
const char* ReasonName(InitializationFailureReason reason);
const char* ReasonName(PurchaseFailureReason reason);

// A purchase handed to the listener is either done with, or kept by the store until it is
// confirmed.
enum class ProcessingResult { Complete, Pending };

struct ProductDefinition {
    std::string id;
    ProductType type = ProductType::Consumable;
};

struct ProductMetadata {
    std::string localizedPriceString;
    std::string isoCurrencyCode;
};

struct Product {
    ProductDefinition definition;
    ProductMetadata metadata;
    bool availableToPurchase = true;
    std::string receipt;
    bool hasReceipt() const { return !receipt.empty(); }
};
using ProductRef = std::shared_ptr<const Product>;

class ConfigurationBuilder {
  public:
    ConfigurationBuilder& AddProduct(std::string id, ProductType type) {
        products_.push_back({std::move(id), type});
        return *this;
    }
    const std::vector<ProductDefinition>& products() const { return products_; }

  private:
    std::vector<ProductDefinition> products_;
};

class StoreController {
  public:
    virtual ~StoreController() = default;
    virtual std::vector<ProductRef> products() const = 0;
    virtual ProductRef WithID(const std::string& id) const = 0;
    virtual void InitiatePurchase(const std::string& productId, const std::string& payload) = 0;
    virtual void ConfirmPendingPurchase(const ProductRef& product) = 0;
};

using RestoreCallback = std::function<void(bool, std::string)>;

class AppleExtensions {
  public:
    virtual ~AppleExtensions() = default;
    virtual void RestoreTransactions(RestoreCallback callback) = 0;
};

class GooglePlayExtensions {
  public:
    virtual ~GooglePlayExtensions() = default;
    virtual void RestoreTransactions(RestoreCallback callback) = 0;
};

class GooglePlayConfiguration {
  public:
    virtual ~GooglePlayConfiguration() = default;
    virtual void SetObfuscatedAccountId(const std::string& id) = 0;
};

class ExtensionProvider {
  public:
    virtual ~ExtensionProvider() = default;
    virtual AppleExtensions* apple() = 0;
    virtual GooglePlayExtensions* google() = 0;
};

// Told about the store; the package may call it on a thread of its own.
class StoreListener {
  public:
    virtual ~StoreListener() = default;
    virtual void OnInitialized(std::shared_ptr<StoreController> controller,
                               std::shared_ptr<ExtensionProvider> extensions) = 0;
    virtual void OnInitializeFailed(InitializationFailureReason reason,
                                    const std::string& message) = 0;
    virtual ProcessingResult ProcessPurchase(ProductRef product) = 0;
    virtual void OnPurchaseFailed(ProductRef product, PurchaseFailureReason reason) = 0;
};

// What the receipt says about a subscription.
struct SubscriptionInfo {
    std::string productId;
    bool subscribed = false;
    bool cancelled = false;
    std::int64_t purchaseDate = 0;  // Unix seconds
    std::int64_t expireDate = 0;    // Unix seconds
};

class PurchasingPackage {
  public:
    virtual ~PurchasingPackage() = default;
    // The listener is held weakly: a listener gone hears nothing more.
    virtual void Initialize(std::weak_ptr<StoreListener> listener,
                            const ConfigurationBuilder& builder) = 0;
    virtual GooglePlayConfiguration* googlePlayConfiguration() = 0;
    // None when the receipt holds no subscription of that product.
    virtual std::optional<SubscriptionInfo> ReadSubscription(const Product& product) = 0;
};

// The current package; none until one is installed.
std::shared_ptr<PurchasingPackage> CurrentPackage();
void InstallPackage(std::shared_ptr<PurchasingPackage> package);

}  // namespace vendor::purchasing
