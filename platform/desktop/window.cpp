/*
 * Opens the SDL window and renderer and links them to the engine. Attach makes the window's input
 * the engine's source; after that Pump drains the event queue, sending each event to the GUI, the
 * window itself, a waiting dialog or the game's input, and then refreshes the sizes. Present
 * paints the overlay over the finished frame and shows it. Mouse positions come in window points
 * and drawing is in output pixels, which differ on high-density displays, so both sizes are
 * tracked.
 */
#include "platform/desktop/window.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/input.h"
#include "platform/engine/log.h"

namespace desktop {

// Each failing step undoes the ones before it and returns null, so the caller can go on without a
// window.
std::unique_ptr<Window> Window::Open(const std::string& title) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        engine::LogInfo(std::string("Desktop: no display (") + SDL_GetError() +
                        "), running headless");
        return nullptr;
    }
    // SDL falls back to drivers that draw nowhere; a window there is no window, unless asked
    // for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
        engine::LogInfo("Desktop: no display (only the " + driver +
                        " video driver), running headless");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // Most of the display's usable height, never larger than the reference.
    float scale = 1;
    // If the bounds can't be read, the scale stays 1 and the window opens at the reference size.
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
        scale = std::min({1.0f, 0.92f * static_cast<float>(usable.h) / kReferenceHeight,
                          0.92f * static_cast<float>(usable.w) / kReferenceWidth});
    // One scale for both sides keeps the portrait shape. With 1040 usable rows and ample width the
    // scale is about 0.84, giving 539 x 957.
    const int w = std::max(1, static_cast<int>(std::lround(kReferenceWidth * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(kReferenceHeight * scale)));
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    // Stays null when the window failed too, so the one check below covers both.
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (!renderer) {
        engine::LogInfo(std::string("Desktop: can't open a window (") + SDL_GetError() +
                        "), running headless");
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_StartTextInput();  // typed characters, for the GUI's text fields
    // The constructor is private, which std::make_unique could not call.
    return std::unique_ptr<Window>(new Window(window, renderer));
}

Window::Window(SDL_Window* window, SDL_Renderer* renderer)
    : window_(window), renderer_(renderer), overlay_(std::make_unique<Overlay>()) {}

Window::~Window() {
    // The engine holds a pointer to input_, which dies with this object, so it is given its own
    // manual source first.
    if (engine::Engine* e = engine::Engine::Current()) e->input().SetSource(&e->input().manual());
    // Closes the overlay's font before the video subsystem goes; left to the member's own
    // destruction, it would come after this body.
    overlay_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::Attach(engine::Engine& engine) {
    engine.input().SetSource(&input_);
    // Gives the engine a real size before the first Pump.
    SyncSize(engine);
}

void Window::SyncSize(engine::Engine& engine) {
    int ww = 0;
    int wh = 0;
    int dw = 0;
    int dh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    // Without an output size from the renderer, the window's size stands in, as if a point were a
    // pixel.
    if (SDL_GetRendererOutputSize(renderer_, &dw, &dh) != 0) SDL_GetWindowSize(window_, &dw, &dh);
    if (dw <= 0 || dh <= 0) return;  // minimised: keep the last size
    // The input gets both sizes, as its events arrive in points while the engine's screen is in
    // pixels. A 320 x 568 window at double density gives a 640 x 1136 screen.
    input_.SetSizes(ww, wh, dw, dh);
    engine.screen().width = dw;
    engine.screen().height = dh;
}

float Window::PixelsPerPoint() const {
    int ww = 0;
    int wh = 0;
    int dw = 0;
    int dh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &dw, &dh);
    // The ratio is taken from the widths alone; a window without width gives 1 instead of a
    // division by zero.
    return ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
}

bool Window::Pump(engine::Engine& engine) {
    SDL_Event event;
    // Events queued behind a close are still handled; the close shows only in the result.
    while (SDL_PollEvent(&event))
        Handle(engine, event);
    // Runs after the events, so a resize among them counts for the coming frame.
    SyncSize(engine);
    return !closed_;
}

void Window::Handle(engine::Engine& engine, const SDL_Event& event) {
    // The GUI comes first. What it takes goes no further, so a key typed into a field reaches
    // neither the help toggle nor the game.
    if (GuiTakesEvent(engine.gui(), event)) return;
    switch (event.type) {
        case SDL_QUIT:
            closed_ = true;
            return;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
            // Whatever was held stays held otherwise, as the release goes to another window.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input_.ReleaseAll();
            return;
        case SDL_KEYDOWN:
            // Repeats are skipped, or holding the key would flip the help on and off. The key
            // still goes on to the input below.
            if (event.key.keysym.sym == SDLK_F1 && event.key.repeat == 0) overlay_->ToggleHelp();
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // A dialog takes the clicks while it shows; the game sees the mouse go up.
            if (dialogs_->current() && event.button.which != SDL_TOUCH_MOUSEID) {
                // Only a left press answers. Releases and other buttons are swallowed as well, so
                // the game never gets half of a click.
                if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
                    int dw = 0;
                    int dh = 0;
                    SDL_GetRendererOutputSize(renderer_, &dw, &dh);
                    const float k = PixelsPerPoint();
                    // Button rectangles are in output pixels, so the click is scaled to them: at
                    // double density (100, 200) becomes (200, 400).
                    Overlay::Click(
                        *dialogs_, static_cast<int>(static_cast<float>(event.button.x) * k),
                        static_cast<int>(static_cast<float>(event.button.y) * k), dw, dh);
                }
                input_.ReleaseAll();
                return;
            }
            break;
        default:
            break;
    }
    input_.HandleEvent(event);
}

// Call it after the game has drawn its frame, since the overlay is painted over whatever the
// renderer holds and then shown.
void Window::Present() {
    overlay_->Draw(renderer_, *dialogs_, input_.pins(), PixelsPerPoint());
    SDL_RenderPresent(renderer_);
}

}  // namespace desktop
