/*
 * Turns a purchase request into a JSON order for the Java pay SDK and returns the SDK's answer to
 * the caller. BuyProduct checks its input and fills in the order, Buy stores the callback and
 * sends the encoded text, and the later message from Java enters at OnPaySuc, which calls the
 * stored callback. Callback and component sit in per-run slots, so one callback is held at a time
 * and a newer order takes its place. A Java exception during a call ends as a logged warning.
 */
#include "purchases/KorvaneIAP.h"

#include "core/RunLocal.h"
#include "core/json_util.h"
#include "core/log.h"
#include "core/platform.h"
#include "core/tools.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/java/bridge.h"
#include "purchases/PurchaseSettings.h"

namespace K_SDK {

namespace {

using Korvane::Core::Json;

engine::Ref<KorvaneIAP>& InstanceRef() {
    static Korvane::Core::RunLocal<engine::Ref<KorvaneIAP>> perRun;
    return perRun.get();
}

// Takes an optional minus sign and one to nine digits, so std::stoi on accepted text stays within
// a 32-bit int (at most 999999999). Empty text and a lone "-" fail because no digit is left.
bool IsDecimalInteger(const std::string& text) {
    std::size_t i = (!text.empty() && text[0] == '-') ? 1 : 0;
    if (i >= text.size() || text.size() - i > 9) return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// A member read as an integer: a number, or text of one; the fallback otherwise.
int IntMember(const Json& object, const char* key, int fallback) {
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    // A JSON 0.0 is a float to the library, not an integer, so it gives the fallback.
    if (it->is_number_integer()) return it->get<int>();
    if (it->is_string() && IsDecimalInteger(it->get<std::string>()))
        return std::stoi(it->get<std::string>());
    return fallback;
}

template <class... A>
bool CallJava(const char* method, A&&... args) {
    try {
        java::CallStatic<void>(KorvaneIAP::kJavaClass, method, std::forward<A>(args)...);
        return true;
    } catch (const java::JavaException& e) {
        Log::w(std::string("KorvaneIAP.") + method + " failed: " + e.what());
        return false;
    }
}

}  // namespace

void KorvaneIAP::Describe(engine::ClassBuilder<KorvaneIAP>& c) {
    c.handler("OnPaySuc", &KorvaneIAP::OnPaySuc);
}

KorvaneIAP::PayCallback& KorvaneIAP::onPaySuccess() {
    static Korvane::Core::RunLocal<PayCallback> perRun;
    return perRun.get();
}

KorvaneIAP* KorvaneIAP::Instance() {
    engine::Ref<KorvaneIAP>& ref = InstanceRef();
    if (!ref) {
        // A result message needs a live object to arrive at, so without a running engine none is
        // made and the caller gets null.
        if (!engine::Engine::Current()) {
            engine::LogWarning(
                "KorvaneIAP can only live on its own object while the game runs; it must not be "
                "placed on an object of the scene");
            return nullptr;
        }
        engine::SceneObject* obj = engine::SceneObject::Create(kObjectName);
        engine::DontDestroyOnLoad(obj);
        ref = obj->AddComponent<KorvaneIAP>();
    }
    return ref.get();
}

void KorvaneIAP::init(const std::string& appId, const std::string& privateKey, const std::string&,
                      const std::string&) {
    if (!Platform::IsAndroid()) return;
    if (appId.empty() || privateKey.empty()) {
        Log::w("KorvaneIAP: the pay app id or merchant key is not set; the pay SDK is not started");
        return;
    }
    (void)Instance();
    CallJava("init", appId, std::string(), privateKey);
}

void KorvaneIAP::InitFromBuild() {
    const PurchaseSettings& s = PurchaseSettings::Get();
    init(s.payAppId, s.payMerchantKey, "", "");
}

void KorvaneIAP::BuyProduct(const std::string& s_ID, const std::string& productId,
                            const std::string& s_price, const std::string& des,
                            PayCallback callBackAction) {
    engine::LogInfo("ID:" + s_ID + ",productId:" + productId + ",s_price" + s_price + "元,des" +
                    des);
    if (!IsDecimalInteger(s_ID) || !IsDecimalInteger(s_price)) {
        Log::w("KorvaneIAP.BuyProduct: the id and the price must be whole numbers");
        if (callBackAction) callBackAction(false, "");
        return;
    }
    KorvanePayParams p;
    p.productId = productId;
    p.productName = des;
    p.productDesc = des;
    // A developer build sends a token price of 0.01 whatever was asked, though s_price has still
    // had to pass the check above.
    p.price = Tools::IsDev() ? "0.01" : s_price;
    p.buyNum = "1";
    p.coinNum = "1";
    p.serverId = "1";
    p.serverName = "全平台";
    p.roleId = "asc_24532452";
    p.roleName = "角色1";
    p.roleLevel = engine::StoredSettings::GetString("LevelNow", "1");
    p.payNotifyUrl = "0";
    p.vip = "0";
    p.extension = "0";
    Buy(p, std::move(callBackAction));
    engine::LogInfo("------发起支付");
}

void KorvaneIAP::Buy(const KorvanePayParams& param, PayCallback paySuccess) {
    (void)Instance();
    // Stored before the Java call, so an answer that comes at once finds this order's callback and
    // not the one before it.
    onPaySuccess() = std::move(paySuccess);
    const std::string json = encodePayParams(param);
    engine::LogInfo(json);
    CallJava("Pay", json);
}

std::string KorvaneIAP::encodePayParams(const KorvanePayParams& d) {
    Json j = Json::object();
    j["productId"] = d.productId;
    j["productName"] = d.productName;
    j["productDesc"] = d.productDesc;
    j["price"] = d.price;
    j["buyNum"] = d.buyNum;
    j["coinNum"] = d.coinNum;
    j["serverId"] = d.serverId;
    j["serverName"] = d.serverName;
    j["roleId"] = d.roleId;
    j["roleName"] = d.roleName;
    j["roleLevel"] = d.roleLevel;
    j["payNotifyUrl"] = d.payNotifyUrl;
    j["vip"] = d.vip;
    j["extension"] = d.extension;
    // With the replace handler, bytes that aren't valid UTF-8 become the replacement character;
    // the default handler would throw on a product name that holds them.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void KorvaneIAP::OnPaySuc(const std::string& resultInfo) {
    // Parsing without exceptions turns bad text into a discarded value, which is not an object, so
    // both numbers stay -1 and the callback gets (false, "-1"). For
    // {"payResult":"0","productId":7} it gets (true, "7").
    const Json result = Json::parse(resultInfo, nullptr, false);
    int payResult = -1;
    int product = -1;
    if (result.is_object()) {
        payResult = IntMember(result, "payResult", -1);
        product = IntMember(result, "productId", -1);
    } else {
        Log::w("KorvaneIAP.OnPaySuc: the result is not a JSON object");
    }
    if (const PayCallback& callback = onPaySuccess())
        callback(payResult == 0, std::to_string(product));
}

}  // namespace K_SDK
