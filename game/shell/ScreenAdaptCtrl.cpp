/*
 * Measures the screen at start, chooses which axis the canvas scaler matches, and records a scale
 * and size for full-screen elements. The aspect ratio and tablet flag go into state held outside
 * the component, so the static getters give 0 and false until a Start has run.
 */
#include "game/shell/ScreenAdaptCtrl.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "core/RunLocal.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/ui/canvas.h"

namespace {

struct State {
    float aspect = 0;
    bool isPad = false;
};

State& Run() {
    static Korvane::Core::RunLocal<State> perRun;
    return perRun.get();
}

}  // namespace

float ScreenAdaptCtrl::ScreenAspect() {
    return Run().aspect;
}

bool ScreenAdaptCtrl::IsPad() {
    return Run().isPad;
}

void ScreenAdaptCtrl::Start() {
    State& s = Run();
    std::string model = engine::Application::deviceModel();
    std::transform(model.begin(), model.end(), model.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    engine::LogInfo(model);
    s.isPad = model.rfind("ipad", 0) == 0;

    const float W = static_cast<float>(std::max(engine::Screen::width(), 1));
    const float H = static_cast<float>(std::max(engine::Screen::height(), 1));
    s.aspect = W / H;
    auto* scaler = GetComponent<engine::CanvasScaler>();
    const engine::Vector2 ref = scaler ? scaler->referenceResolution : engine::Vector2{1136, 640};
    if (s.aspect < ref.x / ref.y) {
        if (scaler) scaler->matchWidthOrHeight = 0;
        FullScreenScale = {1, 1, 1};
        FullScreenSize = {ref.x, ref.y, 0};
    } else {
        if (scaler) scaler->matchWidthOrHeight = 1;
        // H / 640 * 1136 is the layout's width once scaled to the screen's height, so b is how
        // much wider the screen is: 2400 x 1080 gives 2400 / 1917, about 1.25.
        const float b = W / (H / 640 * 1136);
        FullScreenScale = {b, b, 1};
        FullScreenSize = {1136 * b, 640 * b, 0};
    }
    // Long side over short side, so orientation does not matter: 2048 x 1536 gives 1.33 and
    // counts, 1920 x 1080 gives 1.78 and does not.
    s.isPad = std::max(W, H) / std::min(W, H) <= 1.7f;
    engine::LogInfo("适配 is ipad " + std::string(s.isPad ? "True" : "False"));
}
