// The two buttons of the minors' notice page; both open the page address set on the component.
#pragma once

#include <string>

#include "platform/engine/object.h"
#include "platform/engine/registry.h"
#include "platform/engine/ui/selectable.h"

namespace K_SDK::RealName {

class NonageRequest : public engine::Component {
    ENGINE_TYPE(NonageRequest, engine::Component)
  public:
    static void Describe(engine::ClassBuilder<NonageRequest>& c);
    void OnEnable() override;
    void OnDisable() override;

    std::string m_Url1;
    engine::Ref<engine::Button> m_Button1;
    engine::Ref<engine::Button> m_Button2;
};

}  // namespace K_SDK::RealName
