// The two buttons of a consent page that open the user agreement and the privacy policy.
#pragma once

#include "platform/engine/object.h"
#include "platform/engine/registry.h"
#include "platform/engine/ui/selectable.h"

namespace K_SDK::RealName {

class UserPermissionRequest : public engine::Component {
    ENGINE_TYPE(UserPermissionRequest, engine::Component)
  public:
    static void Describe(engine::ClassBuilder<UserPermissionRequest>& c);
    void OnEnable() override;
    void OnDisable() override;

    engine::Ref<engine::Button> m_Button1;  // the user agreement
    engine::Ref<engine::Button> m_Button2;  // the privacy policy
};

}  // namespace K_SDK::RealName
