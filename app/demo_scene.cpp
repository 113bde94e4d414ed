#include "demo_scene.h"

#include "engine.h"
#include "log.h"
#include "transform.h"
#include "ui/canvas.h"

namespace game {

using engine::SceneObject;
using engine::Vector2;

void DemoWindow::Describe(engine::ClassBuilder<DemoWindow>& c) {
    c.field("m_Title", &DemoWindow::m_Title)
        .handler("Btn_Start", &DemoWindow::Btn_Start)
        .handler("Btn_Close", &DemoWindow::Btn_Close);
}

void DemoWindow::Btn_Start() {
    engine::LogInfo("Demo: start pressed");
}

void DemoWindow::Btn_Close() {
    engine::LogInfo("Demo: window closed");
    gameObject()->SetActive(false);
}

namespace {

SceneObject* Panel(const char* name, SceneObject* parent, Vector2 position, Vector2 size) {
    SceneObject* o = SceneObject::Create(name, parent, true);
    o->rectTransform()->set_anchoredPosition(position);
    o->rectTransform()->set_sizeDelta(size);
    return o;
}

void BuildStartScene() {
    const engine::ScreenState& screen = engine::Engine::Get().screen();
    const Vector2 size{static_cast<float>(screen.width), static_cast<float>(screen.height)};
    SceneObject* canvas = SceneObject::Create("Canvas", nullptr, true);
    canvas->rectTransform()->SetRootSize(size);
    canvas->rectTransform()->set_localPosition(size * 0.5f);
    canvas->AddComponent<engine::Canvas>();

    SceneObject* window = Panel("DemoWindow", canvas, {0, 0}, {480, 360});
    auto* demo = window->AddComponent<DemoWindow>();
    demo->m_Title = Panel("Title", window, {0, 130}, {440, 60})->AddComponent<engine::Text>();
    demo->m_Title->set_text("Puzzle");
    Panel("StartButton", window, {0, -20}, {240, 80});
    Panel("CloseButton", window, {200, 140}, {60, 60});
    engine::LogInfo("Demo: start scene built");
}

}  // namespace

void RegisterDemoScene(engine::Engine& engine) {
    engine::TypeRegistry::Get().Register<DemoWindow>();
    engine.RegisterScene("Start", BuildStartScene);
}

}  // namespace game
