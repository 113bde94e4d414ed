/*
 * Plays the store's side of a purchase from scripted state. Init keeps the game's proxy, and the
 * later billing calls report through it: a purchase that succeeds goes from BuyProduct through
 * Verify to "OnVerification", and the game's ConfirmPendingPurchase then brings "OnPurchaseSuc".
 * The mutex guards the script and the records but is released before a callback starts, because
 * the game may call the class again from inside it. The pay SDK is simpler and answers Pay with
 * one string message.
 */
#include "platform/java/sim_purchasing.h"

#include <thread>

#include <nlohmann/json.hpp>

#include "platform/java/sim_classes.h"

namespace java {

// Dropping the raw array makes the setter called last win; otherwise an earlier raw text would go
// on hiding these details.
void SimBillingClass::SetProductDetails(std::vector<std::string> details) {
    std::lock_guard guard(lock_);
    details_ = std::move(details);
    rawArray_.reset();
}

void SimBillingClass::SetRawProductArray(std::string array) {
    std::lock_guard guard(lock_);
    rawArray_ = std::move(array);
}

// The failure stays set, so each later Init fails as well.
void SimBillingClass::FailInit(std::string reason) {
    std::lock_guard guard(lock_);
    initFailure_ = std::move(reason);
}

// Replaces an earlier outcome for the product. A product with no entry succeeds, and failText is
// used for Fail alone.
void SimBillingClass::SetOutcome(const std::string& productId, Outcome outcome,
                                 std::string failText) {
    std::lock_guard guard(lock_);
    outcomes_[productId] = {outcome, std::move(failText)};
}

void SimBillingClass::AddOwned(std::string purchaseJson) {
    std::lock_guard guard(lock_);
    owned_.push_back(std::move(purchaseJson));
}

std::vector<std::string> SimBillingClass::confirmed() const {
    std::lock_guard guard(lock_);
    return confirmed_;
}

// Until a callback has run this is a default id, which equals no running thread's id.
std::thread::id SimBillingClass::lastCallbackThread() const {
    std::lock_guard guard(lock_);
    return lastThread_;
}

std::string SimBillingClass::PurchaseJson(const std::string& productId, const std::string& orderId,
                                          const std::string& obfuscatedAccountId) {
    // ordered_json keeps the members in the order written here, where plain json would sort them
    // by name. The token follows from the order id: "GPA.sim-1" gives "token-GPA.sim-1".
    const nlohmann::ordered_json purchase = {
        {"orderId", orderId},
        {"packageName", "com.korvane.puzzle"},
        {"productId", productId},
        {"purchaseTime", 1735689600000},
        {"purchaseState", 0},
        {"purchaseToken", "token-" + orderId},
        {"quantity", 1},
        {"acknowledged", false},
        {"obfuscatedAccountId", obfuscatedAccountId},
        {"signature", "sig"},
    };
    return purchase.dump();
}

// Runs one callback on a new thread and waits for it, so the game sees a thread other than the
// caller's, yet the callback is over when the call returns. The join also keeps the captured
// references valid. A callback that calls back in starts a further thread while this one waits.
void SimBillingClass::OnJavaThread(const std::string& method, Args args) {
    std::shared_ptr<Proxy> billing;
    {
        std::lock_guard guard(lock_);
        billing = billing_;
    }
    // Before Init there is no proxy and the callback is dropped, though what the caller has
    // already recorded stays.
    if (!billing) return;
    std::thread java([&] {
        {
            std::lock_guard guard(lock_);
            lastThread_ = std::this_thread::get_id();
        }
        try {
            billing->Invoke(method, args);
        } catch (const JavaException&) {
            // Java would log the proxy's failure and go on.
        }
    });
    java.join();
}

void SimBillingClass::Verify(const std::string& productId, const std::string& account) {
    std::string json;
    {
        // The purchase is stored before the callback because the game may confirm it from inside
        // "OnVerification". The counter is raised first, so the first order is "GPA.sim-1".
        std::lock_guard guard(lock_);
        json = PurchaseJson(productId, "GPA.sim-" + std::to_string(++orders_), account);
        lastPurchase_[productId] = json;
    }
    OnJavaThread("OnVerification", {json});
}

void SimBillingClass::AnswerHeld(const std::string& productId) {
    std::string account;
    {
        std::lock_guard guard(lock_);
        // Taking the entry out means a second call for the same purchase does nothing. The
        // released purchase then follows the same path as one that succeeded at once.
        auto it = held_.find(productId);
        if (it == held_.end()) return;
        account = it->second;
        held_.erase(it);
    }
    Verify(productId, account);
}

std::optional<Value> SimBillingClass::Answer(Object* self, std::string_view method,
                                             const Args& args) {
    // The methods are static, so a call on an object is not answered.
    if (self) return std::nullopt;
    if (method == "Init" && FitsSignature(args, "PSI")) {
        std::optional<std::string> failure;
        std::string array;
        {
            std::lock_guard guard(lock_);
            billing_ = As<std::shared_ptr<Proxy>>(args[0], method);
            failure = initFailure_;
            if (rawArray_) {
                array = *rawArray_;
            } else {
                // Each detail is added as a string, not as a nested object, so the detail {"a":1}
                // arrives as ["{\"a\":1}"] and the receiver parses twice.
                nlohmann::json list = nlohmann::json::array();
                for (const std::string& d : details_)
                    list.push_back(d);
                array = list.dump();
            }
        }
        if (failure)
            OnJavaThread("OnInitFailed", {*failure});
        else
            OnJavaThread("OnInitSuc", {array});
        return Value{};
    }
    if (method == "BuyProduct" && FitsSignature(args, "SS")) {
        const std::string productId = As<std::string>(args[0], method);
        const std::string account = As<std::string>(args[1], method);
        Outcome outcome = Outcome::Succeed;
        std::string failText;
        {
            std::lock_guard guard(lock_);
            if (auto it = outcomes_.find(productId); it != outcomes_.end()) {
                outcome = it->second.first;
                failText = it->second.second;
            }
            // Only the account has to be kept for AnswerHeld; buying the same product again while
            // it is held replaces it.
            if (outcome == Outcome::NeverAnswer) held_[productId] = account;
        }
        if (outcome == Outcome::Succeed) Verify(productId, account);
        if (outcome == Outcome::Fail) OnJavaThread("OnPurchaseFailed", {productId, failText});
        return Value{};
    }
    if (method == "ConfirmPendingPurchase" && FitsSignature(args, "S")) {
        const std::string productId = As<std::string>(args[0], method);
        std::string json;
        {
            std::lock_guard guard(lock_);
            confirmed_.push_back(productId);
            // The confirmation is recorded in any case, but "OnPurchaseSuc" needs a purchase that
            // went through Verify. One known only from AddOwned has no JSON here and gets no
            // callback.
            if (auto it = lastPurchase_.find(productId); it != lastPurchase_.end())
                json = it->second;
        }
        if (!json.empty()) OnJavaThread("OnPurchaseSuc", {json});
        return Value{};
    }
    if (method == "RestoreTransactions" && FitsSignature(args, "")) {
        std::vector<std::string> owned;
        {
            std::lock_guard guard(lock_);
            owned = owned_;
        }
        // The order is fixed: a verification for each owned purchase, then the two closing
        // messages, each callback finished before the next starts.
        for (const std::string& json : owned)
            OnJavaThread("OnVerification", {json});
        OnJavaThread("OnQueryPurchasesOk", {});
        OnJavaThread("OnRestoreTransactions", {});
        return Value{};
    }
    return std::nullopt;
}

void SimPaySdkClass::SetPayAnswer(std::optional<std::string> answer) {
    std::lock_guard guard(lock_);
    answer_ = std::move(answer);
}

std::optional<Value> SimPaySdkClass::Answer(Object* self, std::string_view method,
                                            const Args& args) {
    if (self) return std::nullopt;
    if (method == "init" && FitsSignature(args, "SSS")) return Value{};
    if (method == "Pay" && FitsSignature(args, "S")) {
        std::optional<std::string> answer;
        {
            std::lock_guard guard(lock_);
            answer = answer_;
        }
        // The text is copied out so that the message is sent without the lock. An empty text is
        // still sent; only an unset answer stays silent.
        if (answer) SendMessageFromJava(kReceiver, "OnPaySuc", *answer);
        return Value{};
    }
    return std::nullopt;
}

std::vector<std::shared_ptr<SimClass>> MakePurchaseClasses() {
    return {std::make_shared<SimBillingClass>(), std::make_shared<SimPaySdkClass>()};
}

}  // namespace java
