// What every purchase ends with, from every store back-end: the product's config ID, the amount
// to grant, an error kind with its fixed message, and the store receipt with the two order ids
// read from it. Also the small records that carry store and server answers between back-ends.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/json_util.h"

namespace K_SDK {

struct IAPItem;

struct IAPReceiptInfo {
    std::string receipt;
    std::string OrderId;
    std::string ServerOrderId;

    // None for an empty receipt, for text that is not a JSON object, and when "orderId" or
    // "obfuscatedAccountId" holds something other than text.
    static std::optional<IAPReceiptInfo> Parse(const std::string& receipt);
};

class IAPResult {
  public:
    // The values are fixed: stored orders and the store texts name kinds by number.
    enum class ErrorType : int {
        None = 0,
        Not_Init = 1,
        User_Canceled = 2,
        TimeOut = 3,
        Other = 4,
        BILLING_UNAVAILABLE = 5,
        ExistingPurchasePending = 6,
        ProductUnavailable = 7,
        SignatureInvalid = 8,
        PaymentDeclined = 9,
        DuplicateTransaction = 10,
        API_SERVER_ORDER_ERORR = 11,
        API_SERVER_ORDER_VERIFY_ERORR = 12,
        API_SERVER_ORDER_FINISH_ERORR = 13,
    };

    // The message a kind carries; any value outside 1 to 13 reads "未知错误".
    static std::string MessageOf(ErrorType type);
    static std::string_view NameOf(ErrorType type);
    // The kind a store's failure text stands for; Other for any text it doesn't know.
    static ErrorType KindOfStoreText(std::string_view text);

    IAPResult() = default;
    // Success form: fails with Other when the id is not a catalogue ID.
    explicit IAPResult(const std::string& id);
    explicit IAPResult(int id);
    // Failure forms: the kind's message, or the store's own text with the kind it names.
    IAPResult(const std::string& id, ErrorType type);
    IAPResult(const std::string& id, const std::string& eMsg);
    IAPResult(const std::string& id, const char* eMsg) : IAPResult(id, std::string(eMsg)) {}

    IAPResult& SetReceipt(const std::string& receipt);

    bool isSuc() const { return errorType == ErrorType::None && errorMsg.empty(); }

    std::string ID;
    int BuyNum = 0;
    int code = 0;
    std::string errorMsg;
    ErrorType errorType = ErrorType::None;
    std::string receipt;
    std::optional<IAPReceiptInfo> receiptInfo;
    // The catalogue row; shared with the catalogue, which lives for the run.
    std::shared_ptr<IAPItem> iapItem;

  private:
    void Create(const std::string& id, bool isSuc);
};

struct VerificationReceiptResult {
    VerificationReceiptResult() = default;
    explicit VerificationReceiptResult(bool _isSuc) : IsSuc(_isSuc) {}

    bool IsSuc = false;
    // The subscription has been cancelled.
    bool IsSub = false;
    std::int64_t ExpireTime = 0;
    bool IsSkip = false;

    // Reads the receipt with the purchasing package's subscription reader; only a product it
    // reports as subscribed changes the expiry and the cancelled flag.
    void UpdateSubInfo(const std::string& receipt, const std::string& productID);
};

struct PurchaseArgs {
    std::string orderId;
    std::string packageName;
    std::string productId;
    std::int64_t purchaseTime = 0;  // milliseconds since 1970
    int purchaseState = 0;
    std::string purchaseToken;
    int quantity = 0;
    bool acknowledged = false;
    std::string serverOrderId;
    std::string payload;
    std::string obfuscatedAccountId;
    std::string obfuscatedProfileId;
    std::string signature;

    void syncOrderId();
    // Unix seconds: the first ten digits of purchaseTime. 64 bits, so it holds past 2038.
    std::int64_t PurchaseTime() const;
    static std::optional<PurchaseArgs> Read(std::string_view json);
};
KORVANE_JSON_RECORD(PurchaseArgs, orderId, packageName, productId, purchaseTime, purchaseState,
                    purchaseToken, quantity, acknowledged, serverOrderId, payload,
                    obfuscatedAccountId, obfuscatedProfileId, signature)

// The engine store's receipt, unwrapped to the store's own purchase text.
struct IAP_VexaParseReceipt {
    std::string receipt;

    // Android: "Payload" holds JSON text whose "json" is the purchase record; the catalogue
    // row of its product gets the record's payload. Nothing changes for any other shape.
    void Parse(const std::string& receiptText);
    // iOS: the App Store receipt under "Payload".
    void ParseIOS(const std::string& receiptText);
};

}  // namespace K_SDK
