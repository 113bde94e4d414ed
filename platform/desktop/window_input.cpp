/*
 * Collects SDL mouse and key events into held state, then turns that state into a fresh input
 * snapshot whenever the engine polls. HandleEvent writes the pointer, pins and keys; Poll reads
 * them and changes nothing, so a press and release between two polls goes unseen. Positions are
 * stored in window points and converted to screen pixels only on the way out. GuiTakesEvent works
 * apart from that state and sends the wheel, text and editing keys to the GUI instead.
 */
#include "platform/desktop/window_input.h"

#include <algorithm>
#include <utility>

namespace desktop {
namespace {

// SetKey ignores a key missing from this table, apart from the two Shift keys it tracks itself.
constexpr std::pair<SDL_Keycode, engine::KeyCode> kKeys[] = {
    {SDLK_ESCAPE, engine::KeyCode::Escape}, {SDLK_PERIOD, engine::KeyCode::Period},
    {SDLK_COMMA, engine::KeyCode::Comma},   {SDLK_SLASH, engine::KeyCode::Slash},
    {SDLK_m, engine::KeyCode::M},           {SDLK_SPACE, engine::KeyCode::Space},
    {SDLK_RETURN, engine::KeyCode::Return}, {SDLK_LEFT, engine::KeyCode::Left},
    {SDLK_RIGHT, engine::KeyCode::Right},   {SDLK_UP, engine::KeyCode::Up},
    {SDLK_DOWN, engine::KeyCode::Down},     {SDLK_F1, engine::KeyCode::F1},
    {SDLK_F2, engine::KeyCode::F2},         {SDLK_F3, engine::KeyCode::F3},
};

}  // namespace

void WindowInput::SetSizes(int windowWidth, int windowHeight, int drawableWidth,
                           int drawableHeight) {
    // Both conversions divide by these sizes, so a zero size is raised to 1.
    windowWidth_ = std::max(windowWidth, 1);
    windowHeight_ = std::max(windowHeight, 1);
    drawableWidth_ = std::max(drawableWidth, 1);
    drawableHeight_ = std::max(drawableHeight, 1);
}

// On a 640x1136 window with a 1280x2272 drawable both scales are 2, so point (100, 136) becomes
// pixel (200, (1136 - 136) * 2) = (200, 2000).
engine::Vector2 WindowInput::ToScreen(float x, float y) const {
    const float sx = static_cast<float>(drawableWidth_) / static_cast<float>(windowWidth_);
    const float sy = static_cast<float>(drawableHeight_) / static_cast<float>(windowHeight_);
    return {x * sx, (static_cast<float>(windowHeight_) - y) * sy};
}

SDL_FPoint WindowInput::ToWindow(engine::Vector2 screen) const {
    const float sx = static_cast<float>(windowWidth_) / static_cast<float>(drawableWidth_);
    const float sy = static_cast<float>(windowHeight_) / static_cast<float>(drawableHeight_);
    return {screen.x * sx, static_cast<float>(windowHeight_) - screen.y * sy};
}

bool WindowInput::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEMOTION:
            // Touches from a touch screen arrive twice, as themselves and as the mouse.
            if (event.motion.which == SDL_TOUCH_MOUSEID) return true;
            mouse_ = {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID) return true;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            // A click brings its own position, so the pin below lands under it even without a
            // motion event first.
            mouse_ = {static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
            if (event.button.button == SDL_BUTTON_LEFT) mouseHeld_ = down;
            if (event.button.button == SDL_BUTTON_RIGHT && down) TogglePin(mouse_);
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            SetKey(event.key.keysym.sym, event.type == SDL_KEYDOWN);
            return true;
        default:
            return false;
    }
}

// Pins stay where they are; with the button up, Poll reports no fingers for them.
void WindowInput::ReleaseAll() {
    mouseHeld_ = false;
    keys_.clear();
    leftShift_ = false;
    rightShift_ = false;
}

void WindowInput::TogglePin(SDL_FPoint at) {
    // Squared distances avoid a root: a click 12 across and 16 down gives 400, within 24 * 24 =
    // 576. With several pins in reach the oldest goes, not the nearest.
    auto near = std::find_if(pins_.begin(), pins_.end(), [at](const Pin& p) {
        const float dx = p.at.x - at.x;
        const float dy = p.at.y - at.y;
        return dx * dx + dy * dy <= kPinReach * kPinReach;
    });
    if (near != pins_.end()) {
        pins_.erase(near);
        return;
    }
    // The lowest id not taken; 0 is the mouse's finger.
    int id = 1;
    // With ids 1 and 3 taken the new pin gets 2, so a removed pin's id is used again.
    while (std::any_of(pins_.begin(), pins_.end(), [id](const Pin& p) { return p.id == id; }))
        ++id;
    pins_.push_back({id, at});
}

void WindowInput::SetKey(SDL_Keycode key, bool down) {
    if (key == SDLK_LSHIFT) leftShift_ = down;
    if (key == SDLK_RSHIFT) rightShift_ = down;
    for (const auto& [sdl, code] : kKeys) {
        if (sdl != key) continue;
        // SDL repeats key-down while a key is held; this check keeps the code in the list once.
        const bool held = std::find(keys_.begin(), keys_.end(), code) != keys_.end();
        if (down && !held) keys_.push_back(code);
        if (!down) std::erase(keys_, code);
    }
}

engine::InputSnapshot WindowInput::Poll() {
    engine::InputSnapshot s;
    s.mousePosition = ToScreen(mouse_.x, mouse_.y);
    // One pointer per finger: the event system takes the mouse and every touch as pointers of
    // their own, so the left button is the mouse alone, or finger 0 among the pins when there
    // are pins (never both, or every click would land twice).
    if (mouseHeld_ && !pins_.empty()) {
        s.fingers.push_back({0, s.mousePosition});
        for (const Pin& p : pins_)
            s.fingers.push_back({p.id, ToScreen(p.at.x, p.at.y)});
    } else {
        s.mouseHeld = mouseHeld_;
    }
    s.keysHeld = keys_;
    auto held = [this](engine::KeyCode k) {
        return std::find(keys_.begin(), keys_.end(), k) != keys_.end() ? 1.0f : 0.0f;
    };
    // Opposite arrows cancel. Shift with Right and Down gives (1, -1); Right alone gives (0.5, 0).
    const float tilt = leftShift_ || rightShift_ ? kTiltPerArrowWithShift : kTiltPerArrow;
    s.acceleration.x = tilt * (held(engine::KeyCode::Right) - held(engine::KeyCode::Left));
    s.acceleration.y = tilt * (held(engine::KeyCode::Up) - held(engine::KeyCode::Down));
    return s;
}

bool GuiTakesEvent(engine::GuiSystem& gui, const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEWHEEL: {
            // Wheel up shows what lies above: the scroll position goes down.
            const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            gui.Scroll({static_cast<float>(event.wheel.x) * flip,
                        -static_cast<float>(event.wheel.y) * flip});
            return true;
        }
        case SDL_TEXTINPUT:
            // Text is taken even when no field wants it, and then dropped.
            if (gui.wantsKeyboard()) gui.TypeText(event.text.text);
            return true;
        case SDL_KEYDOWN: {
            // Key-up is never taken here, so a key held down before a field got the keyboard can
            // still be released through WindowInput.
            if (!gui.wantsKeyboard()) return false;
            const SDL_Keycode key = event.key.keysym.sym;
            if (key == SDLK_BACKSPACE) gui.PressKey(engine::GuiKey::Backspace);
            if (key == SDLK_RETURN || key == SDLK_KP_ENTER) gui.PressKey(engine::GuiKey::Return);
            if (key == SDLK_ESCAPE) gui.PressKey(engine::GuiKey::Escape);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace desktop
