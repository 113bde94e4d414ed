/*
 * Describes how a purchase ended and takes receipts apart. Every IAPResult constructor ends in
 * Create, which ties the ID to a row of the live catalogue; a success whose ID has no row becomes
 * an error there. Receipt text is parsed without exceptions, and text of the wrong shape yields no
 * details instead of a failure. The Vexa receipt reader also writes the order's payload into the
 * shared catalogue row, where other holders of that row see it.
 */
#include "purchases/IAPResult.h"

#include <array>

#include "core/log.h"
#include "core/tools.h"
#include "platform/vendor/purchasing.h"
#include "purchases/IAPManager.h"
#include "purchases/IAP_Config.h"

namespace K_SDK {

namespace {

using Korvane::Core::Json;

constexpr const char* kUnknown = "未知错误";

// One row per error kind: the name for NameOf, the text for MessageOf.
struct Kind {
    std::string_view name;
    const char* message;
};

// Indexed by the kind's value.
constexpr std::array<Kind, 14> kKinds = {{
    {"None", kUnknown},
    {"Not_Init", "内购未初始化成功"},
    {"User_Canceled", "用户取消购买"},
    {"TimeOut", "购买超时,自动取消"},
    {"Other", kUnknown},
    {"BILLING_UNAVAILABLE", "购买错误"},
    {"ExistingPurchasePending", kUnknown},
    {"ProductUnavailable", kUnknown},
    {"SignatureInvalid", kUnknown},
    {"PaymentDeclined", kUnknown},
    {"DuplicateTransaction", kUnknown},
    {"API_SERVER_ORDER_ERORR", "服务器获取订单错误"},
    {"API_SERVER_ORDER_VERIFY_ERORR", "服务器验证订单错误"},
    {"API_SERVER_ORDER_FINISH_ERORR", "服务器完成订单错误"},
}};

// A member that is text: its text; absent: ""; anything else: none.
std::optional<std::string> TextMember(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) return std::string();
    if (!it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

std::string IAPResult::MessageOf(ErrorType type) {
    const int value = static_cast<int>(type);
    // Kind 0 and values outside the table get the general text. The bound 13 is the table's last
    // index, here and in NameOf, so a new kind needs both changed along with the table.
    if (value < 1 || value > 13) return kUnknown;
    return kKinds[static_cast<std::size_t>(value)].message;
}

std::string_view IAPResult::NameOf(ErrorType type) {
    const int value = static_cast<int>(type);
    if (value < 0 || value > 13) return {};
    return kKinds[static_cast<std::size_t>(value)].name;
}

// Matches the whole text exactly, so the odd spellings have to stay as they are. Note that
// "API_SERVER_ERORR" maps to a kind with a longer name; anything unlisted becomes Other.
IAPResult::ErrorType IAPResult::KindOfStoreText(std::string_view text) {
    if (text == "USER_CANCELED") return ErrorType::User_Canceled;
    if (text == "BILLING_UNAVAILABLE") return ErrorType::BILLING_UNAVAILABLE;
    if (text == "API_SERVER_ERORR") return ErrorType::API_SERVER_ORDER_ERORR;
    if (text == "API_SERVER_ORDER_VERIFY_ERORR") return ErrorType::API_SERVER_ORDER_VERIFY_ERORR;
    if (text == "API_SERVER_ORDER_FINISH_ERORR") return ErrorType::API_SERVER_ORDER_FINISH_ERORR;
    return ErrorType::Other;
}

IAPResult::IAPResult(const std::string& id) {
    Create(id, true);
}

IAPResult::IAPResult(int id) : IAPResult(std::to_string(id)) {}

IAPResult::IAPResult(const std::string& id, ErrorType type) : errorType(type) {
    errorMsg = MessageOf(type);
    Create(id, false);
}

// Keeps the store's own text as the message, even when its kind is only Other.
IAPResult::IAPResult(const std::string& id, const std::string& eMsg)
    : errorMsg(eMsg), errorType(KindOfStoreText(eMsg)) {
    Create(id, false);
}

// With a row, the result takes the row's ID, and a success also its BuyNum. Without one, the given
// ID is kept and iapItem stays null; a failure keeps the kind and message its constructor set.
void IAPResult::Create(const std::string& id, bool isSucForm) {
    const IAP_Config* cfg = IAPManager::Catalogue();
    std::shared_ptr<IAPItem> row = cfg ? cfg->GetCfgByID(id) : nullptr;
    if (row) {
        iapItem = row;
        ID = row->ID;
        if (isSucForm) BuyNum = row->BuyNum;
        return;
    }
    ID = id;
    if (isSucForm) {
        // A success can't be delivered without knowing what it grants, so it is turned into an
        // error here.
        errorType = ErrorType::Other;
        errorMsg = kUnknown;
    }
}

// The raw text is kept even when parsing finds no order details, as repair storage and its
// duplicate check work on the text.
IAPResult& IAPResult::SetReceipt(const std::string& receiptText) {
    receipt = receiptText;
    receiptInfo = IAPReceiptInfo::Parse(receiptText);
    return *this;
}

std::optional<IAPReceiptInfo> IAPReceiptInfo::Parse(const std::string& receipt) {
    if (receipt.empty()) return std::nullopt;
    const Json parsed = Json::parse(receipt, nullptr, false);
    if (!parsed.is_object()) {
        Log::w("IAP receipt is not a JSON object; it carries no order ids");
        return std::nullopt;
    }
    auto orderId = TextMember(parsed, "orderId");
    auto serverOrderId = TextMember(parsed, "obfuscatedAccountId");
    // A missing member is accepted as "", but one of another type voids the whole:
    // {"orderId":"A1"} gives "A1" and "", {"orderId":7} gives none.
    if (!orderId || !serverOrderId) return std::nullopt;
    return IAPReceiptInfo{receipt, *orderId, *serverOrderId};
}

void VerificationReceiptResult::UpdateSubInfo(const std::string& receipt,
                                              const std::string& productID) {
    auto package = vendor::purchasing::CurrentPackage();
    if (!package) return;
    // A product made up only for this reading, with just the ID, type and receipt filled in.
    vendor::purchasing::Product product;
    product.definition = {productID, vendor::purchasing::ProductType::Subscription};
    product.receipt = receipt;
    auto info = package->ReadSubscription(product);
    if (!info || !info->subscribed) return;
    ExpireTime = info->expireDate;
    Log::i("[" + productID + "]->订阅过期时间:" +
           Tools::GetDateTime(info->expireDate, true).ToString("yyyy-MM-dd HH:mm:ss"));
    IsSub = info->cancelled;
}

// When just one of the two fields is filled, it is copied to the other and to serverOrderId. With
// both filled or both empty nothing changes, serverOrderId included.
void PurchaseArgs::syncOrderId() {
    if (!obfuscatedAccountId.empty() && payload.empty()) {
        serverOrderId = obfuscatedAccountId;
        payload = obfuscatedAccountId;
    } else if (!payload.empty() && obfuscatedAccountId.empty()) {
        serverOrderId = payload;
        obfuscatedAccountId = payload;
    }
}

// Reduces the time to its first ten digits, so milliseconds become seconds: 1700000000123 gives
// 1700000000. Fewer than ten digits count as invalid and give 0.
std::int64_t PurchaseArgs::PurchaseTime() const {
    const std::string digits = std::to_string(purchaseTime);
    if (digits.size() < 10) {
        Log::i("支付时间异常");
        return 0;
    }
    return std::stoll(digits.substr(0, 10));
}

std::optional<PurchaseArgs> PurchaseArgs::Read(std::string_view json) {
    return Korvane::Core::JsonUtil::FromJson<PurchaseArgs>(json, "PurchaseArgs");
}

// Unwraps two layers: "Payload" is a string holding JSON, whose "json" member is the receipt text.
// A missing or wrong layer ends the work with receipt unchanged.
void IAP_VexaParseReceipt::Parse(const std::string& receiptText) {
    const Json outer = Json::parse(receiptText, nullptr, false);
    if (!outer.is_object()) return;
    auto payloadIt = outer.find("Payload");
    if (payloadIt == outer.end() || !payloadIt->is_string()) return;
    const Json inner = Json::parse(payloadIt->get<std::string>(), nullptr, false);
    if (!inner.is_object()) return;
    auto jsonIt = inner.find("json");
    if (jsonIt == inner.end() || !jsonIt->is_string()) return;
    // Stored before its fields are read, so the receipt remains even if they can't be.
    receipt = jsonIt->get<std::string>();
    auto args = PurchaseArgs::Read(receipt);
    if (!args) return;
    args->syncOrderId();
    if (const IAP_Config* cfg = IAPManager::Catalogue())
        if (auto row = cfg->GetCfgByProductID(args->productId)) row->payload = args->payload;
}

// Here "Payload" is the receipt itself, so only one layer is removed and no catalogue row is
// touched.
void IAP_VexaParseReceipt::ParseIOS(const std::string& receiptText) {
    const Json outer = Json::parse(receiptText, nullptr, false);
    if (!outer.is_object()) return;
    auto payloadIt = outer.find("Payload");
    if (payloadIt != outer.end() && payloadIt->is_string()) receipt = payloadIt->get<std::string>();
}

}  // namespace K_SDK
