#include "game/shell/Window_Bag.h"

bool engine::FieldCodec<CSInfo>::Read(CSInfo& out, const Json& v, BindContext& ctx,
                                      std::string* error) {
    if (!v.is_object()) {
        *error = "expected an object";
        return false;
    }
    CSInfo info;
    auto read = [&](const char* key, auto& member) {
        auto it = v.find(key);
        return it == v.end() ||
               FieldCodec<std::decay_t<decltype(member)>>::Read(member, *it, ctx, error);
    };
    if (!read("m_Part1Name", info.m_Part1Name) || !read("m_Destroy1", info.m_Destroy1) ||
        !read("m_Part2Name", info.m_Part2Name) || !read("m_Destroy2", info.m_Destroy2) ||
        !read("m_CombiName", info.m_CombiName))
        return false;
    out = std::move(info);
    return true;
}

void BagItem::Describe(engine::ClassBuilder<BagItem>& c) {
    c.field("m_Trigger", &BagItem::m_Trigger)
        .field("m_Icon", &BagItem::m_Icon)
        .field("m_IconTrans", &BagItem::m_IconTrans)
        .field("m_OutLine", &BagItem::m_OutLine)
        .handler("Btn_ItemClick", &BagItem::Btn_ItemClick);
}
void BagItem::Init(Window_Bag* bag) {
    m_Bag = bag;
}
void BagItem::Refresh(const ItemInfo& info) {
    m_Info = info;
}
void BagItem::Clear() {
    m_Info.reset();
}
void BagItem::Select() {}
void BagItem::UnSelect() {}
void BagItem::Btn_ItemClick() {}

void Window_Bag::Describe(engine::ClassBuilder<Window_Bag>& c) {
    c.field("m_CombiInfos", &Window_Bag::m_CombiInfos)
        .field("m_SplitInfos", &Window_Bag::m_SplitInfos)
        .field("m_CSBg", &Window_Bag::m_CSBg)
        .field("m_CSIcon", &Window_Bag::m_CSIcon)
        .field("m_ScroolRect", &Window_Bag::m_ScroolRect)
        .field("m_VerticalTrans", &Window_Bag::m_VerticalTrans)
        .field("m_BagItemPrefab", &Window_Bag::m_BagItemPrefab)
        .handler("Btn_BigIconClick", &Window_Bag::Btn_BigIconClick)
        .handler("Btn_CloseBig", &Window_Bag::Btn_CloseBig);
}
void Window_Bag::Init(WindowName Name) {
    WindowBase::Init(Name);
}
BagItem* Window_Bag::GetItem(const ItemInfo&, bool) {
    return nullptr;
}
bool Window_Bag::IsSelect(const std::string&) const {
    return false;
}
void Window_Bag::UseItem(bool) {}
void Window_Bag::DeleteItem(const std::string&) {}
void Window_Bag::Clear() {}
void Window_Bag::CloseBagPop(const std::string&) {}
void Window_Bag::SelectItem(BagItem*) {}
void Window_Bag::OpenBagPop(BagItem*) {}
void Window_Bag::OpenBig(const ItemInfo&) {}
void Window_Bag::CloseBig() {}
void Window_Bag::Btn_BigIconClick() {}
void Window_Bag::Btn_CloseBig() {}
BagItem* Window_Bag::AddBagItem() {
    return nullptr;
}
void Window_Bag::RemoveItem(BagItem*) {}
void Window_Bag::Sort() {}
