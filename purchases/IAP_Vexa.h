// The store back-end of the iOS channels, over the engine's purchasing package: registers the
// catalogue's products, buys with the server order id as payload, validates every purchase
// through the server layer in its own component, and only once the purchase is granted tells
// the store it is done with it. Restores re-validate what the player owns.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/registry.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene_object.h"
#include "platform/vendor/purchasing.h"
#include "purchases/IAP_Base.h"

namespace K_SDK {

class IAP_Vexa : public IAP_Base {
  public:
    // The pause before the next start attempt grows by a second a failure, up to this.
    static constexpr int kMaxRetrySeconds = 60;
    static constexpr float kTimeOutSeconds = 180;

    IAP_Vexa();

    void Init(std::shared_ptr<IAP_Config> _iapCfg) override;
    void Buy(const std::shared_ptr<IAPItem>& _item) override;
    void Buy(const std::string& Id) override;
    void RestoreTransactions() override;
    void ValidationReceiptData(const std::string& receiptData) override;
    void ConfirmPendingPurchase(const std::string&) override {}
    void CompletionOrder(const std::string&, const std::string&) override {}

    // The validation's end: report the success, then let the store finish the purchase.
    void PurchaseComplete(const vendor::purchasing::ProductRef& product,
                          const std::optional<VerificationReceiptResult>& vResult);
    bool HandleSubProduct(const vendor::purchasing::ProductRef& product,
                          const std::optional<VerificationReceiptResult>& vResult);
    void ConfirmToStore(const vendor::purchasing::ProductRef& product);
    void VexaPurchasingInitialize();

    std::shared_ptr<vendor::purchasing::StoreController> m_controller;
    std::shared_ptr<vendor::purchasing::ExtensionProvider> m_extensions;
    vendor::purchasing::ConfigurationBuilder m_configurationBuilder;
    std::vector<std::string> listInitState;
    int retCount = 0;
    int startAttempts = 0;

  private:
    class Listener;
    void InitPurchas();
    void SendInitSuc(const std::string& state);
    void DoRestoreTransactions();
    void OnInitialized(std::shared_ptr<vendor::purchasing::StoreController> controller,
                       std::shared_ptr<vendor::purchasing::ExtensionProvider> extensions);
    void OnInitializeFailed(vendor::purchasing::InitializationFailureReason reason);
    void OnPurchaseFailed(const vendor::purchasing::ProductRef& product,
                          vendor::purchasing::PurchaseFailureReason reason);
    void OnRestoreTransactions(bool success, const std::string& error);

    std::shared_ptr<Listener> listener_;
};

// The App Store back-end of an earlier design; it has no behaviour.
class IAP_AppStore {};

// One purchase's validation, on its own scene object "Validation_" + the store product id; the
// object goes once the validation has ended.
class IAP_Vexa_Validation : public engine::Component {
    ENGINE_TYPE(IAP_Vexa_Validation, engine::Component)
  public:
    static void Describe(engine::ClassBuilder<IAP_Vexa_Validation>&) {}
    static void Validation(const vendor::purchasing::ProductRef& product,
                           std::shared_ptr<vendor::purchasing::StoreController> controller,
                           const std::shared_ptr<IAP_Vexa>& iapVexa);

    void Start() override;

    std::shared_ptr<vendor::purchasing::StoreController> m_controller;
    std::weak_ptr<IAP_Vexa> iapVexa;
    vendor::purchasing::ProductRef product;
    std::shared_ptr<IAPItem> iapitem;

  private:
    engine::Routine IServerValidation();
    void Finish();
};

}  // namespace K_SDK
