// Cost of one engine frame over scenes of growing size. Each case builds its scene once with
// BenchScene, then times Engine::Step; a case for another kind of per-frame work (tweens,
// routines, raycasts) is one more function over the same scene.
#include <benchmark/benchmark.h>

#include <memory>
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

constexpr float kFrame = 1.0f / 60.0f;

// Trivial per-frame work, so the numbers show the engine's own cost.
class Spinner : public engine::Component {
  public:
    void Update() override {
        angle += 1.5f;
        if (angle > 360) angle -= 360;
    }
    float angle = 0;
};

// A fresh engine with `count` objects, each carrying a Spinner, ten to a parent; started by
// one warm-up frame so the timed frames are steady.
struct BenchScene {
    explicit BenchScene(int count, bool ui = false) {
        for (int i = 0; i < count; ++i) {
            if (i % 10 == 0) parent = engine::SceneObject::Create("Group", nullptr, ui);
            auto* o = engine::SceneObject::Create("Item", parent, ui);
            objects.push_back(o);
            o->AddComponent<Spinner>();
        }
        engine.Step(kFrame);
    }
    engine::Engine engine;
    engine::SceneObject* parent = nullptr;
    std::vector<engine::SceneObject*> objects;
};

void SceneSizes(benchmark::internal::Benchmark* b) {
    b->Arg(100)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMicrosecond);
}

void BM_StepObjects(benchmark::State& state) {
    BenchScene scene(static_cast<int>(state.range(0)));
    for (auto _ : state)
        scene.engine.Step(kFrame);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StepObjects)->Apply(SceneSizes);

// A routine that wakes every frame, as level timers and pollers do.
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

// One frame with `range(1)` looping tweens and as many routines over the scene.
void BM_StepWithTweensAndRoutines(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int busy = static_cast<int>(state.range(1));
    BenchScene scene(count, true);
    for (int i = 0; i < busy && i < count; ++i) {
        engine::SceneObject* o = scene.objects[static_cast<std::size_t>(i)];
        engine::tween::Anchor(o->rectTransform(), {100, 50}, 1.0f)
            ->SetLoops(-1, engine::LoopType::Yoyo);
        auto* ticker = o->AddComponent<Ticker>();
        engine::StartRoutine(ticker, ticker->Loop());
    }
    scene.engine.Step(kFrame);
    for (auto _ : state)
        scene.engine.Step(kFrame);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StepWithTweensAndRoutines)
    ->Args({100, 0})
    ->Args({100, 50})
    ->Args({1'000, 0})
    ->Args({1'000, 200})
    ->Args({10'000, 0})
    ->Args({10'000, 1'000})
    ->Unit(benchmark::kMicrosecond);

// One raycast through a canvas of 1,000 images in rows, ten deep at the tapped point.
void BM_Raycast(benchmark::State& state) {
    engine::Engine engine;
    engine::RegisterUiTypes();
    auto* canvasObject = engine::SceneObject::Create("Canvas", nullptr, true);
    canvasObject->AddComponent<engine::Canvas>();
    auto box = [](const char* name, engine::SceneObject* parent, engine::Rect r) {
        auto* o = engine::SceneObject::Create(name, parent, true);
        auto* rt = o->rectTransform();
        rt->set_anchorMin({0, 0});
        rt->set_anchorMax({0, 0});
        rt->set_pivot({0, 0});
        rt->set_anchoredPosition({r.x, r.y});
        rt->set_sizeDelta({r.width, r.height});
        return o;
    };
    for (int p = 0; p < 10; ++p) {
        auto* panel = box("Panel", canvasObject, {0, 0, 640, 1136});
        for (int r = 0; r < 10; ++r) {
            auto* row = box("Row", panel, {0, static_cast<float>(100 * r), 640, 100});
            for (int i = 0; i < 10; ++i)
                box("Cell", row, {static_cast<float>(60 * i), 0, 50, 50})
                    ->AddComponent<engine::Image>();
        }
    }
    engine.Step(kFrame);
    std::vector<engine::RaycastResult> hits;
    for (auto _ : state) {
        engine::RaycastAll({125, 325}, &hits);
        benchmark::DoNotOptimize(hits.data());
    }
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
