// The engine frame against its budget, and the full-window raycast against a bare hit test.
//
// Frame: 10,000 UI objects ten to a parent, each with a per-frame component, 1,000 of them
// with a looping tween and a routine that wakes every frame. The tweens move their rects by
// anchored position (which needs nothing of the parents), by local position or by world
// position (which need the parents' placement); the anchor frame is the peer. The goal is a
// frame under 100 us whatever the tweens move.
//
// Raycast: a window that fills the screen (a background, rows of buttons with icons and
// labels) hit at points all over it, beside a plain loop over the same graphics' screen
// rects in drawing order (what the event system must find, without its walk of the tree).
//
// Each figure is the median of repeated samples taken in turns, so a busy moment of the
// machine reaches every figure alike.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/transform.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/ui_types.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kSamples = 15;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double MicrosSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Trivial per-frame work, so the figures show the engine's own cost.
class Spinner : public engine::Component {
  public:
    void Update() override {
        angle += 1.5f;
        if (angle > 360) angle -= 360;
    }
    float angle = 0;
};

class Ticker : public engine::Component {
  public:
    engine::Routine Loop() {
        for (;;) {
            ++ticks;
            co_await engine::NextFrame();
        }
    }
    long ticks = 0;
};

enum class Moves { Anchor, LocalPosition, WorldPosition };

const char* MovesName(Moves m) {
    switch (m) {
        case Moves::Anchor:
            return "anchored position";
        case Moves::LocalPosition:
            return "local position";
        case Moves::WorldPosition:
            return "world position";
    }
    return "";
}

// One sample: a fresh engine and scene, warmed up, then the mean frame over a run of frames.
double FrameSample(Moves moves, int objects, int busy, int frames) {
    engine::Engine engine;
    std::vector<engine::SceneObject*> items;
    engine::SceneObject* group = nullptr;
    for (int i = 0; i < objects; ++i) {
        if (i % 10 == 0) {
            group = engine::SceneObject::Create("Group", nullptr, true);
            group->rectTransform()->set_anchoredPosition({static_cast<float>(i % 640), 0});
        }
        auto* o = engine::SceneObject::Create("Item", group, true);
        o->AddComponent<Spinner>();
        items.push_back(o);
    }
    engine.Step(kFrame);
    for (int i = 0; i < busy && i < objects; ++i) {
        engine::SceneObject* o = items[static_cast<std::size_t>(i)];
        engine::TweenPtr t;
        switch (moves) {
            case Moves::Anchor:
                t = engine::tween::Anchor(o->rectTransform(), {100, 50}, 1.0f);
                break;
            case Moves::LocalPosition:
                t = engine::tween::LocalMove(o->transform(), {100, 50, 0}, 1.0f);
                break;
            case Moves::WorldPosition:
                t = engine::tween::Move(o->transform(), {100, 50, 0}, 1.0f);
                break;
        }
        t->SetLoops(-1, engine::LoopType::Yoyo);
        auto* ticker = o->AddComponent<Ticker>();
        engine::StartRoutine(ticker, ticker->Loop());
    }
    for (int i = 0; i < 5; ++i)
        engine.Step(kFrame);
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i)
        engine.Step(kFrame);
    return MicrosSince(start) / frames;
}

void FrameFigures() {
    constexpr int kObjects = 10'000, kBusy = 1'000, kFrames = 200;
    constexpr double kBudget = 100;
    const Moves all[] = {Moves::Anchor, Moves::LocalPosition, Moves::WorldPosition};
    std::vector<double> samples[3];
    for (int s = 0; s < kSamples; ++s)
        for (int m = 0; m < 3; ++m)
            samples[m].push_back(FrameSample(all[m], kObjects, kBusy, kFrames));
    const double peer = Median(samples[0]);
    std::printf("frame: %d objects, %d tweens and %d routines (median of %d samples)\n", kObjects,
                kBusy, kBusy, kSamples);
    for (int m = 0; m < 3; ++m) {
        const double us = Median(samples[m]);
        std::printf(
            "  tweens of the %-18s %8.1f us  peer (anchored position) %8.1f us  "
            "ratio %.2f  %s the %.0f us goal\n",
            MovesName(all[m]), us, peer, us / peer, us < kBudget ? "within" : "OVER", kBudget);
    }
}

// ---- raycast ----

engine::SceneObject* Box(const char* name, engine::SceneObject* parent, engine::Rect r) {
    auto* o = engine::SceneObject::Create(name, parent, true);
    auto* rt = o->rectTransform();
    rt->set_anchorMin({0, 0});
    rt->set_anchorMax({0, 0});
    rt->set_pivot({0, 0});
    rt->set_anchoredPosition({r.x, r.y});
    rt->set_sizeDelta({r.width, r.height});
    return o;
}

// A screen-filling window: a background, and 18 rows of 6 buttons, each a plate with an icon
// and a label over it; 325 graphics over 640 x 1136.
struct FullWindow {
    FullWindow() {
        engine::RegisterUiTypes();
        auto* canvasObject = engine::SceneObject::Create("Canvas", nullptr, true);
        canvasObject->AddComponent<engine::Canvas>();
        auto* window = Box("Window", canvasObject, {0, 0, 640, 1136});
        window->AddComponent<engine::Image>();
        for (int r = 0; r < 18; ++r) {
            auto* row = Box("Row", window, {0, static_cast<float>(8 + 62 * r), 640, 60});
            for (int c = 0; c < 6; ++c) {
                auto* button = Box("Button", row, {static_cast<float>(8 + 105 * c), 0, 100, 60});
                button->AddComponent<engine::Image>();
                Box("Icon", button, {4, 4, 52, 52})->AddComponent<engine::Image>();
                Box("Label", button, {58, 10, 40, 40})->AddComponent<engine::Image>();
            }
        }
        engine.Step(kFrame);
        // The peer's list: every graphic's screen rect, in drawing order.
        struct Walk {
            static void Collect(engine::SceneObject* o, std::vector<engine::Rect>* out) {
                if (o->GetComponent<engine::Graphic>()) {
                    engine::Vector3 c[4];
                    o->rectTransform()->GetWorldCorners(c);
                    out->push_back({c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y});
                }
                for (auto& child : o->children())
                    Collect(child.get(), out);
            }
        };
        Walk::Collect(canvasObject, &rects);
        for (float y = 2; y < 1136; y += 16)
            for (float x = 2; x < 640; x += 16)
                points.push_back({x, y});
    }
    engine::Engine engine;
    std::vector<engine::Rect> rects;
    std::vector<engine::Vector2> points;
};

void RaycastFigures() {
    FullWindow window;
    std::vector<engine::RaycastResult> hits;
    std::vector<int> bare;
    std::size_t found = 0, foundBare = 0;
    std::vector<double> ours, peer;
    for (int s = 0; s < kSamples; ++s) {
        auto start = Clock::now();
        for (engine::Vector2 p : window.points) {
            engine::RaycastAll(p, &hits);
            found += hits.size();
        }
        ours.push_back(MicrosSince(start) / static_cast<double>(window.points.size()));
        start = Clock::now();
        for (engine::Vector2 p : window.points) {
            bare.clear();
            for (std::size_t i = window.rects.size(); i-- > 0;)
                if (window.rects[i].Contains(p)) bare.push_back(static_cast<int>(i));
            foundBare += bare.size();
        }
        peer.push_back(MicrosSince(start) / static_cast<double>(window.points.size()));
    }
    const double a = Median(ours), b = Median(peer);
    std::printf(
        "raycast of a full window: %zu graphics, %zu points over 640 x 1136 (median of "
        "%d samples)\n",
        window.rects.size(), window.points.size(), kSamples);
    std::printf(
        "  event system raycast %8.2f us  peer (bare loop over screen rects) %8.2f us  "
        "ratio %.2f  (%s hits)\n",
        a, b, a / b, found == foundBare ? "same" : "DIFFERENT");
}

}  // namespace

int main() {
    FrameFigures();
    RaycastFigures();
    return 0;
}
