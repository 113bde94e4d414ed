/*
 * Builds a start scene in code: a canvas, an event system and a window instantiated from a bundled
 * template. Registration gives the engine the window's type and the scene's builder. The window
 * component publishes its title field and its two button handlers by name, and the handlers do no
 * more than log and hide the window.
 */
#include "demo_scene.h"

#include <filesystem>

#include "application.h"
#include "bundle.h"
#include "engine.h"
#include "log.h"
#include "template.h"
#include "transform.h"
#include "ui/canvas.h"
#include "ui/event_system.h"

namespace game {

using engine::SceneObject;

void DemoWindow::Describe(engine::ClassBuilder<DemoWindow>& c) {
    c.field("m_Title", &DemoWindow::m_Title)
        .handler("Btn_Start", &DemoWindow::Btn_Start)
        .handler("Btn_Close", &DemoWindow::Btn_Close);
}

void DemoWindow::Awake() {
    if (m_Title) engine::LogInfo("Demo: window '" + m_Title->text() + "' is up");
}

void DemoWindow::Btn_Start() {
    engine::LogInfo("Demo: start pressed");
}

void DemoWindow::Btn_Close() {
    engine::LogInfo("Demo: window closed");
    // Hidden, not destroyed: the object and its component stay in the scene.
    gameObject()->SetActive(false);
}

namespace {

std::shared_ptr<engine::AssetBundle> LoadBuiltInBundle(const std::string& name) {
    // A bundle already loaded under this name is reused, so building the scene again doesn't open
    // the file twice.
    for (auto& b : engine::AssetBundle::GetAllLoadedAssetBundles())
        if (b->name() == name) return b;
    auto path = std::filesystem::path(engine::Application::streamingAssetsPath()) /
                engine::Application::platformFolderName() / name;
    return engine::AssetBundle::LoadFromFile(path.string());
}

void BuildStartScene() {
    SceneObject* canvas = SceneObject::Create("Canvas", nullptr, true);
    canvas->AddComponent<engine::CanvasScaler>();
    canvas->AddComponent<engine::Canvas>();
    SceneObject::Create("EventSystem")->AddComponent<engine::EventSystem>();

    LoadBuiltInBundle("textures");
    auto prefabs = LoadBuiltInBundle("prefabs");
    auto window = prefabs ? prefabs->LoadAsset<engine::ObjectTemplate>("DemoWindow") : nullptr;
    // Reached both when the bundle didn't load and when it lacks the template; the canvas and
    // event system remain.
    if (!window) {
        engine::LogError("Demo: the template DemoWindow is missing from the prefabs bundle");
        return;
    }
    engine::Instantiate(window, canvas);
    engine::LogInfo("Demo: start scene built");
}

}  // namespace

void RegisterDemoScene(engine::Engine& engine) {
    engine::TypeRegistry::Get().Register<DemoWindow>();
    engine.RegisterScene("Start", BuildStartScene);
}

}  // namespace game
