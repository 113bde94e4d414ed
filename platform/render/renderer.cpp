#include "renderer.h"

namespace render {

struct Renderer::State {
    SDL_Renderer* renderer = nullptr;
};

Renderer::Renderer(SDL_Renderer* renderer) : state_(std::make_unique<State>()) {
    state_->renderer = renderer;
}

Renderer::~Renderer() = default;

void Renderer::Draw(engine::Engine& /*engine*/) {}

bool Screenshot(engine::Engine& /*engine*/, const std::string& /*path*/) {
    return false;
}

}  // namespace render
