// The game's window: portrait at the 640 x 1136 reference, scaled to fit the display and
// resizable; the engine's screen follows its drawable size. It owns the window's input, the
// overlay drawn over each frame and the dialogs the device asks in it. The engine's GUI takes
// typed text and editing keys while one of its fields has the keyboard, and the wheel.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/desktop/dialogs.h"
#include "platform/desktop/overlay.h"
#include "platform/desktop/window_input.h"
#include "platform/engine/engine.h"

namespace desktop {

class Window {
  public:
    static constexpr int kReferenceWidth = 640;
    static constexpr int kReferenceHeight = 1136;

    // None, with the reason logged, when there is no display to open it on.
    static std::unique_ptr<Window> Open(const std::string& title);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    WindowInput& input() { return input_; }
    DialogQueue& dialogs() { return *dialogs_; }
    const std::shared_ptr<DialogQueue>& sharedDialogs() const { return dialogs_; }
    Overlay& overlay() { return *overlay_; }
    bool closed() const { return closed_; }

    // Makes the window the engine's input and screen.
    void Attach(engine::Engine& engine);
    // Handles the waiting events; answers false once the window was closed.
    bool Pump(engine::Engine& engine);
    // Draws the overlay over the frame and shows it.
    void Present();

  private:
    Window(SDL_Window* window, SDL_Renderer* renderer);
    void Handle(engine::Engine& engine, const SDL_Event& event);
    void SyncSize(engine::Engine& engine);
    float PixelsPerPoint() const;

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    WindowInput input_;
    std::shared_ptr<DialogQueue> dialogs_ = std::make_shared<DialogQueue>();
    std::unique_ptr<Overlay> overlay_;
    bool closed_ = false;
};

}  // namespace desktop
