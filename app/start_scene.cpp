#include "start_scene.h"

#include "game/shell/GameManager.h"
#include "game/shell/ShellTypes.h"
#include "scene_object.h"
#include "ui/event_system.h"

namespace game {

namespace {

void BuildStartScene() {
    engine::SceneObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    engine::SceneObject::Create("GameManager")->AddComponent<GameManager>();
}

}  // namespace

void RegisterStartScene(engine::Engine& engine) {
    RegisterShellTypes();
    engine.RegisterScene(kStartScene, BuildStartScene);
}

}  // namespace game
