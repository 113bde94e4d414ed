/*
 * Runs the game loop and owns what takes part in it: the subsystems, two scenes and the lists of
 * components to step. Step drives one frame in a fixed order: time, input and events, starts,
 * fixed steps, updates, tweens, late updates, GUI, then scene loads, asset requests and
 * destruction. LoadScene and QueueDestroy put off their work to the end of the frame, so objects
 * don't vanish under the callbacks that asked for it. Component callbacks and scene builders run
 * in try blocks: an exception is logged and the frame goes on.
 */
#include "platform/engine/engine.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <exception>
#include <stdexcept>

#include "platform/engine/application.h"
#include "platform/engine/audio.h"
#include "platform/engine/bundle.h"
#include "platform/engine/gui.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/routine.h"
#include "platform/engine/transform.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui/event_system.h"

namespace engine {
namespace {

// Set by the constructor and cleared by the destructor; Get and Current read it.
Engine* g_current = nullptr;
constexpr std::size_t kReadAhead = 8;  // frame-list entries
// Counts the engines made in this process, so each gets a runId_ of its own, from 1.
std::uint64_t g_runs = 0;

// Keeps an exception of a callback from reaching the caller: it is logged with `where`, and what
// follows the call still runs.
template <class Fn>
void Guarded(const std::string& where, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        LogException(e.what(), where);
    } catch (...) {
        LogException("unknown exception", where);
    }
}

}  // namespace

// ---- WallClock ----

std::int64_t WallClock::NowUnixMillis() const {
    if (manual_) return millis_;
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int WallClock::utcOffsetSeconds() const {
    if (zoneFixed_) return zoneOffset_;
    // The zone's offset is looked up for the present moment, so it follows daylight saving time.
    std::time_t now = static_cast<std::time_t>(NowUnixMillis() / 1000);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<int>(local.tm_gmtoff);
}

std::int64_t WallClock::NowLocalTicks() const {
    // A tick is 100 ns. Unix time 0 at an offset of 3600 s gives kEpochTicks + 36,000,000,000.
    constexpr std::int64_t kTicksPerMilli = 10'000;
    constexpr std::int64_t kEpochTicks = 621'355'968'000'000'000;  // 1970-01-01 in ticks
    return kEpochTicks +
           (NowUnixMillis() + std::int64_t{utcOffsetSeconds()} * 1000) * kTicksPerMilli;
}

// ---- Engine ----

Engine::Engine()
    : routines_(std::make_unique<Routines>()),
      tweens_(std::make_unique<Tweens>()),
      input_(std::make_unique<Input>()),
      prefs_(std::make_unique<Prefs>()),
      application_(std::make_unique<Application>()),
      audio_(std::make_unique<AudioSystem>()),
      eventSystems_(std::make_unique<EventSystemHub>()),
      gui_(std::make_unique<GuiSystem>()) {
    // The subsystems are already built here, but g_current isn't set yet, so their constructors
    // can't reach this engine through Get. When this throws, the destructor doesn't run and the
    // first engine stays current.
    if (g_current) throw std::logic_error("only one Engine may exist at a time");
    g_current = this;
    runId_ = ++g_runs;
    active_ = std::make_unique<Scene>("");
    kept_ = std::make_unique<Scene>("DontDestroyOnLoad");
}

Engine::~Engine() {
    // Objects go first, while tweens, routines and Get still work, as OnDisable and OnDestroy may
    // use them. The list is read afresh each time round because those callbacks may change it.
    for (Scene* s : {active_.get(), kept_.get()}) {
        while (!s->roots_.empty())
            DestroyNow(s->roots_.back().get());
    }
    tweens_->KillAll(false);
    tweens_.reset();
    routines_->Clear();
    routines_.reset();
    // The remaining subsystems are destroyed after this body, when Get already throws.
    g_current = nullptr;
}

Engine& Engine::Get() {
    if (!g_current) throw std::logic_error("no Engine exists");
    return *g_current;
}

Engine* Engine::Current() {
    return g_current;
}

std::vector<Scene*> Engine::loadedScenes() const {
    return {active_.get(), kept_.get()};
}

// A name registered again gets the new builder in its old place.
void Engine::RegisterScene(std::string name, std::function<void()> builder) {
    for (auto& [n, b] : sceneBuilders_)
        if (n == name) {
            b = std::move(builder);
            return;
        }
    sceneBuilders_.emplace_back(std::move(name), std::move(builder));
}

void Engine::AddStartupHook(StartupMoment moment, std::string name, std::function<void()> hook) {
    hooks_.push_back({moment, std::move(name), std::move(hook)});
}

void Engine::RunHooks(StartupMoment moment) {
    // Goes by index and runs a copy, as a hook may add hooks and so move the list's contents. One
    // added for the same moment still runs in this pass.
    for (std::size_t i = 0; i < hooks_.size(); ++i) {
        if (hooks_[i].moment != moment) continue;
        auto fn = hooks_[i].fn;
        Guarded("start-up hook " + hooks_[i].name, fn);
    }
}

void Engine::Boot(std::string_view firstScene) {
    // These hooks come before the scene is looked up, so they can still register it. If it isn't
    // registered, that is logged and the AfterSceneLoad hooks run all the same.
    RunHooks(StartupMoment::BeforeSceneLoad);
    SwitchScene(std::string(firstScene));
    RunHooks(StartupMoment::AfterSceneLoad);
    booted_ = true;
}

void Engine::LoadScene(std::string_view name) {
    // During a frame only the name is noted, and the last one asked for wins. Outside a frame the
    // switch happens before this returns.
    if (inFrame_)
        pendingScene_ = std::string(name);
    else
        SwitchScene(std::string(name));
}

// Nothing is built here. Step raises the operation's progress and then builds the scene in one go.
std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    op->scene_ = std::string(name);
    op->mode_ = mode;
    loads_.push_back(op);
    return op;
}

void Engine::SwitchScene(const std::string& name, LoadSceneMode mode) {
    auto it = std::find_if(sceneBuilders_.begin(), sceneBuilders_.end(),
                           [&](const auto& p) { return p.first == name; });
    // Looked up before anything is destroyed, so an unknown name leaves the present scene as it
    // was.
    if (it == sceneBuilders_.end()) {
        LogError("Scene '" + name + "' couldn't be loaded: it is not registered");
        return;
    }
    // Only the active scene is emptied and replaced; kept_ lives through it. In the other mode the
    // builder adds to the scene that is already active.
    if (mode == LoadSceneMode::Single) {
        while (!active_->roots_.empty())
            DestroyNow(active_->roots_.back().get());
        active_ = std::make_unique<Scene>(name);
    }
    // A copy, since the builder may itself call RegisterScene, which can move or replace the
    // stored one.
    auto builder = it->second;
    Guarded("building scene " + name, builder);
}

void Engine::AddRoot(std::unique_ptr<SceneObject> object, Scene* scene) {
    Scene* s = scene ? scene : active_.get();
    object->scene_ = s;
    s->roots_.push_back(std::move(object));
}

// The object must be a root of its scene: the search result is used without a test. The caller
// takes over ownership, and scene_ keeps its old value until AddRoot sets it.
std::unique_ptr<SceneObject> Engine::TakeRoot(SceneObject* object) {
    Scene* s = object->scene_;
    auto& list = s->roots_;
    auto it = std::find_if(list.begin(), list.end(),
                           [object](const auto& p) { return p.get() == object; });
    std::unique_ptr<SceneObject> out = std::move(*it);
    list.erase(it);
    return out;
}

void Engine::MoveToKept(SceneObject* root) {
    // An object with a parent isn't in a roots_ list, so it can't be taken by TakeRoot.
    if (root->parent_ || root->scene_ == kept_.get()) return;
    auto owned = TakeRoot(root);
    AddRoot(std::move(owned), kept_.get());
}

void Engine::QueueStart(Component* component) {
    // The flag keeps a component from standing in the queue twice, and started_ from being started
    // again.
    if (component->startQueued_ || component->started_) return;
    component->startQueued_ = true;
    pendingStarts_.emplace_back(component);
}

// List 0 is for FixedUpdate, 1 for Update and 2 for LateUpdate, with the matching bits in
// unusedSteps_ and listed_. With unusedSteps_ = 5 (binary 101) a component goes into list 1 only.
// Its slot is remembered so UnlistComponent needs no search.
void Engine::RegisterComponent(Component* component) {
    for (int list = 0; list < 3; ++list) {
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << list);
        if (component->unusedSteps_ & bit) continue;
        component->listed_ |= bit;
        component->listIndex_[list] = frameLists_[list].items.size();
        frameLists_[list].items.push_back(component);
    }
}

void Engine::UnlistComponent(Component* component, std::uint8_t steps) {
    for (int list = 0; list < 3; ++list) {
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << list);
        if (!(steps & component->listed_ & bit)) continue;
        // The slot is emptied, not erased: ForEachLive may be walking the list, and the other
        // components' listIndex_ must stay right. SweepFrameList closes the gaps later.
        frameLists_[list].items[component->listIndex_[list]] = nullptr;
        ++frameLists_[list].dead;
        component->listed_ &= static_cast<std::uint8_t>(~bit);
    }
}

void Engine::RunStarts() {
    // A Start may queue more components; they go into the emptied queue and start in the next
    // round of the same frame. After 64 rounds the rest wait for the next frame, so components
    // that keep making others can't hang this one.
    for (int round = 0; round < 64 && !pendingStarts_.empty(); ++round) {
        std::vector<Ref<Component>> batch;
        batch.swap(pendingStarts_);
        for (auto& ref : batch) {
            Component* c = ref.get();
            if (!c) continue;
            // Cleared even if the component is inactive and gets skipped, so that QueueStart can
            // take it again later.
            c->startQueued_ = false;
            if (c->started_ || !c->isActiveAndEnabled()) continue;
            // Set before the call, so a Start that throws isn't run again.
            c->started_ = true;
            Guarded("Start of " + c->name(), [&] { c->Start(); });
        }
    }
}

template <class Fn>
void Engine::ForEachLive(int list, Fn&& fn) {
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << list);
    auto& items = frameLists_[list].items;
    // Components added during the pass wait for the next frame (they haven't started yet).
    const std::size_t n = items.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Components lie all over the heap; reading ahead overlaps the waits for them.
        if (i + kReadAhead < n) __builtin_prefetch(items[i + kReadAhead]);
        Component* c = items[i];
        if (!c) continue;
        // RegisterComponent leaves out steps already marked unused, so this bit was set after
        // listing; the component then leaves the list.
        if (c->unusedSteps_ & bit) {
            UnlistComponent(c, bit);
            continue;
        }
        if (!c->started_ || !c->enabled_ || c->destroyed_ || !c->ownerActive_) continue;
        // Not Guarded, which would need its text built for each component on each frame; here the
        // name is put together only after a throw.
        try {
            fn(*c);
        } catch (const std::exception& e) {
            LogException(e.what(), "frame step of " + c->name());
        } catch (...) {
            LogException("unknown exception", "frame step of " + c->name());
        }
    }
}

void Engine::SweepFrameList() {
    for (int list = 0; list < 3; ++list) {
        FrameList& fl = frameLists_[list];
        // Sweeps only with at least 64 gaps that make up a quarter of the list: 64 of 256 slots
        // are swept, 64 of 300 are not. Live components keep their order. It moves slots, so it
        // must not run during ForEachLive.
        if (fl.dead < 64 || fl.dead * 4 < fl.items.size()) continue;
        std::size_t out = 0;
        for (Component* c : fl.items) {
            if (!c) continue;
            c->listIndex_[list] = out;
            fl.items[out++] = c;
        }
        fl.items.resize(out);
        fl.dead = 0;
    }
}

void Engine::Step(float dt) {
    if (dt < 0) dt = 0;
    inFrame_ = true;
    TimeState& t = time_;
    t.frameCount += 1;
    t.unscaledDeltaTime = dt;
    t.deltaTime = dt * t.timeScale;
    t.time += t.deltaTime;
    t.unscaledTime += dt;
    t.realtimeSinceStartup += dt;
    if (clock_.manual()) clock_.Advance(dt);

    input_->BeginFrame();
    gui_->BeginFrame();
    eventSystems_->Process();

    // Comes after the events, so components they queue start in this frame, and before the steps,
    // as ForEachLive passes over what hasn't started.
    RunStarts();

    fixedAccumulator_ += t.deltaTime;
    const float frameDelta = t.deltaTime;
    // With a fixed step of 0.02 and a frame of 0.05 this runs twice and carries 0.01 over. The
    // small tolerance keeps rounding from putting off a step that is due.
    for (int steps = 0; fixedAccumulator_ + 1e-6 >= t.fixedDeltaTime && steps < 8; ++steps) {
        fixedAccumulator_ -= t.fixedDeltaTime;
        t.inFixedStep = true;
        // Code that reads deltaTime in a fixed step gets that step's length; the frame's own value
        // is put back after each one.
        t.deltaTime = t.fixedDeltaTime;
        ForEachLive(0, [](Component& c) { c.FixedUpdate(); });
        routines_->Tick(RoutinePhase::FixedStep);
        t.inFixedStep = false;
        t.deltaTime = frameDelta;
    }
    // A frame of 0.5 with steps of 0.02 runs eight of them and has 0.34 left. Carrying that over
    // would make the next frames slow as well.
    if (fixedAccumulator_ > t.fixedDeltaTime) fixedAccumulator_ = 0;  // dropped a long frame

    ForEachLive(1, [](Component& c) { c.Update(); });
    routines_->Tick(RoutinePhase::Update);
    tweens_->Tick(t.deltaTime, t.unscaledDeltaTime);
    // Runs after routines and tweens, so LateUpdate sees what they moved in this frame.
    ForEachLive(2, [](Component& c) { c.LateUpdate(); });
    gui_->Run();
    routines_->Tick(RoutinePhase::EndOfFrame);

    for (auto it = loads_.begin(); it != loads_.end();) {
        auto& op = *it;
        // From 0 the progress goes to 0.3, 0.6 and 0.9 over three frames, and the fourth builds
        // the scene. It stays at 0.9 for as long as allowSceneActivation is false.
        if (op->progress_ < 0.9f) {
            op->progress_ = std::min(0.9f, op->progress_ + 0.3f);
            ++it;
        } else if (op->allowSceneActivation) {
            // op refers to the element about to be erased; the copy keeps the operation alive for
            // the switch and its callback.
            auto keep = op;
            it = loads_.erase(it);
            SwitchScene(keep->scene_, keep->mode_);
            keep->progress_ = 1;
            keep->done_ = true;
            if (keep->completed) Guarded("scene load callback", keep->completed);
        } else {
            ++it;
        }
    }
    if (!pendingScene_.empty()) {
        std::string name;
        // Emptied before the switch: a LoadScene called by the builder is still within the frame,
        // so it notes its name here for the next one.
        name.swap(pendingScene_);
        SwitchScene(name);
    }
    // Follows the scene switches, so assets that only the closed scene held can be let go in this
    // frame. Those of objects destroyed by RunDestroys have to wait for the next.
    TickAssetRequests();
    RunDestroys();
    SweepFrameList();
    // What the frame changed reaches the disk now, not only at a clean quit.
    prefs_->SaveIfDue(t.realtimeSinceStartup);
    inFrame_ = false;
}

void Engine::QueueDestroy(Object* object, float delaySeconds) {
    if (auto* so = dynamic_cast<SceneObject*>(object)) {
        if (so->destroyed_) return;
        // Only a destruction without delay marks the object as queued.
        if (delaySeconds <= 0) so->destroyQueued_ = true;
    }
    // Counted in scaled time, so a delay stands still while timeScale is 0. Without a delay the
    // object goes at the end of this frame, or of the next Step when called between frames.
    destroys_.push_back({Ref<Object>(object), time_.time + delaySeconds});
}

void Engine::RunDestroys() {
    // What is due is taken out first, because callbacks run by DestroyNow may queue more; that
    // waits for the next frame. The Ref is tested again below, as an earlier destruction may have
    // taken the object along, such as a child with its parent.
    std::vector<PendingDestroy> due;
    for (auto it = destroys_.begin(); it != destroys_.end();) {
        if (!it->object) {
            it = destroys_.erase(it);
        } else if (it->dueAt <= time_.time + 1e-9) {
            due.push_back(*it);
            it = destroys_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& d : due)
        if (Object* o = d.object.get()) DestroyNow(o);
}

void Engine::DestroyNow(Object* object) {
    if (auto* c = dynamic_cast<Component*>(object)) {
        if (c->destroyed_) return;
        SceneObject* owner = c->owner_;
        // A Transform goes only together with its owner, which is marked destroyed by then.
        if (owner && c == owner->transform_ && !owner->destroyed_) {
            LogError("A Transform can't be destroyed on its own: " + c->name());
            return;
        }
        if (c->enabledCalled_) {
            // Cleared before the call, so OnDisable isn't called a second time if the callback
            // comes back here.
            c->enabledCalled_ = false;
            Guarded("OnDisable of " + c->name(), [&] { c->OnDisable(); });
        }
        // Set before OnDestroy, so destroying the component again from there does nothing.
        // OnDestroy is called only if the component had awoken.
        c->destroyed_ = true;
        ++c->activationEpoch_;
        if (c->awoken_) Guarded("OnDestroy of " + c->name(), [&] { c->OnDestroy(); });
        if (owner && !owner->destroyed_) {
            auto& list = owner->components_;
            auto it =
                std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
            if (it != list.end()) list.erase(it);  // deletes c
        }
        return;
    }
    auto* so = dynamic_cast<SceneObject*>(object);
    if (!so || so->destroyed_) return;

    // Callbacks first for the whole tree (pre-order), then the tree goes in one piece.
    struct Walk {
        static void Disable(SceneObject* o) {
            for (auto& c : o->components_) {
                if (c->enabledCalled_) {
                    c->enabledCalled_ = false;
                    Component* raw = c.get();
                    Guarded("OnDisable of " + raw->name(), [&] { raw->OnDisable(); });
                }
            }
            for (std::size_t i = 0; i < o->children_.size(); ++i)
                Disable(o->children_[i].get());
        }
        static void Mark(SceneObject* o) {
            o->destroyed_ = true;
            for (auto& c : o->components_) {
                c->destroyed_ = true;
                ++c->activationEpoch_;
            }
            for (auto& k : o->children_)
                Mark(k.get());
        }
        static void Notify(SceneObject* o) {
            for (std::size_t i = 0; i < o->components_.size(); ++i) {
                Component* raw = o->components_[i].get();
                if (raw->awoken_) Guarded("OnDestroy of " + raw->name(), [&] { raw->OnDestroy(); });
            }
            for (std::size_t i = 0; i < o->children_.size(); ++i)
                Notify(o->children_[i].get());
        }
    };
    // An OnDisable may itself destroy this object or one above it. The Ref and the flag show that,
    // and there is then nothing left to do.
    Ref<SceneObject> ref(so);
    Walk::Disable(so);
    if (!ref || so->destroyed_) return;
    // The whole tree is marked before the first OnDestroy runs, so each callback finds all of it
    // destroyed, whatever its place in the tree.
    Walk::Mark(so);
    Walk::Notify(so);
    if (!ref) return;
    // Erasing the owning pointer from the parent's or the scene's list frees the object with its
    // components and children.
    if (so->parent_) {
        auto& list = so->parent_->children_;
        auto it =
            std::find_if(list.begin(), list.end(), [so](const auto& p) { return p.get() == so; });
        if (it != list.end()) list.erase(it);
    } else if (so->scene_) {
        auto& list = so->scene_->roots_;
        auto it =
            std::find_if(list.begin(), list.end(), [so](const auto& p) { return p.get() == so; });
        if (it != list.end()) list.erase(it);
    }
}

// Tells the active, enabled components of both scenes. The preferences are saved after the
// callbacks, so what these write on pausing is saved too.
void Engine::SetApplicationPaused(bool paused) {
    for (Scene* s : loadedScenes())
        for (auto& root : s->roots_)
            for (Component* c : root->GetComponentsInChildren<Component>(false))
                if (c->isActiveAndEnabled()) {
                    Guarded("OnApplicationPause of " + c->name(),
                            [&] { c->OnApplicationPause(paused); });
                }
    // A paused app may be killed without another word, as a phone does.
    if (paused) prefs_->Save();
}

}  // namespace engine
