// An item giver the templates attach to a picture: a tap (with the needed item selected, if
// any) puts items into the bag, takes others out and switches pictures on and off.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/registry.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/graphic.h"

class BagPopBase;

class OperationGetItem : public engine::Component, public engine::IPointerClickHandler {
    ENGINE_TYPE(OperationGetItem, engine::Component)
  public:
    static void Describe(engine::ClassBuilder<OperationGetItem>& c);

    void OnPointerClick(engine::PointerEventData& eventData) override;

    std::string m_NeedItemName;
    std::vector<std::string> m_GetItemName;
    std::vector<std::string> m_DeleteItemName;
    engine::Ref<BagPopBase> m_DeleteBagPop;
    std::vector<engine::Ref<engine::Image>> m_HideImages;
    std::vector<engine::Ref<engine::Image>> m_RayCastFalseImages;
    std::vector<engine::Ref<engine::Image>> m_ShowImages;
    std::vector<engine::Ref<engine::Image>> m_RayCastTrueImages;
    std::vector<engine::Ref<engine::Image>> m_InVisiableImages;
    std::vector<engine::Ref<engine::Image>> m_VisiableImages;
};
