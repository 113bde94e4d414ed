/*
 * Runs the game loop inside a desktop window. Input, dialogs, sound and the renderer are attached
 * before the boot callback, so the first scene already has them. Each turn then pumps the window,
 * steps the engine, draws, lets the caller look at the frame and presents it.
 */
#include "app/desktop_run.h"

#include <chrono>
#include <memory>
#include <thread>

#include "platform/desktop/dialogs.h"
#include "platform/desktop/mixer_audio.h"
#include "platform/engine/application.h"
#include "platform/engine/audio.h"
#include "platform/render/renderer.h"

namespace game {

bool RunInWindow(engine::Engine& engine, const std::function<void()>& boot, const WindowRun& run) {
    std::unique_ptr<desktop::Window> window =
        desktop::Window::Open(engine::Application::productName());
    if (!window) return false;
    window->Attach(engine);
    desktop::PresentDeviceDialogs(window->sharedDialogs());
    engine.audio().SetBackend(std::make_unique<desktop::MixerAudioBackend>());
    render::Renderer renderer(window->renderer());
    boot();

    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    for (long n = 0; !engine.quitRequested() && (run.frames < 0 || n < run.frames); ++n) {
        if (!window->Pump(engine)) break;
        int fps = engine::Application::targetFrameRate();
        // An unpaced run ignores the target rate, so its steps are 1/60 s whatever the game sets.
        if (fps <= 0 || !run.paced) fps = 60;
        const float dt = 1.0f / static_cast<float>(fps);
        engine.Step(dt);

        SDL_SetRenderDrawColor(window->renderer(), 0, 0, 0, 255);
        SDL_RenderClear(window->renderer());
        renderer.Draw(engine);
        if (run.drawn && !run.drawn(engine, *window)) break;
        window->Present();

        if (!run.paced) continue;
        // The deadline moves on from the previous one, not from now, so a frame 5 ms late is
        // followed by a shorter sleep.
        next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(dt));
        const auto now = Clock::now();
        if (next < now - std::chrono::milliseconds(250)) next = now;  // fell behind: don't race
        std::this_thread::sleep_until(next);
    }
    return true;
}

}  // namespace game
