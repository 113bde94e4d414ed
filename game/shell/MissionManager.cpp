/*
 * Runs one level at a time under panels taken from UIRoot, along with its pop-ups and sub-panels.
 * A level is instantiated from a cached template, and the previous one is closed only once the new
 * copy proves usable. Open pop-ups form an ordered list whose last entry is on top, and
 * ShowOpenedPops derives the shared mask from it. Panels use a separate stack. Their buttons call
 * back into the manager, which in turn calls Open and Close on them. Init must run first, since
 * levels and bag pop-ups need the panel references it stores.
 */
#include "game/shell/MissionManager.h"

#include <algorithm>

#include "ads/AdManager.h"
#include "assets/ABMgr.h"
#include "game/shell/GameManager.h"
#include "game/shell/UIRoot.h"
#include "game/shell/WindowManager.h"
#include "game/shell/Window_Bag.h"
#include "platform/engine/log.h"
#include "platform/engine/template.h"

namespace {

// Hides the object before destroying it, so it is out of sight whenever the engine actually
// removes it. Null is ignored.
void Discard(engine::SceneObject* object) {
    if (!object) return;
    object->SetActive(false);
    engine::Destroy(object);
}

std::shared_ptr<engine::ObjectTemplate> LoadPrefab(const std::string& name) {
    AssetBundleManager* assets = AssetBundleManager::Instance();
    return assets ? assets->LoadAsset<engine::ObjectTemplate>(AssetBundleNames::prefabs, name)
                  : nullptr;
}

}  // namespace

// ---- PopBase, BagPopBase, PanelBase ----

void PopBase::Describe(engine::ClassBuilder<PopBase>& c) {
    c.field("m_CutOut", &PopBase::m_CutOut)
        .handler("Btn_Open", &PopBase::Btn_Open)
        .handler("Btn_Close", &PopBase::Btn_Close);
}

void PopBase::Init(const std::vector<std::string>& /*Paramters*/) {}

void PopBase::Btn_Open() {
    if (MissionManager* missions = MissionManager::Instance()) missions->OpenPop(this);
}

// Closes the pop-up on top of the manager's list, which need not be the one whose button was
// pressed.
void PopBase::Btn_Close() {
    if (MissionManager* missions = MissionManager::Instance()) missions->ClosePop();
}

void PopBase::Open() {
    gameObject()->SetAsLastSibling();
    gameObject()->SetActive(true);
}

void PopBase::Close() {
    gameObject()->SetActive(false);
}

void BagPopBase::Describe(engine::ClassBuilder<BagPopBase>& c) {
    c.field("m_BagItemName", &BagPopBase::m_BagItemName)
        .field("m_IsDelete", &BagPopBase::m_IsDelete);
}

void BagPopBase::Init(const std::vector<std::string>& paramter) {
    if (!paramter.empty()) m_BagItemName = paramter.front();
}

// Without an item name this acts as a plain pop-up. Otherwise the bag is told: the item is deleted
// when m_IsDelete is set, else only its pop-up is marked closed.
void BagPopBase::Close() {
    PopBase::Close();
    if (m_BagItemName.empty()) return;
    WindowManager* windows = WindowManager::Instance();
    auto* bag =
        windows ? dynamic_cast<Window_Bag*>(windows->FindWindow(WindowName::Window_Bag)) : nullptr;
    if (m_IsDelete) {
        // Copied because DestroyBagPop discards this pop-up, and the name has to stay valid
        // throughout both calls.
        const std::string name = m_BagItemName;
        if (bag) bag->DeleteItem(name);
        if (MissionManager* missions = MissionManager::Instance()) missions->DestroyBagPop(name);
    } else if (bag) {
        bag->CloseBagPop(m_BagItemName);
    }
}

void PanelBase::Describe(engine::ClassBuilder<PanelBase>& c) {
    c.field("m_IsDrakOpenClose", &PanelBase::m_IsDrakOpenClose)
        .handler("Btn_Open", &PanelBase::Btn_Open);
}

void PanelBase::Btn_Open() {
    if (MissionManager* missions = MissionManager::Instance()) missions->OpenPanel(this);
}

void PanelBase::Init() {}

void PanelBase::Open() {
    gameObject()->SetActive(true);
}

void PanelBase::Close() {
    gameObject()->SetActive(false);
}

// ---- MissionManager ----

MissionManager* MissionManager::Instance() {
    return ShellComponent<MissionManager>();
}

void MissionManager::Init() {
    UIRoot* root = UIRoot::Instance();
    if (!root) {
        engine::LogError("MissionManager.Init: UIRoot 未初始化");
        return;
    }
    m_MissionPanel = root->m_MissionPanel;
    m_PopPanel = root->m_PopPanel;
}

std::shared_ptr<engine::ObjectTemplate> MissionManager::MissionTemplate(const std::string& name) {
    // Held across both look-up and load, so two callers asking for the same name cannot load it
    // twice.
    std::lock_guard lock(m_PrefabLock);
    auto it = m_MissionPrefabDic.find(name);
    if (it != m_MissionPrefabDic.end()) return it->second;
    auto prefab = LoadPrefab(name);
    // A failed load is not cached, so the next request tries again.
    if (prefab) m_MissionPrefabDic[name] = prefab;
    return prefab;
}

void MissionManager::OpenMission(MissionName Name) {
    const std::string name = MemberName(Name);
    if (!MissionFromValue(ValueOf(Name))) {
        engine::LogError("关卡不存在：" + name);
        return;
    }
    if (!m_MissionPanel) {
        engine::LogError("MissionManager 未初始化，无法打开关卡：" + name);
        return;
    }
    // The new level is made before the current one goes, so a failed load leaves the player
    // where they were.
    auto prefab = MissionTemplate(name);
    if (!prefab) {
        engine::LogError("关卡模板不存在：" + name);
        return;
    }
    engine::SceneObject* copy = engine::Instantiate(prefab, m_MissionPanel->gameObject());
    IMission* level = copy ? copy->GetComponent<IMission>() : nullptr;
    if (!level) {
        engine::LogError("关卡模板没有关卡组件：" + name);
        if (copy) engine::DestroyImmediate(copy);
        return;
    }
    // Must come before m_MissionNow is set, or CloseMissionNow would close the new level instead
    // of the old one.
    if (m_MissionNow) CloseMissionNow();
    level->Init(Name);
    m_MissionDic[Name] = level;
    m_MissionNow = level;
    level->Open();
    // The logged number counts from one: a level with value 0 is written as "star1".
    engine::LogInfo("star" + std::to_string(ValueOf(Name) + 1));
    if (K_SDK::AdManager* ads = K_SDK::AdManager::Instance()) {
        if (ads->IsInterAd_WaitTimeOk()) ads->ShowInterstitialAd_WaitTime(nullptr);
    }
}

void MissionManager::CloseMissionNow() {
    IMission* level = m_MissionNow.get();
    // Cleared before Close runs, so code reached from there no longer finds this level as the
    // current one.
    m_MissionNow = nullptr;
    if (!level) return;
    level->Close();
    // Entries whose level has already been destroyed are swept out in the same pass.
    for (auto it = m_MissionDic.begin(); it != m_MissionDic.end();)
        it = it->second.get() == level || !it->second ? m_MissionDic.erase(it) : std::next(it);
    engine::Destroy(level->gameObject());
}

// Brings the mask in line with the open list. Passing null means the last opened pop-up sets the
// size. If A has m_CutOut and B opened above it has not, clipping stays on but uses B's size.
void MissionManager::ShowOpenedPops(PopBase* top) {
    std::erase_if(m_OpenedPops, [](const engine::Ref<PopBase>& p) { return !p; });
    UIRoot* root = UIRoot::Instance();
    if (m_OpenedPops.empty()) {
        if (root) root->HidePops();
        return;
    }
    const bool cutOut = std::any_of(m_OpenedPops.begin(), m_OpenedPops.end(),
                                    [](const engine::Ref<PopBase>& p) { return p->m_CutOut; });
    if (!top) top = m_OpenedPops.back().get();
    if (root)
        root->ShowPops(
            cutOut, top->rectTransform() ? top->rectTransform()->rect().size() : engine::Vector2{});
}

void MissionManager::OpenPop(PopBase* PopBase) {
    if (!PopBase) return;
    const std::uint64_t id = PopBase->gameObject()->instanceId();
    // A pop-up is registered and moved under the pop-up panel only the first time; later openings
    // keep its parent.
    if (!m_PopDic.count(id)) {
        m_PopDic[id] = PopBase;
        if (m_PopPanel) PopBase->gameObject()->SetParent(m_PopPanel->gameObject(), false);
    }
    // Removing before appending moves a pop-up to the top instead of listing it twice: with [A, B]
    // open, opening A gives [B, A]. The parameter hides the type name, hence "class PopBase" in
    // the lambda.
    std::erase_if(m_OpenedPops, [PopBase](const engine::Ref<class PopBase>& p) {
        return !p || p.get() == PopBase;
    });
    m_OpenedPops.emplace_back(PopBase);
    ShowOpenedPops(PopBase);
    PopBase->Open();
}

void MissionManager::OpenBagPop(const std::string& BagPopName) {
    BagPopBase* pop = nullptr;
    if (auto it = m_BagPopDic.find(BagPopName); it != m_BagPopDic.end()) pop = it->second.get();
    // Also true when the map has an entry whose object was destroyed; a new copy then replaces it.
    if (!pop) {
        if (!m_PopPanel) {
            engine::LogError("MissionManager 未初始化，无法打开道具弹窗：" + BagPopName);
            return;
        }
        auto prefab = LoadPrefab(BagPopName);
        if (!prefab) {
            engine::LogError("道具弹窗模板不存在：" + BagPopName);
            return;
        }
        engine::SceneObject* copy = engine::Instantiate(prefab, m_PopPanel->gameObject());
        pop = copy ? copy->GetComponent<BagPopBase>() : nullptr;
        if (!pop) {
            engine::LogError("道具弹窗模板没有弹窗组件：" + BagPopName);
            if (copy) engine::DestroyImmediate(copy);
            return;
        }
        m_BagPopDic[BagPopName] = pop;
        // The pop-up gets the same name as its map key, because its Close passes that name to
        // DestroyBagPop.
        pop->Init({BagPopName});
    }
    std::erase_if(m_OpenedPops,
                  [pop](const engine::Ref<PopBase>& p) { return !p || p.get() == pop; });
    m_OpenedPops.emplace_back(pop);
    ShowOpenedPops(pop);
    pop->Open();
}

void MissionManager::ClosePop() {
    std::erase_if(m_OpenedPops, [](const engine::Ref<PopBase>& p) { return !p; });
    if (m_OpenedPops.empty()) return;
    PopBase* top = m_OpenedPops.back().get();
    // Taken off the list before Close, since a bag pop-up's Close can lead into DestroyBagPop,
    // which edits the same list. The mask is then updated once, below.
    m_OpenedPops.pop_back();
    top->Close();
    ShowOpenedPops(nullptr);
}

void MissionManager::CloseAllPop() {
    // The list is swapped out first, so a Close that reaches DestroyBagPop cannot alter the vector
    // being walked.
    auto opened = std::exchange(m_OpenedPops, {});
    for (auto& pop : opened)
        if (pop) pop->Close();
    if (UIRoot* root = UIRoot::Instance()) root->HidePops();
}

// Discards pop-ups without calling Close, so those with m_IsDelete do not use up their item here.
void MissionManager::DestroyAllPop() {
    for (auto& [id, pop] : m_PopDic)
        if (pop) Discard(pop->gameObject());
    // A level's bag pop-ups go with it, so a replay finds them as they were made.
    for (auto& [name, pop] : m_BagPopDic)
        if (pop) Discard(pop->gameObject());
    m_OpenedPops.clear();
    m_PopDic.clear();
    m_BagPopDic.clear();
    if (UIRoot* root = UIRoot::Instance()) root->HidePops();
}

void MissionManager::DestroyBagPop(const std::string& Name) {
    auto it = m_BagPopDic.find(Name);
    if (it == m_BagPopDic.end()) return;
    BagPopBase* pop = it->second.get();
    m_BagPopDic.erase(it);
    if (!pop) return;
    // Read before the pop-up is removed from the list; the mask is refreshed only if it was among
    // the open ones.
    const bool wasOpen =
        std::any_of(m_OpenedPops.begin(), m_OpenedPops.end(),
                    [pop](const engine::Ref<PopBase>& p) { return p.get() == pop; });
    std::erase_if(m_OpenedPops,
                  [pop](const engine::Ref<PopBase>& p) { return !p || p.get() == pop; });
    Discard(pop->gameObject());
    if (wasOpen) ShowOpenedPops(nullptr);
}

void MissionManager::OpenPanel(PanelBase* PanelBase) {
    if (!PanelBase) return;
    // Pushed at once, even when the opening waits for the veil, so ClosePanel can already find it.
    m_PanelCloseStacks.emplace_back(PanelBase);
    const bool dark = !PanelBase->m_IsDrakOpenClose.empty() && PanelBase->m_IsDrakOpenClose[0];
    UIRoot* root = UIRoot::Instance();
    if (!dark || !root) {
        PanelBase->Open();
        return;
    }
    // The panel may be destroyed before the veil callback runs, so the lambda keeps a Ref it can
    // test instead of the raw pointer.
    engine::Ref<class PanelBase> panel = PanelBase;
    root->ShowBlack(false, [panel] {
        if (panel) panel->Open();
        // Runs even if the panel is gone, otherwise the screen would stay black.
        if (UIRoot* r = UIRoot::Instance()) r->HideBlack(false, nullptr);
    });
}

void MissionManager::ClosePanel() {
    // Dropping dead entries first guarantees that the one taken from the back can be used without
    // a test.
    std::erase_if(m_PanelCloseStacks, [](const engine::Ref<PanelBase>& p) { return !p; });
    if (m_PanelCloseStacks.empty()) return;
    engine::Ref<PanelBase> panel = m_PanelCloseStacks.back();
    m_PanelCloseStacks.pop_back();
    const bool dark = !panel->m_IsDrakOpenClose.empty() && panel->m_IsDrakOpenClose[0];
    UIRoot* root = UIRoot::Instance();
    if (!dark || !root) {
        panel->Close();
        return;
    }
    root->ShowBlack(false, [panel] {
        if (panel) panel->Close();
        if (UIRoot* r = UIRoot::Instance()) r->HideBlack(false, nullptr);
    });
}

void MissionManager::CloseAllPanel() {
    // Closes from the last opened to the first, directly and without the veil.
    auto panels = std::exchange(m_PanelCloseStacks, {});
    for (auto it = panels.rbegin(); it != panels.rend(); ++it)
        if (*it) (*it)->Close();
}

// Discards levels and pop-ups without calling their Close. The loaded level templates stay cached
// for the next OpenMission.
void MissionManager::ClearAll() {
    for (auto& [name, pop] : m_BagPopDic)
        if (pop) Discard(pop->gameObject());
    for (auto& [name, level] : m_MissionDic)
        if (level) Discard(level->gameObject());
    for (auto& [id, pop] : m_PopDic)
        if (pop) Discard(pop->gameObject());
    m_BagPopDic.clear();
    m_MissionDic.clear();
    m_PopDic.clear();
    m_OpenedPops.clear();
    m_MissionNow = nullptr;
}
