// The purchase subsystem's one entry point, on "K_SDK/IAPManager": the channel's catalogue,
// the store back-end chosen for the channel, the caller of the purchase under way and the
// successful purchases that found no caller ("repair" of orders). Those are kept in stored
// settings until the game's repair handler takes them, so a paid purchase survives a restart.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "platform/engine/registry.h"
#include "platform/engine/routine.h"
#include "purchases/GiftInfo.h"
#include "purchases/IAPResult.h"
#include "purchases/IAP_Base.h"
#include "purchases/IAP_Config.h"

namespace K_SDK {

class IAPManager : public Korvane::Core::MonoSingleton<IAPManager> {
    ENGINE_TYPE(IAPManager, engine::Component)
  public:
    static constexpr Korvane::Core::MonoSingletonAttribute kMonoSingleton{"K_SDK/IAPManager"};
    // Stored settings: set to 1 when a purchase is delivered; the purchases waiting for repair.
    static constexpr const char* kIAPBuyKey = "IAPBuy";
    static constexpr const char* kRepairKey = "IAPRepairOrders";
    static constexpr float kRepairStep = 0.1f;
    static constexpr float kRepairLogEvery = 30.0f;

    using PayCallback = std::function<void(bool, const IAPResult&)>;
    using RestoreCallback = std::function<void(bool, const std::string&)>;
    using GiftCallback = std::function<void(std::optional<GiftInfo>)>;

    static void Describe(engine::ClassBuilder<IAPManager>&) {}
    // Registers the type and fills the service facade's hook that creates the purchase facade.
    // Once per process, before the service facade starts.
    static void InstallServices();

    static void Create();
    // The live facade's catalogue, without making the facade; none without one.
    static const IAP_Config* Catalogue();

    void OnSingletonInit() override { Init(); }
    void Start() override;

    void Init();
    bool IsInit() const { return isInit_; }
    void BuyProduct(const std::string& ID, PayCallback onBuyCallBack);
    void RestoreTransactions(RestoreCallback OnCallBack);
    void RepairOrder(const std::string& productID, const std::string& order);
    void RegisterIAP(std::shared_ptr<IAP_Base> backend);

    std::string GetProdectPrice(const std::string& ID) const;
    std::string GetPriceCurrencyCode(const std::string& ID) const;
    int GetBuyNumByID(const std::string& ID) const;
    int GetFirstBuyGiveNum(const std::string& ID) const;
    std::shared_ptr<IAPItem> GetIAPItemByID(const std::string& iapId) const;
    std::shared_ptr<IAPItem> GetIAPItemByProductID(const std::string& productId) const;
    std::optional<SubscriptionInfo> GetSubscriptionInfoByID(const std::string& ID) const;
    bool IsSubscriptionInfoReady() const { return isInit_; }
    std::vector<std::shared_ptr<IAPItem>> GetSubscriptionItems() const;
    void RunSimulationRestore(const std::vector<int>&) {}
    void GiftExchange(const std::string& giftCode, GiftCallback giftCall);
    void KorvaneGiftExchange(const std::string& giftCode, GiftCallback giftCall);
    static bool IsIAPBuy();

    // Successful purchases waiting for OnExtraGameData, oldest first (the newest is taken
    // first).
    static std::vector<IAPResult>& buyResultStack();

    PayCallback OnPayResult;
    PayCallback OnExtraGameData;
    RestoreCallback OnRestore;
    std::shared_ptr<IAP_Base> iap;
    std::shared_ptr<IAP_Config> iapCfg;
    float IWaitCount = 0;

  private:
    void SetIAPCallBack();
    void BuyResult(const IAPResult& result);
    void PushRepair(const IAPResult& result);
    void LoadRepairs();
    void SaveRepairs();
    engine::Routine RepairLoop();
    std::string RowProductId(const IAPResult& result) const;

    bool isInit_ = false;
    bool catalogueTried_ = false;
    std::string pendingId_;  // config ID the caller in OnPayResult waits for
};

}  // namespace K_SDK
