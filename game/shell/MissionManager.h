// The level being played: made from its template, opened and closed, with its pop-ups (shown
// over the shared dark mask) and its panels (opened on a stack, optionally behind the veil).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "game/shell/MissionName.h"
#include "game/shell/mission_interface.h"
#include "platform/engine/asset.h"
#include "platform/engine/registry.h"
#include "platform/engine/transform.h"

// A template list of bools ("m_IsDrakOpenClose": [true, false]).
namespace engine {
template <>
struct FieldCodec<std::vector<bool>> {
    static bool Read(std::vector<bool>& out, const Json& v, BindContext& ctx, std::string* error) {
        if (!v.is_array()) {
            *error = "expected a list";
            return false;
        }
        std::vector<bool> items;
        for (const Json& e : v) {
            bool b = false;
            if (!FieldCodec<bool>::Read(b, e, ctx, error)) return false;
            items.push_back(b);
        }
        out = std::move(items);
        return true;
    }
};
}  // namespace engine

// A small dialog of a level, shown over the dark mask on the UI root's pop-up panel.
class PopBase : public engine::Component {
    ENGINE_TYPE(PopBase, engine::Component)
  public:
    static void Describe(engine::ClassBuilder<PopBase>& c);

    virtual void Init(const std::vector<std::string>& Paramters);
    virtual void Btn_Open();
    virtual void Btn_Close();
    virtual void Open();
    virtual void Close();

    // While any open pop-up has it, the pop-up panel clips to the top pop-up's size.
    bool m_CutOut = false;
};

// A pop-up that belongs to a bag item, made from the template named after the item.
class BagPopBase : public PopBase {
    ENGINE_TYPE(BagPopBase, PopBase)
  public:
    static void Describe(engine::ClassBuilder<BagPopBase>& c);

    void Init(const std::vector<std::string>& paramter) override;
    void Close() override;

    std::string m_BagItemName;
    // Closing it uses the item up.
    bool m_IsDelete = false;
};

// A sub-view of a level, opened and closed on a stack.
class PanelBase : public engine::Component {
    ENGINE_TYPE(PanelBase, engine::Component)
  public:
    static void Describe(engine::ClassBuilder<PanelBase>& c);

    virtual void Btn_Open();
    virtual void Init();
    virtual void Open();
    virtual void Close();

    // Only the first is read: whether opening and closing happen behind the black veil.
    std::vector<bool> m_IsDrakOpenClose{false, false};
};

class MissionManager : public engine::Component {
    ENGINE_TYPE(MissionManager, engine::Component)
  public:
    MissionManager() { NoFrameSteps(); }

    // On the game manager's object, added on first use.
    static MissionManager* Instance();

    void Init();
    void OpenMission(MissionName Name);
    void CloseMissionNow();
    void OpenPop(PopBase* PopBase);
    void OpenBagPop(const std::string& BagPopName);
    void ClosePop();
    void CloseAllPop();
    void DestroyAllPop();
    void DestroyBagPop(const std::string& Name);
    void OpenPanel(PanelBase* PanelBase);
    void ClosePanel();
    void CloseAllPanel();
    void ClearAll();

    engine::Ref<engine::RectTransform> m_MissionPanel;
    engine::Ref<engine::RectTransform> m_PopPanel;
    engine::Ref<IMission> m_MissionNow;
    std::map<MissionName, engine::Ref<IMission>> m_MissionDic;
    std::map<std::string, std::shared_ptr<engine::ObjectTemplate>> m_MissionPrefabDic;
    // Registered pop-ups, by object identity.
    std::map<std::uint64_t, engine::Ref<PopBase>> m_PopDic;
    std::map<std::string, engine::Ref<BagPopBase>> m_BagPopDic;
    std::vector<engine::Ref<PopBase>> m_OpenedPops;  // the last one on top
    std::vector<engine::Ref<PanelBase>> m_PanelCloseStacks;

  private:
    void ShowOpenedPops(PopBase* top);
    std::shared_ptr<engine::ObjectTemplate> MissionTemplate(const std::string& name);

    std::mutex m_PrefabLock;
};
