/*
 * Holds the process's one purchasing package behind a mutex and turns failure reasons into text.
 * The mutex and the slot are function-local statics, built on first use, so a package can be
 * installed even while other static objects are being constructed.
 */
#include "platform/vendor/purchasing.h"

#include <mutex>

namespace vendor::purchasing {

namespace {

std::mutex& PackageLock() {
    static std::mutex lock;
    return lock;
}

// Gives the slot itself, not a copy, so PackageLock must be held for as long as the reference is
// used.
std::shared_ptr<PurchasingPackage>& Package() {
    static std::shared_ptr<PurchasingPackage> package;
    return package;
}

}  // namespace

const char* ReasonName(InitializationFailureReason reason) {
    switch (reason) {
        case InitializationFailureReason::PurchasingUnavailable:
            return "PurchasingUnavailable";
        case InitializationFailureReason::NoProductsAvailable:
            return "NoProductsAvailable";
        case InitializationFailureReason::AppNotKnown:
            return "AppNotKnown";
    }
    // Reached only by a value outside the enum, such as 3 cast to the type.
    return "Unknown";
}

const char* ReasonName(PurchaseFailureReason reason) {
    switch (reason) {
        case PurchaseFailureReason::PurchasingUnavailable:
            return "PurchasingUnavailable";
        case PurchaseFailureReason::ExistingPurchasePending:
            return "ExistingPurchasePending";
        case PurchaseFailureReason::ProductUnavailable:
            return "ProductUnavailable";
        case PurchaseFailureReason::SignatureInvalid:
            return "SignatureInvalid";
        case PurchaseFailureReason::UserCancelled:
            return "UserCancelled";
        case PurchaseFailureReason::PaymentDeclined:
            return "PaymentDeclined";
        case PurchaseFailureReason::DuplicateTransaction:
            return "DuplicateTransaction";
        case PurchaseFailureReason::Unknown:
            return "Unknown";
    }
    return "Unknown";
}

// The returned pointer shares ownership, so the caller's package stays alive even if another is
// installed meanwhile.
std::shared_ptr<PurchasingPackage> CurrentPackage() {
    std::lock_guard guard(PackageLock());
    return Package();
}

// Passing null empties the slot again.
void InstallPackage(std::shared_ptr<PurchasingPackage> package) {
    std::lock_guard guard(PackageLock());
    Package() = std::move(package);
}

}  // namespace vendor::purchasing
