// The engine: scenes, the frame loop, time and clocks, and start-up hooks.
//
// One frame, Engine::Step(dt):
//   1. clocks advance (scaled delta = dt * timeScale)
//   2. input: the input source is polled, the GUI takes the presses that land on it, and the
//      current event system sends the other pointer events
//   3. start phase: Start of components that became active and enabled before this frame
//   4. fixed steps of fixedDeltaTime from the accumulated scaled time: FixedUpdate, then
//      routines waiting for the fixed step
//   5. Update
//   6. routines
//   7. tweens
//   8. LateUpdate, then the GUI's OnGUI passes (platform/engine/gui.h)
//   9. routines waiting for the end of the frame
//  10. pending scene load, then deferred destroys
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/scene_object.h"

namespace engine {

class Routines;
class Tweens;
class Input;
class Prefs;
class Application;
class AudioSystem;
class EventSystemHub;
class GuiSystem;

// A loaded scene's root objects.
class Scene {
  public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }

  private:
    friend class Engine;
    friend class SceneObject;
    std::string name_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

// Frame time. Game time stops when timeScale is 0; unscaled and real time go on.
struct TimeState {
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    double time = 0;
    double unscaledTime = 0;
    double realtimeSinceStartup = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    std::int64_t frameCount = 0;
    int targetFrameRate = -1;
    bool inFixedStep = false;
};

// The wall clock and zone. Real by default; a test sets it manual, and it then moves with
// the frames' real time (and by Advance), never by itself.
class WallClock {
  public:
    std::int64_t NowUnixMillis() const;
    double NowUnixSeconds() const { return static_cast<double>(NowUnixMillis()) / 1000.0; }
    // Local ticks (100 ns units since 0001-01-01, local zone), as the platform counts them.
    std::int64_t NowLocalTicks() const;
    int utcOffsetSeconds() const;

    void SetManual(std::int64_t unixMillis) {
        manual_ = true;
        millis_ = unixMillis;
    }
    void SetReal() { manual_ = false; }
    void Advance(double seconds) { millis_ += static_cast<std::int64_t>(seconds * 1000.0); }
    void SetUtcOffsetSeconds(int seconds) {
        zoneFixed_ = true;
        zoneOffset_ = seconds;
    }
    bool manual() const { return manual_; }

  private:
    bool manual_ = false;
    std::int64_t millis_ = 0;
    bool zoneFixed_ = false;
    int zoneOffset_ = 0;
};

// The screen in pixels (portrait phone by default); a window or a test may change it.
struct ScreenState {
    int width = 640;
    int height = 1136;
    float dpi = 320;
    bool keepAwake = false;
};

enum class StartupMoment { BeforeSceneLoad, AfterSceneLoad };

// Single: the loaded scene's objects go first. Additive: the new scene's objects join the
// active scene beside those already there.
enum class LoadSceneMode { Single, Additive };

// A scene loading over several frames. Progress climbs to 0.9, then the switch happens at
// the end of a frame once activation is allowed, and progress reads 1.
class AsyncOperation {
  public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;
    std::function<void()> completed;

  private:
    friend class Engine;
    float progress_ = 0;
    bool done_ = false;
    std::string scene_;
    LoadSceneMode mode_ = LoadSceneMode::Single;
};

class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this run; exactly one exists at a time.
    static Engine& Get();
    static Engine* Current();
    // Counts the engines made in this process, from 1. State kept outside the engine for one
    // run (singletons, queues) compares it to notice that a new run has begun.
    std::uint64_t runId() const { return runId_; }

    // Scenes are code: a builder makes the scene's objects.
    void RegisterScene(std::string name, std::function<void()> builder);
    // Runs the before-load hooks, loads the scene, runs the after-load hooks (after the
    // scene's wake steps, before their start steps).
    void Boot(std::string_view firstScene);
    void AddStartupHook(StartupMoment moment, std::string name, std::function<void()> hook);
    // At the end of the current frame (at once outside a frame): every object of the loaded
    // scene goes, except those kept across loads; then the builder runs.
    void LoadScene(std::string_view name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                   LoadSceneMode mode = LoadSceneMode::Single);
    Scene* activeScene() const { return active_.get(); }
    Scene* keptScene() const { return kept_.get(); }
    std::vector<Scene*> loadedScenes() const;

    void Step(float dt);
    bool inFrame() const { return inFrame_; }

    TimeState& time() { return time_; }
    WallClock& clock() { return clock_; }
    ScreenState& screen() { return screen_; }
    Routines& routines() { return *routines_; }
    Tweens& tweens() { return *tweens_; }
    Input& input() { return *input_; }
    Prefs& prefs() { return *prefs_; }
    Application& application() { return *application_; }
    AudioSystem& audio() { return *audio_; }
    EventSystemHub& eventSystems() { return *eventSystems_; }
    GuiSystem& gui() { return *gui_; }

    void SetApplicationPaused(bool paused);
    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Internal, for SceneObject and Component.
    void AddRoot(std::unique_ptr<SceneObject> object, Scene* scene);
    std::unique_ptr<SceneObject> TakeRoot(SceneObject* object);
    void QueueStart(Component* component);
    void RegisterComponent(Component* component);
    void UnlistComponent(Component* component, std::uint8_t steps);
    void QueueDestroy(Object* object, float delaySeconds);
    void DestroyNow(Object* object);
    void MoveToKept(SceneObject* root);

  private:
    void RunStarts();
    template <class Fn>
    void ForEachLive(int list, Fn&& fn);
    void SwitchScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    void RunDestroys();
    void SweepFrameList();
    void RunHooks(StartupMoment moment);

    std::uint64_t runId_;
    TimeState time_;
    WallClock clock_;
    ScreenState screen_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> kept_;
    std::vector<std::pair<std::string, std::function<void()>>> sceneBuilders_;
    struct Hook {
        StartupMoment moment;
        std::string name;
        std::function<void()> fn;
    };
    std::vector<Hook> hooks_;
    bool booted_ = false;
    std::string pendingScene_;
    std::vector<std::shared_ptr<AsyncOperation>> loads_;

    std::vector<Ref<Component>> pendingStarts_;
    // Per frame step (fixed, update, late): the components that take it, in creation order.
    // A component leaves a list once it turns out not to use that step; gaps are swept out.
    struct FrameList {
        std::vector<Component*> items;
        std::size_t dead = 0;
    };
    FrameList frameLists_[3];
    struct PendingDestroy {
        Ref<Object> object;
        double dueAt;  // game time
    };
    std::vector<PendingDestroy> destroys_;
    double fixedAccumulator_ = 0;
    bool inFrame_ = false;
    bool quitRequested_ = false;

    std::unique_ptr<Routines> routines_;
    std::unique_ptr<Tweens> tweens_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<Prefs> prefs_;
    std::unique_ptr<Application> application_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<EventSystemHub> eventSystems_;
    std::unique_ptr<GuiSystem> gui_;
};

// Read-only view of the frame time, as code reads it.
struct Time {
    static float deltaTime() { return Engine::Get().time().deltaTime; }
    static float unscaledDeltaTime() { return Engine::Get().time().unscaledDeltaTime; }
    static float time() { return static_cast<float>(Engine::Get().time().time); }
    static float unscaledTime() { return static_cast<float>(Engine::Get().time().unscaledTime); }
    static float realtimeSinceStartup() {
        return static_cast<float>(Engine::Get().time().realtimeSinceStartup);
    }
    static float fixedDeltaTime() { return Engine::Get().time().fixedDeltaTime; }
    static float timeScale() { return Engine::Get().time().timeScale; }
    static void set_timeScale(float s) { Engine::Get().time().timeScale = s < 0 ? 0 : s; }
    static std::int64_t frameCount() { return Engine::Get().time().frameCount; }
};

struct Screen {
    static int width() { return Engine::Get().screen().width; }
    static int height() { return Engine::Get().screen().height; }
};

template <class T>
T* FindObjectOfType() {
    for (Scene* s : Engine::Get().loadedScenes())
        for (auto& root : s->roots())
            for (T* t : root->GetComponentsInChildren<T>(false))
                if (t->isActiveAndEnabled()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> FindObjectsOfType() {
    std::vector<T*> out;
    for (Scene* s : Engine::Get().loadedScenes())
        for (auto& root : s->roots())
            for (T* t : root->GetComponentsInChildren<T>(false))
                if (t->isActiveAndEnabled()) out.push_back(t);
    return out;
}

}  // namespace engine
