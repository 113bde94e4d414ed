/*
 * Carries a purchase from catalogue to delivery. Init loads the channel's catalogue, reads back
 * the purchases waiting for repair, then creates the back-end and subscribes to its events.
 * BuyProduct records one waiting caller; BuyResult answers that caller or, for a success nobody
 * waits for, stores it for RepairLoop to hand to OnExtraGameData. The live manager and the repair
 * lists are per-run state outside the object, and results look up their rows through that live
 * manager, so it and its catalogue must be set before any IAPResult is built.
 */
#include "purchases/IAPManager.h"

#include <mutex>

#include "core/EventCenter.h"
#include "core/RunLocal.h"
#include "core/log.h"
#include "core/tools.h"
#include "facade/KSDK.h"
#include "facade/OverlayPopups.h"
#include "platform/engine/asset.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/resources.h"
#include "purchases/IAP_Google.h"
#include "purchases/IAP_Vexa.h"
#include "purchases/KorvaneIAP.h"

namespace K_SDK {

namespace {

using Korvane::Core::Json;

// The manager that Catalogue() reads. Init sets it, and IAPResult and the gift code reach the
// catalogue through it without holding a manager.
engine::Ref<IAPManager>& Live() {
    static Korvane::Core::RunLocal<engine::Ref<IAPManager>> perRun;
    return perRun.get();
}

// Both lists share one stored key: LoadRepairs splits the stored entries between them and
// SaveRepairs writes them back together.
struct RepairState {
    std::vector<IAPResult> stack;
    // Stored entries whose product the catalogue of this run lacks: kept as they were.
    std::vector<Json> unknown;
};

RepairState& Repairs() {
    static Korvane::Core::RunLocal<RepairState> perRun;
    return perRun.get();
}

// The catalogue text at a resource path; "" when there is none.
std::string CatalogueText(const std::string& path) {
    auto text = engine::Resources::Load<engine::TextAsset>(path);
    return text ? std::string(text->text()) : std::string();
}

}  // namespace

void IAPManager::InstallServices() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::TypeRegistry::Get().Register<IAPManager>();
        engine::TypeRegistry::Get().Register<IAP_Vexa_Validation>();
        engine::TypeRegistry::Get().Register<GoogleBilling>();
        engine::TypeRegistry::Get().Register<IAP_Google_Validation>();
        engine::TypeRegistry::Get().Register<KorvaneIAP>();
    });
    // Outside the once-block, so each call sets the hook again while the types are registered a
    // single time.
    KSDK::Services::Get().iapManagerCreate = [] { IAPManager::Create(); };
}

void IAPManager::Create() {
    // Init may already have run through OnSingletonInit; a second run returns early once a
    // catalogue is held.
    if (IAPManager* manager = Instance()) manager->Init();
}

// The pointer is borrowed from the manager's iapCfg; use it at once and don't keep it.
const IAP_Config* IAPManager::Catalogue() {
    IAPManager* manager = Live().get();
    return manager ? manager->iapCfg.get() : nullptr;
}

std::vector<IAPResult>& IAPManager::buyResultStack() {
    return Repairs().stack;
}

void IAPManager::Start() {
    engine::StartRoutine(this, RepairLoop(), "RepairLoop");
}

void IAPManager::Init() {
    Live() = this;
    if (iapCfg) return;
    const std::string channel = Tools::ChannelName();
    // For a channel "X" this tries "cfg_data/X_IAP" first and "X_IAP" second.
    std::string text = CatalogueText("cfg_data/" + channel + "_IAP");
    if (text.empty()) text = CatalogueText(channel + "_IAP");
    if (text.empty()) {
        IAPLog::i("渠道[" + channel + "] 未发现内购配置跳过初始!");
        return;
    }
    auto parsed = IAP_Config::Parse(text);
    if (!parsed) {
        Log::w("渠道<color=#ff3f36>[" + channel + "]</color> 内购配置加载失败!");
        return;
    }
    iapCfg = std::make_shared<IAP_Config>(std::move(*parsed));
    // An empty catalogue stays in iapCfg, so a later Init returns at its first check and doesn't
    // load again.
    if (iapCfg->Datas.empty()) {
        Log::w("渠道<color=#ff3f36>[" + channel + "]</color> 内购配置加载失败!");
        return;
    }
    iapCfg->AfterLoaded();
    iapCfg->cfgText = text;
    IAPLog::i("渠道<color=#C71585>[" + channel + "]</color> 内购配置加载成功!");
    // Must follow the assignment of iapCfg: each stored purchase is rebuilt as an IAPResult, which
    // looks its row up through Catalogue(). Any earlier, every entry would land in the unknown
    // list.
    LoadRepairs();
    iap = IAP_Base::CreateIAP();
    // Subscribed before the back-end's Init, so an outcome reported from inside that call is not
    // missed.
    SetIAPCallBack();
    if (iap) iap->Init(iapCfg);
}

// Replaces the back-end in use and passes on whatever catalogue Init left, which is null if none
// was loaded.
void IAPManager::RegisterIAP(std::shared_ptr<IAP_Base> backend) {
    iap = std::move(backend);
    SetIAPCallBack();
    if (iap) iap->Init(iapCfg);
}

std::string IAPManager::RowProductId(const IAPResult& result) const {
    return result.iapItem ? result.iapItem->ProductId : std::string();
}

void IAPManager::SetIAPCallBack() {
    if (!iap) return;
    // The handlers hold a Ref instead of this and check it on each event, because the back-end is
    // shared and may outlive the manager. Handlers are added, not replaced, so run this once per
    // back-end.
    engine::Ref<IAPManager> self = this;
    iap->OnInitSuc += [self] {
        IAPManager* m = self.get();
        if (!m) return;
        // Set before the event goes out, so a listener can call BuyProduct straight away.
        m->isInit_ = true;
        Korvane::Core::EventCenter::SendEvent(Korvane::Core::EventCenterName::IAPInitOk);
        IAPLog::i("内购 初始化成功!");
    };
    iap->OnInitFail += [](const std::string& reason) { IAPLog::i("内购 初始化失败->" + reason); };
    iap->OnPurchaseSuc += [self](const IAPResult& result) {
        IAPManager* m = self.get();
        if (!m) return;
        IAPLog::i("内购 购买成功->[<color=#C71585>" + m->RowProductId(result) + "</color>]");
        m->BuyResult(result);
        KVLoading::Hide();
    };
    iap->OnPurchaseFail += [self](const IAPResult& result) {
        IAPManager* m = self.get();
        if (!m) return;
        IAPLog::i("内购 购买失败->[<color=#C71585>" + m->RowProductId(result) + "</color>]-" +
                  result.errorMsg);
        m->BuyResult(result);
        KVLoading::Hide();
    };
    iap->OnRestore += [self](bool success, const std::string& error) {
        IAPManager* m = self.get();
        if (!m) return;
        IAPLog::i(success ? "内购 恢复成功!" : "内购 恢复失败!");
        // Moved out and cleared before the call: the callback may start another restore, whose own
        // callback must not be wiped afterwards. The explicit null is needed because a moved-from
        // std::function has no defined content.
        RestoreCallback callback = std::move(m->OnRestore);
        m->OnRestore = nullptr;
        if (callback) callback(success, error);
        KVLoading::Hide();
    };
}

void IAPManager::BuyProduct(const std::string& ID, PayCallback onBuyCallBack) {
    using Kind = IAPResult::ErrorType;
    // Refusals reach the caller before BuyProduct returns and leave a purchase under way
    // untouched.
    auto refuse = [&](Kind kind) {
        if (onBuyCallBack) onBuyCallBack(false, IAPResult(ID, kind));
    };
    if (!isInit_ || ID.empty()) {
        refuse(ID.empty() ? Kind::Other : Kind::Not_Init);
        return;
    }
    if (!iapCfg || !iapCfg->GetCfgByID(ID)) {
        Log::w("BuyProduct: no catalogue row for " + ID);
        refuse(Kind::Other);
        return;
    }
    // One purchase at a time: a second caller is refused rather than handed the first one's
    // result.
    if (OnPayResult) {
        Log::w("BuyProduct: " + pendingId_ + " is still under way; " + ID + " is refused");
        refuse(Kind::ExistingPurchasePending);
        return;
    }
    // A set OnPayResult is also the mark that a purchase is under way, so a missing callback
    // becomes one that does nothing. Left empty, it would let a second purchase start and send
    // this one's success to repair.
    OnPayResult = onBuyCallBack ? std::move(onBuyCallBack) : [](bool, const IAPResult&) {};
    // Recorded before Buy, since a back-end may answer within that call.
    pendingId_ = ID;
    iap->Buy(ID);
}

// Sorts a result by success and by whether it is the awaited one. With "3" pending, a late success
// for "5" goes to repair and a late failure for "5" is dropped; either way the caller of "3" keeps
// waiting.
void IAPManager::BuyResult(const IAPResult& result) {
    // A result for another product than the one the caller waits for (a late answer to an
    // earlier purchase) is not the caller's.
    const bool forCaller = OnPayResult && result.ID == pendingId_;
    if (!result.isSuc()) {
        if (!forCaller) return;
        PayCallback callback = std::move(OnPayResult);
        // The slot is freed before the callback runs, so the callback can start the next purchase
        // at once.
        OnPayResult = nullptr;
        pendingId_.clear();
        callback(false, result);
        return;
    }
    engine::StoredSettings::SetInt(kIAPBuyKey, 1);
    if (!forCaller) {
        IAPLog::i("IAPManager OnPayResult is Null 进入补单流程");
        PushRepair(result);
        return;
    }
    IAPLog::i("购买结果 productId:[<color=#C71585>" + RowProductId(result) +
              "</color>]   isSuc:" + (result.isSuc() ? "True" : "False"));
    engine::StoredSettings::Save();
    PayCallback callback = std::move(OnPayResult);
    OnPayResult = nullptr;
    pendingId_.clear();
    callback(true, result);
}

// Duplicates are sought only among purchases still waiting, not among those already handed over.
// Results with an empty receipt can't be told apart, so each gets its own entry.
void IAPManager::PushRepair(const IAPResult& result) {
    // A restore reports what the player owns at every start: one entry a receipt.
    for (const IAPResult& waiting : Repairs().stack)
        if (!result.receipt.empty() && waiting.receipt == result.receipt) return;
    Repairs().stack.push_back(result);
    SaveRepairs();
}

void IAPManager::LoadRepairs() {
    RepairState& state = Repairs();
    // Starts from empty lists, so loading again doesn't double the entries.
    state = {};
    const std::string stored = engine::StoredSettings::GetString(kRepairKey);
    if (stored.empty()) return;
    const Json list = Json::parse(stored, nullptr, false);
    if (!list.is_array()) {
        Log::w(std::string("IAP: stored ") + kRepairKey + " is not a list; left as it is");
        return;
    }
    for (const Json& entry : list) {
        // An entry that isn't an object has no members to find; end() stands for "absent" there.
        auto id = entry.is_object() ? entry.find("ID") : entry.end();
        auto receipt = entry.is_object() ? entry.find("receipt") : entry.end();
        if (entry.is_object() && id != entry.end() && id->is_string()) {
            // This constructor makes a success only if the catalogue has the row; otherwise it
            // marks the result as an error, which the isSuc check below turns into an unknown
            // entry.
            IAPResult result(id->get<std::string>());
            if (receipt != entry.end() && receipt->is_string())
                result.SetReceipt(receipt->get<std::string>());
            if (result.isSuc()) {
                state.stack.push_back(std::move(result));
                continue;
            }
        }
        Log::w("IAP: a stored purchase names no product of this catalogue; it is kept");
        // Kept as raw JSON with all its members, so a later run whose catalogue has the product
        // can still deliver it.
        state.unknown.push_back(entry);
    }
}

// Rewrites the whole list: unknown entries first, then the stack oldest first. Only ID and receipt
// are stored; the row and BuyNum come from the catalogue on loading. With nothing left the key is
// removed.
void IAPManager::SaveRepairs() {
    const RepairState& state = Repairs();
    Json list = Json::array();
    for (const Json& entry : state.unknown)
        list.push_back(entry);
    for (const IAPResult& result : state.stack)
        list.push_back(Json{{"ID", result.ID}, {"receipt", result.receipt}});
    if (list.empty())
        engine::StoredSettings::DeleteKey(kRepairKey);
    else
        engine::StoredSettings::SetString(kRepairKey, list.dump());
    engine::StoredSettings::Save();
}

// Offers at most one waiting purchase per step, newest first, and only after the back-end has
// reported success. If the game stops while the handler runs, the entry is still stored and comes
// back on the next start, so a handler must expect the same receipt twice.
engine::Routine IAPManager::RepairLoop() {
    co_await engine::WaitForSeconds(kRepairStep);
    for (;;) {
        // Fetched anew each round, so no reference is held across a wait.
        std::vector<IAPResult>& stack = buyResultStack();
        if (isInit_ && !stack.empty()) {
            if (OnExtraGameData) {
                IAPResult result = std::move(stack.back());
                stack.pop_back();
                IAPLog::i("补单成功,等待前端处理!---:" + result.ID);
                // Taken off the store only once the handler has it.
                PayCallback handler = OnExtraGameData;
                // Called through a copy, so the handler may replace OnExtraGameData while it runs.
                handler(true, result);
                engine::StoredSettings::SetInt(kIAPBuyKey, 1);
                SaveRepairs();
            } else {
                IWaitCount += kRepairStep;
                // Adding 0.1 three hundred times in float may end just under 30; the small margin
                // keeps the message from slipping a step. The count grows only while a purchase
                // waits without a handler.
                if (IWaitCount >= kRepairLogEvery - 1e-3f) {
                    IWaitCount = 0;
                    IAPLog::i("还没设置 补单回调函数--OnExtraGameData---");
                }
            }
        }
        co_await engine::WaitForSeconds(kRepairStep);
    }
}

void IAPManager::RestoreTransactions(RestoreCallback OnCallBack) {
    // One slot only: a second restore before the first is answered replaces its callback.
    OnRestore = std::move(OnCallBack);
    if (iap) iap->RestoreTransactions();
}

void IAPManager::RepairOrder(const std::string& productID, const std::string& order) {
    IAPLog::i("=== RepairOrder");
    if (iap) iap->CompletionOrder(productID, order);
}

// Price and currency read as "" until the back-end has reported success; the lookups further down
// need only the catalogue.
std::string IAPManager::GetProdectPrice(const std::string& ID) const {
    if (!isInit_ || !iapCfg) return {};
    return iapCfg->GetProdectPrice(ID);
}

std::string IAPManager::GetPriceCurrencyCode(const std::string& ID) const {
    if (!isInit_ || !iapCfg) return {};
    return iapCfg->GetPriceCurrencyCode(ID);
}

int IAPManager::GetBuyNumByID(const std::string& ID) const {
    return iapCfg ? iapCfg->GetBuyNumByID(ID) : 0;
}

int IAPManager::GetFirstBuyGiveNum(const std::string& ID) const {
    return iapCfg ? iapCfg->GetFirstBuyGiveNum(ID) : 0;
}

std::shared_ptr<IAPItem> IAPManager::GetIAPItemByID(const std::string& iapId) const {
    return iapCfg ? iapCfg->GetCfgByID(iapId) : nullptr;
}

std::shared_ptr<IAPItem> IAPManager::GetIAPItemByProductID(const std::string& productId) const {
    return iapCfg ? iapCfg->GetCfgByProductID(productId) : nullptr;
}

std::optional<SubscriptionInfo> IAPManager::GetSubscriptionInfoByID(const std::string& ID) const {
    return IAP_ProductMgr::GetSubscriptionInfo(ID);
}

std::vector<std::shared_ptr<IAPItem>> IAPManager::GetSubscriptionItems() const {
    return iapCfg ? iapCfg->GetSubscriptionCfgs() : std::vector<std::shared_ptr<IAPItem>>{};
}

// Set by BuyResult and RepairLoop and kept in stored settings, so it stays true after a restart.
bool IAPManager::IsIAPBuy() {
    return engine::StoredSettings::GetInt(kIAPBuyKey) > 0;
}

}  // namespace K_SDK
