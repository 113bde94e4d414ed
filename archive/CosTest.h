// The developer panel of the cloud archive: a component for a developer scene whose buttons
// run each operation with a fixed test user and write the outcome to the log.
#pragma once

#include "platform/engine/registry.h"
#include "platform/engine/scene_object.h"

namespace K_SDK {

class CosTest : public engine::Component {
    ENGINE_TYPE(CosTest, engine::Component)
  public:
    static constexpr const char* kTestUser = "5f3c9a0e7d214b6a8c1e2f4d6b8a0c1e";
    static void Describe(engine::ClassBuilder<CosTest>& c);

    void Start() override;
    void Btn_HeadData();
    void Btn_PutData();
    void Btn_PutLog();
    void Btn_GetData();
    void Btn_Test() {}
    void Btn_Google() {}
    void Btn_Apple() {}
};

}  // namespace K_SDK
