/*
 * Runs the strip of item slots and what a tap on an item leads to. An item arrives through
 * GetItem, which fills an empty slot, slides the strip and, for a floating pickup, waits before
 * FlyIn sends a copy of the picture from the pointer to the slot. A tap goes from the slot to
 * SelectItem, which opens the big picture or the level's pop; a tap on the big picture applies a
 * combine or split rule. Slots are reused, so each delayed step carries the slot's version and the
 * bag's flight epoch and gives up when either has moved on.
 */
#include "game/shell/Window_Bag.h"

#include <algorithm>
#include <utility>

#include "core/CoroutineManager.h"
#include "game/shell/MissionManager.h"
#include "game/shell/SoundManager.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/template.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui/layout.h"

namespace {

// This is the number of slots made at Init, the number kept in view when items are used up, and
// the item count beyond which the strip starts to slide.
constexpr int kVisibleSlots = 4;
constexpr float kStripSeconds = 0.1f;
constexpr float kFlyDelaySeconds = 1.0f;
constexpr float kFlySeconds = 0.4f;
constexpr float kSelectedScale = 1.25f;

void PlaySound(SoundName name) {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayEffect(name);
}

bool Holds(const BagItem* slot, const std::string& name) {
    return slot && slot->m_Info && slot->m_Info->m_ItemName == name;
}

void SetShown(engine::Image* image, bool shown) {
    if (image) image->gameObject()->SetActive(shown);
}

}  // namespace

// Reads into a local rule and moves it out at the end, so a failure halfway leaves the caller's
// value untouched. A missing key is no error: the member keeps its default, so a rule that says
// nothing of m_Destroy1 uses up its first part.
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

// ---- BagItem ----

void BagItem::Describe(engine::ClassBuilder<BagItem>& c) {
    c.field("m_Trigger", &BagItem::m_Trigger)
        .field("m_Icon", &BagItem::m_Icon)
        .field("m_IconTrans", &BagItem::m_IconTrans)
        .field("m_OutLine", &BagItem::m_OutLine)
        .handler("Btn_ItemClick", &BagItem::Btn_ItemClick);
}

// The bag is stored before the icon check, so a slot without an icon can still pass its taps on.
void BagItem::Init(Window_Bag* bag) {
    m_Bag = bag;
    if (!m_Icon) {
        engine::LogError("BagItem: the slot template has no icon");
        return;
    }
    m_IconTrans = m_Icon->rectTransform();
    m_OutLine = m_Icon->GetComponent<engine::Outline>();
}

// Fills the slot but leaves the icon's enabled state alone, because a floating item must stay
// unseen until its picture lands. GetItem or the end of FlyIn turns the icon on.
void BagItem::Refresh(const ItemInfo& info) {
    m_Info = info;
    // A new version makes any flight still under way for the slot's former item give up.
    ++m_Version;
    if (m_Icon) m_Icon->sprite = info.m_Sprite;
    if (m_Trigger) m_Trigger->set_raycastTarget(true);
    gameObject()->SetActive(true);
}

// Empties the slot without hiding its object; whether the empty slot stays in the strip is for
// RemoveItem and Window_Bag::Clear to decide. The trigger stops taking taps, and the version moves
// on so a pending flight cannot light the icon again.
void BagItem::Clear() {
    m_Info.reset();
    ++m_Version;
    if (m_Icon) m_Icon->set_enabled(false);
    if (m_Trigger) m_Trigger->set_raycastTarget(false);
}

void BagItem::Select() {
    if (m_OutLine) m_OutLine->set_enabled(true);
    if (m_IconTrans) m_IconTrans->set_localScale({kSelectedScale, kSelectedScale, 1});
}

void BagItem::UnSelect() {
    if (m_OutLine) m_OutLine->set_enabled(false);
    if (m_IconTrans) m_IconTrans->set_localScale({1, 1, 1});
}

void BagItem::Btn_ItemClick() {
    PlaySound(SoundName::effect_button);
    if (m_Info && m_Bag) m_Bag->SelectItem(this);
}

// ---- Window_Bag ----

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

// Makes the starting slots and then measures one of them, since the slide distance per item can
// only be read from a slot that exists.
void Window_Bag::Init(WindowName Name) {
    WindowBase::Init(Name);
    for (int i = 0; i < kVisibleSlots; ++i)
        AddBagItem();
    float spacing = 0;
    if (m_VerticalTrans)
        if (auto* layout = m_VerticalTrans->GetComponent<engine::HorizontalLayoutGroup>())
            spacing = layout->spacing;
    if (!m_ItemList.empty() && m_ItemList.front())
        m_ItemSpacing =
            static_cast<int>(m_ItemList.front()->rectTransform()->rect().height + spacing);
}

// Makes one empty slot at the end of the list, or returns null with an error line. An object that
// turns out to carry no BagItem is destroyed, so it does not stay behind in the strip.
BagItem* Window_Bag::AddBagItem() {
    if (!m_BagItemPrefab || !m_VerticalTrans) {
        engine::LogError("Window_Bag: no slot template or no strip to put slots in");
        return nullptr;
    }
    engine::SceneObject* made =
        engine::Instantiate(std::shared_ptr<const engine::ObjectTemplate>(m_BagItemPrefab),
                            m_VerticalTrans->gameObject());
    BagItem* slot = made ? made->GetComponent<BagItem>() : nullptr;
    if (!slot) {
        engine::LogError("Window_Bag: the slot template makes no BagItem");
        if (made) engine::Destroy(made);
        return nullptr;
    }
    slot->Init(this);
    m_ItemList.emplace_back(slot);
    // Only growth is allowed here, so adding a slot cannot narrow the content under a strip that
    // is scrolled or sliding.
    FitContent(true);
    return slot;
}

// Looks for an empty slot in three steps: one already in view, then a hidden one left from
// earlier, then a new one. With four slots in view and three filled, the fourth is taken and
// nothing is made. Returns null only if a needed slot cannot be made, and then the count is
// unchanged.
BagItem* Window_Bag::GetItem(const ItemInfo& Info, bool Floating) {
    BagItem* slot = nullptr;
    for (auto& s : m_ItemList)
        if (s && !s->m_Info && s->gameObject()->activeSelf()) {
            slot = s.get();
            break;
        }
    if (!slot)
        for (auto& s : m_ItemList)
            if (s && !s->m_Info) {
                slot = s.get();
                break;
            }
    if (!slot) slot = AddBagItem();
    if (!slot) return nullptr;
    ++m_ItemCount;

    // The slot must hold its item before Sort runs, since Sort moves every slot without one to the
    // end. The count is already raised, because ShiftStrip works out its distance from it.
    slot->Refresh(Info);
    Sort();
    ShiftStrip();

    if (Floating) {
        PlaySound(SoundName::effect_pickup);
        auto* host = Korvane::Core::CoroutineManager::Instance();
        if (host) {
            engine::Ref<Window_Bag> self = this;
            engine::Ref<BagItem> target = slot;
            // Both numbers are copied now and compared when the delay ends. The version catches a
            // change to this one slot, the epoch a clearing of the whole bag.
            const int version = slot->version();
            const int epoch = m_FlightEpoch;
            host->DelayStart(kFlyDelaySeconds, [self, target, version, epoch] {
                if (self) self->FlyIn(target, version, epoch);
            });
            // The icon stays hidden on this path until the flight lands.
            return slot;
        }
        // No routine host to wait on: the item shows without its fly-in.
    }
    if (slot->m_Icon) slot->m_Icon->set_enabled(true);
    return slot;
}

// Runs once the delay is over and moves a loose picture from the pointer to the slot. The slot's
// own icon appears only on arrival, so the item is not seen twice.
void Window_Bag::FlyIn(engine::Ref<BagItem> slot, int slotVersion, int flightEpoch) {
    // A bag cleared, or a slot emptied or given another item since, has nothing to fly to.
    if (flightEpoch != m_FlightEpoch || !slot || slot->version() != slotVersion || !slot->m_Info ||
        !slot->m_IconTrans)
        return;
    engine::Image* image = TakeFloatingImage();
    image->sprite = slot->m_Info->m_Sprite;
    engine::RectTransform* rect = image->rectTransform();
    // The loose picture takes the size of the slot's icon, so there is no jump in size when one
    // replaces the other.
    rect->set_sizeDelta(slot->m_IconTrans->rect().size());
    // The bag's canvas draws at screen pixels, so the pointer's screen point is its world point.
    const engine::Vector2 pointer = engine::Input::mousePosition();
    rect->set_position({pointer.x, pointer.y, 0});
    // Listed as flying so that CancelFlights can find it before it lands.
    m_FlyingImages.emplace_back(image);

    engine::Ref<Window_Bag> self = this;
    engine::Ref<engine::Image> flying = image;
    // The target position is read once, at the start. The wait before the flight is longer than
    // the 0.1 second slide that GetItem began, which lets the strip settle first.
    engine::tween::Move(rect, slot->m_IconTrans->position(), kFlySeconds)
        ->OnComplete([self, slot, slotVersion, flying] {
            // The version is checked again because the slot can be emptied or refilled during the
            // flight. The loose picture goes back to the pool either way.
            if (slot && slot->version() == slotVersion && slot->m_Icon)
                slot->m_Icon->set_enabled(true);
            if (self && flying) self->ReturnFloatingImage(flying.get());
        });
}

// Takes an idle picture from the pool, dropping entries whose object is gone, and makes a new one
// only when the pool runs out. A reused picture is moved to the last sibling so that it draws over
// the rest of the window.
engine::Image* Window_Bag::TakeFloatingImage() {
    while (!m_FloatingImageStack.empty()) {
        engine::Ref<engine::Image> top = m_FloatingImageStack.back();
        m_FloatingImageStack.pop_back();
        if (!top) continue;
        top->set_enabled(true);
        top->gameObject()->SetAsLastSibling();
        return top.get();
    }
    engine::SceneObject* object = engine::SceneObject::Create("Floating", gameObject(), true);
    auto* image = object->AddComponent<engine::Image>();
    // A picture in flight must not swallow taps meant for the slots beneath it.
    image->set_raycastTarget(false);
    return image;
}

// Takes the picture off the flying list, along with entries whose object has gone, then disables
// it and keeps it for the next flight.
void Window_Bag::ReturnFloatingImage(engine::Image* image) {
    std::erase_if(m_FlyingImages,
                  [image](const engine::Ref<engine::Image>& i) { return !i || i.get() == image; });
    image->set_enabled(false);
    m_FloatingImageStack.emplace_back(image);
}

void Window_Bag::CancelFlights() {
    // Flights still waiting out their delay have no picture to stop; the new epoch makes FlyIn
    // turn them away.
    ++m_FlightEpoch;
    // The list is moved out first because ReturnFloatingImage erases from m_FlyingImages, which
    // would break a loop running over that same list.
    auto flying = std::move(m_FlyingImages);
    m_FlyingImages.clear();
    for (auto& image : flying) {
        if (!image) continue;
        engine::tween::Kill(image->rectTransform());
        ReturnFloatingImage(image.get());
    }
}

// Moves the empty slots behind the filled ones on screen. Filled slots keep their order among
// themselves, and m_ItemList is not reordered, so its index says nothing about the place in the
// strip.
void Window_Bag::Sort() {
    for (auto& s : m_ItemList)
        if (s && !s->m_Info) s->gameObject()->SetAsLastSibling();
}

// Adds up the padding, the active slots and the gaps between them. With padding of 10 on each
// side, spacing 5 and four slots 100 wide, the width is 20 + 400 + 15 = 435. With growOnly a
// content that is already wider keeps its width.
void Window_Bag::FitContent(bool growOnly) {
    engine::RectTransform* content = m_VerticalTrans.get();
    if (!content) return;
    auto* layout = content->GetComponent<engine::HorizontalLayoutGroup>();
    float width = layout ? static_cast<float>(layout->padding.left + layout->padding.right) : 0;
    int shown = 0;
    for (auto& s : m_ItemList) {
        if (!s || !s->gameObject()->activeSelf()) continue;
        width += s->rectTransform()->rect().width;
        ++shown;
    }
    // There is one gap fewer than there are slots, and a single slot or none has no gap.
    if (layout && shown > 1) width += layout->spacing * static_cast<float>(shown - 1);
    if (growOnly) width = std::max(width, content->rect().width);
    content->SetSizeWithCurrentAnchors(true, width);
}

// Slides the strip so that the last filled slots are in view. Up to four items rest at 0; with six
// items and a step of 110 the target is 110 * (4 - 6) = -220.
void Window_Bag::ShiftStrip() {
    engine::RectTransform* content = m_VerticalTrans.get();
    if (!content) return;
    // The content grows before it slides and shrinks after, so the view never finds it out
    // of bounds and springs it back mid-slide.
    FitContent(true);
    // An earlier slide is stopped first, so two tweens do not pull the content to different
    // places.
    engine::tween::Kill(content);
    float x = 0;
    if (m_ItemCount > kVisibleSlots) {
        // Clamped for the length of the slide and set back to elastic when it ends, when the
        // content may also shrink to fit.
        if (m_ScroolRect) m_ScroolRect->movementType = engine::ScrollRect::MovementType::Clamped;
        x = static_cast<float>(m_ItemSpacing * (kVisibleSlots - m_ItemCount));
    }
    engine::Ref<Window_Bag> self = this;
    engine::tween::AnchorX(content, x, kStripSeconds)->OnComplete([self] {
        if (!self) return;
        if (self->m_ScroolRect)
            self->m_ScroolRect->movementType = engine::ScrollRect::MovementType::Elastic;
        self->FitContent(false);
    });
}

// Empties a slot and lowers the count, doing nothing for a slot already empty, so a repeated call
// cannot count an item twice. Going from five items to four hides the slot and slides back to 0;
// going from four to three leaves the empty slot in view. Selection is left to the caller.
void Window_Bag::RemoveItem(BagItem* item) {
    if (!item || !item->m_Info) return;
    --m_ItemCount;
    item->Clear();
    // The first four slots always stay in view, empty or not.
    if (m_ItemCount < kVisibleSlots) return;
    item->gameObject()->SetActive(false);
    ShiftStrip();
}

bool Window_Bag::IsSelect(const std::string& Name) const {
    return Holds(m_SelectedItem.get(), Name);
}

// Ends the selection, and with Destroy also uses the item up. Without it the item stays in its
// slot and can be picked again.
void Window_Bag::UseItem(bool Destroy) {
    BagItem* selected = m_SelectedItem.get();
    if (!selected) return;
    selected->UnSelect();
    if (Destroy) {
        RemoveItem(selected);
        Sort();
    }
    m_SelectedItem = nullptr;
}

// Removes the first slot in the list that holds this name; further slots with the same item stay.
// A selected slot is released first, so the selection does not point at an empty slot.
void Window_Bag::DeleteItem(const std::string& name) {
    auto it = std::find_if(m_ItemList.begin(), m_ItemList.end(),
                           [&name](const engine::Ref<BagItem>& s) { return Holds(s.get(), name); });
    if (it == m_ItemList.end()) return;
    BagItem* slot = it->get();
    if (m_SelectedItem.get() == slot) {
        slot->UnSelect();
        m_SelectedItem = nullptr;
    }
    RemoveItem(slot);
    Sort();
}

// Returns the bag to its empty state but keeps the slots it has made for reuse.
void Window_Bag::Clear() {
    CloseBig();
    // Flights are cancelled before the slots are refilled by a new level, so no old picture lands
    // on a new item.
    CancelFlights();
    for (auto& s : m_ItemList)
        if (s && s->m_Info) s->Clear();
    m_ItemCount = 0;
    // A fresh level starts from the strip as the window was made: its four slots in view (one
    // of them may have left the strip when it was used up beside a fifth item), extras hidden.
    for (std::size_t i = 0; i < m_ItemList.size(); ++i)
        if (m_ItemList[i]) m_ItemList[i]->gameObject()->SetActive(i < kVisibleSlots);
    Sort();
    if (engine::RectTransform* content = m_VerticalTrans.get()) {
        engine::tween::Kill(content);
        // Only the horizontal place is reset; the vertical one belongs to the layout and is kept.
        content->set_anchoredPosition({0, content->anchoredPosition().y});
    }
    if (m_ScroolRect) m_ScroolRect->movementType = engine::ScrollRect::MovementType::Elastic;
    FitContent(false);
}

// Drops the selection if it is this item. It does not call the mission manager to close anything,
// unlike the second tap in SelectItem.
void Window_Bag::CloseBagPop(const std::string& ItemName) {
    if (!Holds(m_SelectedItem.get(), ItemName)) return;
    m_SelectedItem->UnSelect();
    m_SelectedItem = nullptr;
}

bool Window_Bag::IsBigShown() const {
    return m_CSBg && m_CSBg->gameObject()->activeSelf();
}

// The two names match in either order, so it does not matter which partner was picked first.
bool Window_Bag::IsCombiPair(const std::string& a, const std::string& b) const {
    return std::any_of(m_CombiInfos.begin(), m_CombiInfos.end(), [&](const CSInfo& r) {
        return (r.m_Part1Name == a && r.m_Part2Name == b) ||
               (r.m_Part1Name == b && r.m_Part2Name == a);
    });
}

// Handles a tap in three cases: nothing selected yet, the selected slot tapped again, which puts
// it away, and a change from one slot to another. The first and last end by marking the new slot.
void Window_Bag::SelectItem(BagItem* item) {
    if (!item || !item->m_Info) return;
    // This is a copy, so the type and picture stay readable even if a call made below empties the
    // slot.
    const ItemInfo info = *item->m_Info;
    const bool hasBig = info.m_BigSprite != nullptr;
    BagItem* before = m_SelectedItem.get();

    if (!before) {
        switch (info.m_ItemType) {
            case ItemType::BagPop:
                OpenBagPop(item);
                break;
            case ItemType::Tip:
                OpenBig(info);
                break;
            case ItemType::Combi:
            case ItemType::Split:
                if (hasBig) {
                    OpenBig(info);
                    // Set after OpenBig, which clears the remembered partner.
                    m_LastItemSelect = item;
                }
                break;
            case ItemType::Normal:
                break;
        }
    } else if (before == item) {
        item->UnSelect();
        // A big picture is closed if one is up; otherwise a pop item has its pop closed through
        // the mission manager.
        if (IsBigShown())
            CloseBig();
        else if (info.m_ItemType == ItemType::BagPop)
            if (MissionManager* missions = MissionManager::Instance()) missions->ClosePop();
        m_SelectedItem = nullptr;
        return;
    } else {
        before->UnSelect();
        switch (info.m_ItemType) {
            case ItemType::BagPop:
                OpenBagPop(item);
                break;
            case ItemType::Tip:
            case ItemType::Split:
                OpenBig(info);
                break;
            case ItemType::Combi: {
                // If A is shown big and B is tapped, and a rule joins A and B, then A's picture
                // stays up, A stays the partner and B becomes the selection. A tap on the picture
                // then combines the two.
                const BagItem* partner = m_LastItemSelect.get();
                const bool knownPair = partner && partner->m_Info &&
                                       IsCombiPair(partner->m_Info->m_ItemName, info.m_ItemName);
                // A known pair keeps the first partner's picture up, ready to combine.
                if (hasBig && !knownPair) {
                    OpenBig(info);
                    m_LastItemSelect = item;
                }
                break;
            }
            case ItemType::Normal:
                if (IsBigShown()) CloseBig();
                break;
        }
    }
    // Assigned last because CloseBig, which several branches reach, clears the selection.
    m_SelectedItem = item;
    item->Select();
}

void Window_Bag::OpenBagPop(BagItem* item) {
    if (!item || !item->m_Info) return;
    // The name is copied before other code runs, as the slot may no longer hold the item
    // afterwards.
    const std::string name = item->m_Info->m_ItemName;
    if (IsBigShown()) CloseBig();
    if (MissionManager* missions = MissionManager::Instance()) missions->OpenBagPop(name);
}

// Shows the picture and forgets the remembered partner; a caller that wants this item as the first
// partner sets it afterwards. An item without a big sprite still brings up the background, which
// is what IsBigShown looks at.
void Window_Bag::OpenBig(const ItemInfo& info) {
    m_LastItemSelect = nullptr;
    if (m_CSIcon) {
        m_CSIcon->sprite = info.m_BigSprite;
        if (info.m_BigSprite) m_CSIcon->SetNativeSize();
    }
    SetShown(m_CSBg.get(), true);
    SetShown(m_CSIcon.get(), true);
}

// Also ends the selection, so code that wants an item selected afterwards must set it after this
// call.
void Window_Bag::CloseBig() {
    if (BagItem* selected = m_SelectedItem.get()) selected->UnSelect();
    m_LastItemSelect = nullptr;
    m_SelectedItem = nullptr;
    if (m_CSIcon) m_CSIcon->sprite = nullptr;
    SetShown(m_CSIcon.get(), false);
    SetShown(m_CSBg.get(), false);
}

// Both slots must hold an item. For a combine item the pair decides, in either order; for a split
// item only the selected name counts and the partner is ignored. The result points into the bag's
// rule lists.
const CSInfo* Window_Bag::FindRule(const BagItem& selected, const BagItem& partner) const {
    const std::string& name = selected.m_Info->m_ItemName;
    if (selected.m_Info->m_ItemType == ItemType::Combi) {
        // A pair takes two slots: one slot alone never combines with itself.
        if (&partner == &selected) return nullptr;
        const std::string& other = partner.m_Info->m_ItemName;
        for (const CSInfo& r : m_CombiInfos)
            if ((r.m_Part1Name == other && r.m_Part2Name == name) ||
                (r.m_Part1Name == name && r.m_Part2Name == other))
                return &r;
        return nullptr;
    }
    if (selected.m_Info->m_ItemType == ItemType::Split)
        for (const CSInfo& r : m_SplitInfos)
            if (r.m_Part1Name == name) return &r;
    return nullptr;
}

// Applies the rule for the selected item and its partner: used parts leave first, then the results
// fly in. Without a matching rule it logs a warning and leaves both the items and the selection as
// they were.
void Window_Bag::Btn_BigIconClick() {
    PlaySound(SoundName::effect_button);
    BagItem* selected = m_SelectedItem.get();
    if (!selected || !selected->m_Info || selected->m_Info->m_ItemType == ItemType::Tip) return;
    // The first partner may have been used up by the level meanwhile.
    if (!m_LastItemSelect || !m_LastItemSelect->m_Info) m_LastItemSelect = selected;
    BagItem* partner = m_LastItemSelect.get();

    const CSInfo* found = FindRule(*selected, *partner);
    if (!found) {
        engine::LogWarning("不存在组合／拆解道具：" + selected->m_Info->m_ItemName);
        return;
    }
    const CSInfo rule = *found;

    // With no second part the selected item is used up whatever m_Destroy1 says.
    if (rule.m_Part2Name.empty()) {
        RemoveItem(selected);
    } else {
        // The rule's flags belong to its parts, not to the order of the taps, so the slots are
        // matched to the parts by name. If the rule lists A then B and B is selected, first is the
        // partner slot and second the selected one.
        BagItem* first = selected->m_Info->m_ItemName == rule.m_Part1Name ? selected : partner;
        BagItem* second = first == selected ? partner : selected;
        if (rule.m_Destroy1) RemoveItem(first);
        // For a split both pointers can name one slot; the test keeps the second flag from
        // removing what the first flag kept.
        if (rule.m_Destroy2 && second != first) RemoveItem(second);
    }

    std::vector<ItemInfo> results;
    // A result name without item data is skipped, and the other results are still given.
    for (const std::string& name : rule.m_CombiName)
        if (std::optional<ItemInfo> info = GameDataManager::GetItemInfo(name))
            results.push_back(std::move(*info));
    Sort();
    // The parts are already gone, so the results can take the slots they left.
    for (const ItemInfo& info : results)
        GetItem(info, true);

    // Closing comes after the slots have been worked on, because it clears the selection and the
    // partner.
    CloseBig();
    m_LastItemSelect = nullptr;
    // Nothing stays selected: the results are new items the player has not picked.
    m_SelectedItem = nullptr;
}

void Window_Bag::Btn_CloseBig() {
    PlaySound(SoundName::effect_button);
    CloseBig();
}
