/*
 * Turns one tap into a batch of changes set up in the template: the needed item is checked, the
 * bag is updated, a pop-up is marked, and then the pictures are switched. Nothing is remembered
 * between taps, so a further tap runs the whole batch again.
 */
#include "game/levels/OperationGetItem.h"

#include "core/extension.h"
#include "game/shell/GameDataManager.h"
#include "game/shell/MissionManager.h"
#include "game/shell/WindowManager.h"
#include "game/shell/Window_Bag.h"

using Korvane::Core::Extension;

void OperationGetItem::Describe(engine::ClassBuilder<OperationGetItem>& c) {
    c.field("m_NeedItemName", &OperationGetItem::m_NeedItemName)
        .field("m_GetItemName", &OperationGetItem::m_GetItemName)
        .field("m_DeleteItemName", &OperationGetItem::m_DeleteItemName)
        .field("m_DeleteBagPop", &OperationGetItem::m_DeleteBagPop)
        .field("m_HideImages", &OperationGetItem::m_HideImages)
        .field("m_RayCastFalseImages", &OperationGetItem::m_RayCastFalseImages)
        .field("m_ShowImages", &OperationGetItem::m_ShowImages)
        .field("m_RayCastTrueImages", &OperationGetItem::m_RayCastTrueImages)
        .field("m_InVisiableImages", &OperationGetItem::m_InVisiableImages)
        .field("m_VisiableImages", &OperationGetItem::m_VisiableImages);
}

void OperationGetItem::OnPointerClick(engine::PointerEventData&) {
    // Looked up on every tap, not kept: the same giver works inside bag pop-ups, which
    // outlive the level that opened them.
    Window_Bag* bag = WindowManager::Instance()->GetWindow<Window_Bag>(WindowName::Window_Bag);
    // With no needed item the tap goes on even without a bag: the bag step is skipped and the
    // pictures still change. With one, a missing bag stops the tap before anything has changed.
    if (!m_NeedItemName.empty() && (!bag || !bag->IsSelect(m_NeedItemName))) return;

    if (bag) {
        for (const std::string& name : m_GetItemName) {
            // A name the table lacks has already been logged by the look-up; the rest go on.
            if (auto info = GameDataManager::GetItemInfo(name)) bag->GetItem(*info, true);
        }
        // The needed item was only checked above; to be used up by the tap it has to be listed
        // here as well.
        for (const std::string& name : m_DeleteItemName)
            bag->DeleteItem(name);
    }
    if (BagPopBase* pop = m_DeleteBagPop.get()) pop->m_IsDelete = true;

    for (auto& image : m_HideImages)
        if (image) Extension::HideImage(image.get());
    for (auto& image : m_ShowImages)
        if (image) Extension::ShowImage(image.get());
    for (auto& image : m_VisiableImages)
        if (image) Extension::Visiable(image.get());
    for (auto& image : m_InVisiableImages)
        if (image) Extension::InVisiable(image.get());
    // The raycast lists run last, so they override whatever the calls above left in that flag. A
    // picture in both lists ends with false.
    for (auto& image : m_RayCastTrueImages)
        if (image) image->set_raycastTarget(true);
    for (auto& image : m_RayCastFalseImages)
        if (image) image->set_raycastTarget(false);
}
