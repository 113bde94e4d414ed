// Draws the engine's UI trees through an SDL renderer, and writes screenshots.
#pragma once

#include <memory>
#include <string>

struct SDL_Renderer;

namespace engine {
class Engine;
}

namespace render {

// Draws every root canvas of the current frame onto the renderer it was made with. Textures
// and fonts are uploaded once and kept until their assets go.
class Renderer {
  public:
    explicit Renderer(SDL_Renderer* renderer);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the frame over what the renderer holds, in the engine's screen pixels (size the
    // renderer or its logical size to the screen); neither clears nor presents.
    void Draw(engine::Engine& engine);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Draws the current screen off-screen, at the screen's size, and writes it as a PNG. Needs no
// display. False (logged) when it can't be written.
bool Screenshot(engine::Engine& engine, const std::string& path);

}  // namespace render
