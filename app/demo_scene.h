// The start scene until the game shell exists: the demo window from the packed templates.
#pragma once

#include "registry.h"
#include "scene_object.h"
#include "ui/graphic.h"

namespace game {

class DemoWindow : public engine::Component {
    ENGINE_TYPE(DemoWindow, engine::Component)
  public:
    static void Describe(engine::ClassBuilder<DemoWindow>& c);

    void Awake() override;
    void Btn_Start();
    void Btn_Close();

    engine::Ref<engine::Text> m_Title;
};

// Registers DemoWindow and the "Start" scene with the engine.
void RegisterDemoScene(engine::Engine& engine);

}  // namespace game
