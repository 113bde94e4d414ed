// The bridge to the maker's Android pay SDK: passes a payment order to the Java side and
// receives its result as the string message "OnPaySuc" on the persistent object "KorvaneIAP".
// Nothing in the game starts an order; the developer page may.
#pragma once

#include <functional>
#include <string>

#include "platform/engine/registry.h"
#include "platform/engine/scene_object.h"

namespace K_SDK {

struct KorvanePayParams {
    std::string productId;
    std::string productName;
    std::string productDesc;
    std::string price;
    std::string buyNum;
    std::string coinNum;
    std::string serverId;
    std::string serverName;
    std::string roleId;
    std::string roleName;
    std::string roleLevel;
    std::string payNotifyUrl;
    std::string vip;
    std::string extension;
};

class KorvaneIAP : public engine::Component {
    ENGINE_TYPE(KorvaneIAP, engine::Component)
  public:
    static constexpr const char* kObjectName = "KorvaneIAP";
    static constexpr const char* kJavaClass = "com.korvane.paysdk.KorvaneIAP";
    using PayCallback = std::function<void(bool, std::string)>;

    static void Describe(engine::ClassBuilder<KorvaneIAP>& c);
    // The component on its persistent object, made on first use while the game runs.
    static KorvaneIAP* Instance();

    // Passes the app id and the merchant key to the Java side; publicKey and acid are not
    // passed on. Nothing happens without a key.
    static void init(const std::string& appId, const std::string& privateKey,
                     const std::string& publicKey, const std::string& acid);
    // The same with the build's settings.
    static void InitFromBuild();
    // s_ID and s_price are decimal integers (the price in yuan); anything else calls back
    // (false, "") at once.
    static void BuyProduct(const std::string& s_ID, const std::string& productId,
                           const std::string& s_price, const std::string& des,
                           PayCallback callBackAction);
    static void Buy(const KorvanePayParams& param, PayCallback paySuccess);
    static std::string encodePayParams(const KorvanePayParams& data);

    void OnPaySuc(const std::string& resultInfo);

    static PayCallback& onPaySuccess();
    int m_productID = -1;
};

}  // namespace K_SDK
