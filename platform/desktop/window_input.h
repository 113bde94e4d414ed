// The window's mouse and keys as the engine's input: the left button is the primary pointer
// (finger 0 among the pins, when there are any); right-click pins an extra finger (again on a
// pin removes it), and pins touch down and lift with the left button; the arrow keys tilt the
// device while held, further with Shift.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/engine/gui.h"
#include "platform/engine/input.h"

namespace desktop {

// The engine's GUI takes the wheel always, and typed text and the keys while one of its text
// fields has the keyboard (Backspace, Return and Escape edit it; the rest go nowhere, so the
// game never sees keys typed into a field). Answers whether the GUI took the event.
bool GuiTakesEvent(engine::GuiSystem& gui, const SDL_Event& event);

class WindowInput : public engine::InputSource {
  public:
    // Each arrow held tips the device by this much of gravity along its axis.
    static constexpr float kTiltPerArrow = 0.5f;
    // With Shift held as well: a full tip, for the levels that want more than half of gravity
    // (a hard sideways lean, a shake past one half).
    static constexpr float kTiltPerArrowWithShift = 1.0f;
    // A right-click this close to a pin (window points) removes it.
    static constexpr float kPinReach = 24.0f;

    // The window in points (where mouse events are) and its drawable in pixels (the engine's
    // screen).
    void SetSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
    // Takes the mouse and key events; answers whether the event was one of them.
    bool HandleEvent(const SDL_Event& event);
    // Lifts everything, as when the window loses focus.
    void ReleaseAll();

    engine::InputSnapshot Poll() override;

    // Window point (origin top-left) to screen pixel (origin bottom-left), and back.
    engine::Vector2 ToScreen(float x, float y) const;
    SDL_FPoint ToWindow(engine::Vector2 screen) const;

    struct Pin {
        int id;
        SDL_FPoint at;  // window points
    };
    const std::vector<Pin>& pins() const { return pins_; }
    bool mouseHeld() const { return mouseHeld_; }

  private:
    void TogglePin(SDL_FPoint at);
    void SetKey(SDL_Keycode key, bool down);

    int windowWidth_ = 640;
    int windowHeight_ = 1136;
    int drawableWidth_ = 640;
    int drawableHeight_ = 1136;
    SDL_FPoint mouse_{0, 0};
    bool mouseHeld_ = false;
    std::vector<Pin> pins_;
    std::vector<engine::KeyCode> keys_;
    // Not an engine key: it only changes how far the arrows tilt.
    bool leftShift_ = false;
    bool rightShift_ = false;
};

}  // namespace desktop
