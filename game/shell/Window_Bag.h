// The bag: the strip of item slots under every level, with selection, the big picture, and
// the combine and split rules that come with the window's template.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/shell/GameDataManager.h"
#include "game/shell/WindowManager.h"
#include "platform/engine/asset.h"
#include "platform/engine/registry.h"
#include "platform/engine/transform.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/scroll_rect.h"

// One combine or split rule, as the bag window's template lists them.
struct CSInfo {
    std::string m_Part1Name;
    // Whether the first part is used up. It holds unless the template says otherwise, as does
    // m_Destroy2.
    bool m_Destroy1 = true;
    // Empty for a rule with one part; the selected item is then used up without a look at the
    // flags.
    std::string m_Part2Name;
    bool m_Destroy2 = true;
    // The items given in return; a split can list several.
    std::vector<std::string> m_CombiName;
};

namespace engine {
template <>
struct FieldCodec<CSInfo> {
    static bool Read(CSInfo& out, const Json& v, BindContext& ctx, std::string* error);
};
}  // namespace engine

class Window_Bag;

// One slot of the strip.
class BagItem : public engine::Component {
    ENGINE_TYPE(BagItem, engine::Component)
  public:
    static void Describe(engine::ClassBuilder<BagItem>& c);

    void Init(Window_Bag* bag);
    // Puts an item in the slot and shows the slot, but not yet its icon.
    void Refresh(const ItemInfo& info);
    void Clear();
    void Select();
    void UnSelect();
    void Btn_ItemClick();

    // Takes taps only while the slot holds an item.
    engine::Ref<engine::Image> m_Trigger;
    engine::Ref<engine::Image> m_Icon;
    engine::Ref<engine::RectTransform> m_IconTrans;
    engine::Ref<engine::Outline> m_OutLine;
    std::optional<ItemInfo> m_Info;  // none: an empty slot
    engine::Ref<Window_Bag> m_Bag;
};

class Window_Bag : public WindowBase {
    ENGINE_TYPE(Window_Bag, WindowBase)
  public:
    static void Describe(engine::ClassBuilder<Window_Bag>& c);

    void Init(WindowName Name) override;

    // Returns the slot that received the item, or null when no slot could be made. With Floating
    // the icon appears later, when its picture lands.
    BagItem* GetItem(const ItemInfo& Info, bool Floating);
    bool IsSelect(const std::string& Name) const;
    void UseItem(bool Destroy);
    void DeleteItem(const std::string& name);
    void Clear();
    void CloseBagPop(const std::string& ItemName);

    void SelectItem(BagItem* item);
    void OpenBagPop(BagItem* item);
    void OpenBig(const ItemInfo& info);
    void CloseBig();
    void Btn_BigIconClick();
    void Btn_CloseBig();

    // Searched from the front, so the first rule that fits a pair is the one applied.
    std::vector<CSInfo> m_CombiInfos;
    std::vector<CSInfo> m_SplitInfos;
    engine::Ref<engine::Image> m_CSBg;
    engine::Ref<engine::Image> m_CSIcon;
    engine::Ref<engine::ScrollRect> m_ScroolRect;
    engine::Ref<engine::RectTransform> m_VerticalTrans;
    std::shared_ptr<engine::ObjectTemplate> m_BagItemPrefab;
    engine::Ref<BagItem> m_SelectedItem;
    // Disabled pictures waiting to be used for another flight.
    std::vector<engine::Ref<engine::Image>> m_FloatingImageStack;
    // Slots in the order they were made, including empty and hidden ones; the order on screen is
    // the sibling order.
    std::vector<engine::Ref<BagItem>> m_ItemList;
    // The first partner of a possible combination, whose big picture is up while the second is
    // chosen.
    engine::Ref<BagItem> m_LastItemSelect;
    int ItemCount = 0;
    // Counts the slots that hold an item, not the slots that exist.
    int m_ItemCount = 0;
    // How far the strip slides for each item beyond the fourth, cut to a whole number.
    int m_ItemSpacing = 0;

  private:
    BagItem* AddBagItem();
    void RemoveItem(BagItem* item);
    void Sort();
};
