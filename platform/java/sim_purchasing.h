// The maker's Java classes for purchases, simulated: the Google billing class, which reports
// through the game's IBilling proxy from a Java thread of its own, and the pay SDK, which
// answers an order with the string message "OnPaySuc" to the object "KorvaneIAP". Both record
// their calls and answer from a script.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/java/bridge.h"

namespace java {

// com.korvane.google.purchasing.Purchasing: statics Init(IBilling, String, int),
// BuyProduct(String, String), ConfirmPendingPurchase(String), RestoreTransactions(). Every
// callback runs on a Java thread, joined before the call that caused it returns.
class SimBillingClass : public SimClass {
  public:
    static constexpr const char* kName = "com.korvane.google.purchasing.Purchasing";
    static constexpr const char* kInterface = "com.korvane.google.purchasing.IBilling";
    enum class Outcome { Succeed, Fail, NeverAnswer };

    SimBillingClass() : SimClass(kName) {}

    // Product details, one JSON text each, sent as the JSON array of OnInitSuc.
    void SetProductDetails(std::vector<std::string> details);
    // The array text itself, sent as it stands (for malformed answers).
    void SetRawProductArray(std::string array);
    void FailInit(std::string reason);
    void SetOutcome(const std::string& productId, Outcome outcome,
                    std::string failText = "USER_CANCELED");
    // A purchase the player made before this run, reported by restores.
    void AddOwned(std::string purchaseJson);
    // The store answers a purchase it held back.
    void AnswerHeld(const std::string& productId);
    static std::string PurchaseJson(const std::string& productId, const std::string& orderId,
                                    const std::string& obfuscatedAccountId);
    // Store product ids consumed or acknowledged, in order.
    std::vector<std::string> confirmed() const;
    std::thread::id lastCallbackThread() const;

  protected:
    std::optional<Value> Answer(Object* self, std::string_view method, const Args& args) override;

  private:
    void OnJavaThread(const std::string& method, Args args);
    void Verify(const std::string& productId, const std::string& account);

    mutable std::mutex lock_;
    std::shared_ptr<Proxy> billing_;
    std::optional<std::string> initFailure_;
    std::optional<std::string> rawArray_;
    std::vector<std::string> details_;
    std::map<std::string, std::pair<Outcome, std::string>> outcomes_;
    std::map<std::string, std::string> held_;          // product id -> account id
    std::map<std::string, std::string> lastPurchase_;  // product id -> purchase JSON
    std::vector<std::string> owned_;
    std::vector<std::string> confirmed_;
    std::thread::id lastThread_;
    int orders_ = 0;
};

// com.korvane.paysdk.KorvaneIAP: statics init(String, String, String) and Pay(String). A pay
// order is answered with the scripted result text, or not at all.
class SimPaySdkClass : public SimClass {
  public:
    static constexpr const char* kName = "com.korvane.paysdk.KorvaneIAP";
    static constexpr const char* kReceiver = "KorvaneIAP";

    SimPaySdkClass() : SimClass(kName) {}
    // The text sent as "OnPaySuc" after each Pay; none sends nothing.
    void SetPayAnswer(std::optional<std::string> answer);

  protected:
    std::optional<Value> Answer(Object* self, std::string_view method, const Args& args) override;

  private:
    mutable std::mutex lock_;
    std::optional<std::string> answer_;
};

std::vector<std::shared_ptr<SimClass>> MakePurchaseClasses();

}  // namespace java
