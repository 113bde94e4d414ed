#include "platform/engine/gui.h"

#include "platform/engine/engine.h"
#include "platform/engine/scene_object.h"

namespace engine {

std::shared_ptr<Texture2D> CreateTexture(int width, int height, Color color) {
    auto t = std::make_shared<Texture2D>();
    t->width = width < 1 ? 1 : width;
    t->height = height < 1 ? 1 : height;
    auto byte = [](float v) { return static_cast<std::uint8_t>(Clamp01(v) * 255.0f + 0.5f); };
    t->pixels.resize(static_cast<std::size_t>(t->width) * t->height * 4);
    for (std::size_t i = 0; i < t->pixels.size(); i += 4) {
        t->pixels[i] = byte(color.r);
        t->pixels[i + 1] = byte(color.g);
        t->pixels[i + 2] = byte(color.b);
        t->pixels[i + 3] = byte(color.a);
    }
    return t;
}

Vector2 GuiStyle::CalcSize(const GuiContent&) const {
    return {fixedWidth, fixedHeight};
}
float GuiStyle::CalcHeight(const GuiContent&, float) const {
    return fixedHeight;
}
GuiSkin::GuiSkin() = default;

const char* GuiControlKindName(GuiControlKind kind) {
    switch (kind) {
        case GuiControlKind::Window:
            return "Window";
        case GuiControlKind::Box:
            return "Box";
        case GuiControlKind::Label:
            return "Label";
        case GuiControlKind::Button:
            return "Button";
        case GuiControlKind::Toggle:
            return "Toggle";
        case GuiControlKind::TextField:
            return "TextField";
        case GuiControlKind::ScrollView:
            return "ScrollView";
        case GuiControlKind::Scrollbar:
            return "Scrollbar";
        case GuiControlKind::ScrollThumb:
            return "ScrollThumb";
    }
    return "?";
}

bool GuiRecord::visible() const {
    return false;
}
Vector2 GuiRecord::pressPoint() const {
    return rect.center();
}

struct GuiSystem::State {
    GuiSkin skin;
    GuiFrame last;
};

GuiSystem::GuiSystem() : state_(std::make_unique<State>()) {}
GuiSystem::~GuiSystem() = default;
GuiSkin& GuiSystem::skin() {
    return state_->skin;
}
const GuiFrame& GuiSystem::lastFrame() const {
    return state_->last;
}
std::vector<const GuiRecord*> GuiSystem::Find(std::string_view, bool) const {
    return {};
}
bool GuiSystem::Shows(std::string_view) const {
    return false;
}
void GuiSystem::TypeText(std::string) {}
void GuiSystem::PressKey(GuiKey) {}
void GuiSystem::Scroll(Vector2) {}
bool GuiSystem::wantsKeyboard() const {
    return false;
}
bool GuiSystem::holdsPointer(int) const {
    return false;
}
bool GuiSystem::IsOverGui(Vector2) const {
    return false;
}
void GuiSystem::BeginFrame() {}
void GuiSystem::Run() {}
void GuiSystem::Enlist(Component*) {}
void GuiSystem::Unlist(Component*) {}

GuiSystem& Gui::system() {
    return Engine::Get().gui();
}
GuiSkin& Gui::skin() {
    return system().skin();
}
GuiEventType Gui::eventType() {
    return GuiEventType::Repaint;
}
Matrix Gui::matrix() {
    return {};
}
void Gui::set_matrix(const Matrix&) {}
Color Gui::contentColor() {
    return Color::White();
}
void Gui::set_contentColor(Color) {}
Color Gui::backgroundColor() {
    return Color::White();
}
void Gui::set_backgroundColor(Color) {}
bool Gui::enabled() {
    return true;
}
void Gui::set_enabled(bool) {}
void Gui::Box(Rect, const GuiContent&) {}
void Gui::Box(Rect, const GuiContent&, const GuiStyle&) {}
void Gui::Box(Rect, const GuiStyle&) {}
void Gui::Label(Rect, const GuiContent&) {}
void Gui::Label(Rect, const GuiContent&, const GuiStyle&) {}
bool Gui::Button(Rect, const GuiContent&) {
    return false;
}
bool Gui::Button(Rect, const GuiContent&, const GuiStyle&) {
    return false;
}
bool Gui::Toggle(Rect, bool value, const GuiContent&) {
    return value;
}
bool Gui::Toggle(Rect, bool value, const GuiContent&, const GuiStyle&) {
    return value;
}
std::string Gui::TextField(Rect, const std::string& text) {
    return text;
}
std::string Gui::TextField(Rect, const std::string& text, const GuiStyle&) {
    return text;
}
Vector2 Gui::BeginScrollView(Rect, Vector2 p, Rect) {
    return p;
}
Vector2 Gui::BeginScrollView(Rect, Vector2 p, Rect, bool, bool) {
    return p;
}
void Gui::EndScrollView() {}
Rect Gui::Window(int, Rect rect, const GuiContent&, const std::function<void(int)>&) {
    return rect;
}
Rect Gui::Window(int, Rect rect, const GuiContent&, const std::function<void(int)>&,
                 const GuiStyle&) {
    return rect;
}
void Gui::DragWindow(Rect) {}
void Gui::DragWindow() {}
void Gui::PushPath(std::string) {}
void Gui::PopPath() {}

void GuiLayout::Label(const GuiContent&, const Options&) {}
void GuiLayout::Label(const GuiContent&, const GuiStyle&, const Options&) {}
void GuiLayout::Box(const GuiContent&, const Options&) {}
bool GuiLayout::Button(const GuiContent&, const Options&) {
    return false;
}
bool GuiLayout::Button(const GuiContent&, const GuiStyle&, const Options&) {
    return false;
}
bool GuiLayout::Toggle(bool value, const GuiContent&, const Options&) {
    return value;
}
std::string GuiLayout::TextField(const std::string& text, const Options&) {
    return text;
}
void GuiLayout::BeginHorizontal(const Options&) {}
void GuiLayout::EndHorizontal() {}
void GuiLayout::BeginVertical(const Options&) {}
void GuiLayout::EndVertical() {}
Vector2 GuiLayout::BeginScrollView(Vector2 p, const Options&) {
    return p;
}
void GuiLayout::EndScrollView() {}
void GuiLayout::FlexibleSpace() {}
void GuiLayout::Space(float) {}
Rect GuiLayout::Window(int, Rect rect, const GuiContent&, const std::function<void(int)>&) {
    return rect;
}

}  // namespace engine
