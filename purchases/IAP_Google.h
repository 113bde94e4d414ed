// The Google Play back-end: the maker's Java billing class talks to the store and reports
// through the IBilling proxy, from Java threads; every report reaches the back-end on the main
// thread. A purchase goes: order id, Java purchase, receipt to validate, validation, order
// completion at the server, the grant, and only then the store's consumption or
// acknowledgement.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/registry.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene_object.h"
#include "platform/java/bridge.h"
#include "purchases/IAP_Base.h"

namespace K_SDK {

// The Java interface com.korvane.google.purchasing.IBilling, implemented here.
class IBilling : public java::Proxy {
  public:
    static constexpr const char* kInterface = "com.korvane.google.purchasing.IBilling";
    static constexpr const char* kLogTag = "<color=#C71585>GoogleBilling</color>";
    explicit IBilling(std::weak_ptr<IAP_Base> iap) : Proxy(kInterface), iap_(std::move(iap)) {}
    java::Value Invoke(std::string_view method, const java::Args& args) override;

  private:
    void OnInitSuc(const std::string& jsonArray);
    std::weak_ptr<IAP_Base> iap_;
};

class GoogleBilling : public engine::Component {
    ENGINE_TYPE(GoogleBilling, engine::Component)
  public:
    static constexpr const char* kClass = "com.korvane.google.purchasing.Purchasing";
    static constexpr const char* kResetKey = "ResetNonConsumable";
    static void Describe(engine::ClassBuilder<GoogleBilling>&) {}

    static GoogleBilling* Create(const std::shared_ptr<IAP_Base>& iapBase);
    void Init(const std::shared_ptr<IAP_Base>& iapBase);
    void BuyProduct(const std::string& productID, const std::string& obfuscatedAccountId);
    void ConfirmPendingPurchase(const std::string& productID);
    void RestoreTransactions();

  private:
    // A call of the Java class; false (logged) when the class is missing or fails.
    template <class... A>
    bool Call(const char* method, A&&... args);
    bool bound_ = false;
    std::shared_ptr<IBilling> proxy_;
};

class IAP_Google : public IAP_Base {
  public:
    static constexpr float kTimeOutSeconds = 120;

    void Init(std::shared_ptr<IAP_Config> _iapCfg) override;
    void Buy(const std::shared_ptr<IAPItem>& _item) override;
    void Buy(const std::string& Id) override;
    void RestoreTransactions() override;
    void ValidationReceiptData(const std::string& receiptData) override;
    void ConfirmPendingPurchase(const std::string& productID) override;
    void CompletionOrder(const std::string& productID, const std::string& serverOrderId) override;

    engine::Ref<GoogleBilling> _billing;
};

class IAP_Google_Validation : public engine::Component {
    ENGINE_TYPE(IAP_Google_Validation, engine::Component)
  public:
    static void Describe(engine::ClassBuilder<IAP_Google_Validation>&) {}
    static void Validation(const std::string& productID, const std::string& receipt,
                           const std::shared_ptr<IAP_Base>& iap);
    void Start() override;

    std::weak_ptr<IAP_Base> iap;
    std::shared_ptr<IAPItem> iapitem;
    std::string productID;
    std::string receipt;

  private:
    engine::Routine IValidation();
    void HandleSubProduct(const std::string& productID, const VerificationReceiptResult& vResult);
};

}  // namespace K_SDK
