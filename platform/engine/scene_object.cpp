/*
 * Keeps the tree of scene objects and runs the wake, enable and disable callbacks of their
 * components. A parent owns its children and components, and a scene owns its roots, so moving an
 * object means moving its unique_ptr between lists. Adding a component, switching one on or off,
 * toggling an object and changing its parent all work on the same per-component flags. Those are
 * written before the callback they describe, because a callback may call back into this code.
 * Start and deferred destruction are queued on Engine.
 */
#include "platform/engine/scene_object.h"

#include <algorithm>
#include <exception>

#include "platform/engine/engine.h"
#include "platform/engine/gui.h"
#include "platform/engine/log.h"
#include "platform/engine/transform.h"

namespace engine {
namespace {

// Runs one lifecycle step and logs whatever it throws with the step and the component's name, so
// one failing component doesn't stop the callbacks of the others.
template <class Fn>
void Guarded(Component* c, const char* step, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        LogException(e.what(), std::string(step) + " of " + c->name());
    } catch (...) {
        LogException("unknown exception", std::string(step) + " of " + c->name());
    }
}

}  // namespace

// ---- Component ----

Transform* Component::transform() const {
    return owner_ ? owner_->transform() : nullptr;
}
RectTransform* Component::rectTransform() const {
    return owner_ ? owner_->rectTransform() : nullptr;
}

const std::string& Component::name() const {
    static const std::string empty;
    return owner_ ? owner_->name() : empty;
}

void Component::set_name(std::string name) {
    if (owner_) owner_->set_name(std::move(name));
}

Component::~Component() {
    // A nonzero listed_ means the engine's frame lists still refer to this component, so it has to
    // leave them before its memory goes.
    if (listed_)
        if (Engine* e = Engine::Current()) e->UnlistComponent(this, listed_);
}

void Component::set_enabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // On an inactive object only the flag changes; RunActivationCallbacks reads it once the object
    // is activated.
    if (!owner_ || !owner_->activeInHierarchy() || destroyed_) return;
    if (value) {
        if (!awoken_) {
            awoken_ = true;
            Guarded(this, "Awake", [&] { Awake(); });
        }
        // Awake may have switched the component off again, so enabled_ is read afresh.
        if (!enabledCalled_ && enabled_) {
            enabledCalled_ = true;
            Guarded(this, "OnEnable", [&] { OnEnable(); });
            Engine::Get().gui().Enlist(this);
        }
        if (!started_) Engine::Get().QueueStart(this);
    } else if (enabledCalled_) {
        enabledCalled_ = false;
        Guarded(this, "OnDisable", [&] { OnDisable(); });
    }
}

// ---- SceneObject ----

SceneObject* SceneObject::Create(std::string name, SceneObject* parent, bool ui) {
    std::unique_ptr<SceneObject> obj(new SceneObject());
    obj->name_ = std::move(name);
    SceneObject* raw = obj.get();
    if (parent) {
        raw->parent_ = parent;
        // The link and the inherited flag come before the transform is added, because Attach reads
        // activeInHierarchy_ to decide whether to wake a component.
        raw->activeInHierarchy_ = parent->activeInHierarchy_;
        parent->children_.push_back(std::move(obj));
    } else {
        Engine::Get().AddRoot(std::move(obj), nullptr);
    }
    if (ui)
        raw->transform_ = raw->AddComponent<RectTransform>();
    else
        raw->transform_ = raw->AddComponent<Transform>();
    return raw;
}

SceneObject::~SceneObject() = default;

RectTransform* SceneObject::rectTransform() const {
    return dynamic_cast<RectTransform*>(transform_);
}

SceneObject* SceneObject::GetChild(std::size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

Scene* SceneObject::scene() const {
    const SceneObject* o = this;
    while (o->parent_)
        o = o->parent_;
    return o->scene_;
}

SceneObject* SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_)
        o = o->parent_;
    return o;
}

bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

// Goes down one level per path piece, taking the first live child of that name and never going
// back to try a same-named sibling. For "a/b" the first pass moves cur to a and cuts the path to
// "b"; the second finds b and stops, as no slash is left. An empty path gives null.
SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view piece = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (auto& c : cur->children_)
            if (!c->destroyed_ && c->name_ == piece) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return cur == this ? nullptr : const_cast<SceneObject*>(cur);
}

std::size_t SceneObject::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene()->roots_;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return i;
    return 0;
}

void SceneObject::SetSiblingIndex(std::size_t index) {
    auto& list = parent_ ? parent_->children_ : scene()->roots_;
    std::size_t from = GetSiblingIndex();
    // The index is the final place, counted after the removal, and is capped at the last slot. In
    // A, B, C, D, moving A to 2 first leaves B, C, D and then inserts before D, giving B, C, A, D.
    index = std::min(index, list.size() - 1);
    if (from == index) return;
    auto self = std::move(list[from]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
}

void SceneObject::SetAsLastSibling() {
    auto& list = parent_ ? parent_->children_ : scene()->roots_;
    SetSiblingIndex(list.size() - 1);
}

void SceneObject::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // IsChildOf counts the object itself, so this also refuses an object as its own parent; a
    // cycle would leave root() and scene() climbing forever.
    if (parent && parent->IsChildOf(this)) {
        LogError("SetParent: an object can't become a child of its own descendant: " + name_);
        return;
    }
    bool wasActive = activeInHierarchy();
    Vector3 worldPos = transform_->position();
    Vector3 worldEuler = transform_->eulerAngles();
    Vector3 worldScale = transform_->lossyScale();

    std::unique_ptr<SceneObject> self;
    if (parent_) {
        auto& list = parent_->children_;
        auto it = std::find_if(list.begin(), list.end(),
                               [this](const auto& p) { return p.get() == this; });
        self = std::move(*it);
        list.erase(it);
    } else {
        self = Engine::Get().TakeRoot(this);
    }
    Scene* oldScene = scene_;
    scene_ = nullptr;
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(std::move(self));
    } else {
        Engine::Get().AddRoot(std::move(self), oldScene);
    }
    transform_->ParentChanged();
    if (worldPositionStays) {
        Vector3 parentEuler = parent ? parent->transform_->eulerAngles() : Vector3{};
        Vector3 parentScale = parent ? parent->transform_->lossyScale() : Vector3::One();
        transform_->set_localEulerAngles(worldEuler - parentEuler);
        // Local scale is world scale over parent scale: 6 under a parent of 2 becomes 3. A parent
        // scale of 0 can't be divided out, so the world value is kept as the local one.
        auto safeDiv = [](float a, float b) { return b == 0 ? a : a / b; };
        transform_->set_localScale({safeDiv(worldScale.x, parentScale.x),
                                    safeDiv(worldScale.y, parentScale.y),
                                    safeDiv(worldScale.z, parentScale.z)});
        transform_->set_position(worldPos);
    }
    bool nowActive = activeSelf_ && (!parent || parent->activeInHierarchy_);
    if (wasActive != nowActive) ActivationChanged(nowActive);
}

void SceneObject::SetActive(bool value) {
    if (activeSelf_ == value || destroyed_) return;
    bool was = activeInHierarchy_;
    activeSelf_ = value;
    // An object switched on under an inactive parent stays inactive in the hierarchy, so only
    // activeSelf_ changes and no callback runs until the parent is activated.
    bool now = value && (!parent_ || parent_->activeInHierarchy_);
    if (was != now) ActivationChanged(now);
}

void SceneObject::ActivationChanged(bool nowActive) {
    // The whole subtree's flags change first, so callbacks see a consistent tree.
    SetHierarchyFlags(nowActive);
    RunActivationCallbacks(nowActive);
}

// Passes over children that are switched off themselves: their flag is already false and stays so
// whatever happens above.
void SceneObject::SetHierarchyFlags(bool nowActive) {
    activeInHierarchy_ = nowActive;
    for (auto& c : components_)
        c->ownerActive_ = nowActive;
    for (auto& c : children_)
        if (c->activeSelf_) c->SetHierarchyFlags(nowActive);
}

void SceneObject::RunActivationCallbacks(bool nowActive) {
    // Components first, then children in sibling order; a callback may change the tree, so
    // walk copies of handles.
    std::vector<Ref<Component>> comps;
    comps.reserve(components_.size());
    for (auto& c : components_)
        comps.emplace_back(c.get());
    for (auto& ref : comps) {
        Component* c = ref.get();
        if (!c || c->destroyed_) continue;
        if (nowActive) {
            // An earlier component's callback may have deactivated this object; the remaining
            // components must then not be woken.
            if (!activeInHierarchy()) break;
            if (!c->awoken_) {
                c->awoken_ = true;
                Guarded(c, "Awake", [&] { c->Awake(); });
            }
            if (c->enabled_ && !c->enabledCalled_) {
                c->enabledCalled_ = true;
                Guarded(c, "OnEnable", [&] { c->OnEnable(); });
                Engine::Get().gui().Enlist(c);
            }
            if (c->enabled_ && !c->started_) Engine::Get().QueueStart(c);
        } else {
            // Raised for disabled components too, because hosted routines stop with the object and
            // not with the enabled flag.
            ++c->activationEpoch_;
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                Guarded(c, "OnDisable", [&] { c->OnDisable(); });
            }
        }
    }
    std::vector<Ref<SceneObject>> kids;
    kids.reserve(children_.size());
    for (auto& c : children_)
        kids.emplace_back(c.get());
    for (auto& ref : kids) {
        SceneObject* k = ref.get();
        // Callbacks may have destroyed, switched off, moved or already flipped a child, so each
        // one is checked again before its subtree is walked.
        if (k && k->activeSelf_ && k->parent_ == this && k->activeInHierarchy_ == nowActive)
            k->RunActivationCallbacks(nowActive);
    }
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->owner_ = this;
    c->ownerActive_ = activeInHierarchy_;
    components_.push_back(std::move(component));
    Engine::Get().RegisterComponent(c);
    // On an inactive object the component is only stored and registered; its Awake waits for
    // RunActivationCallbacks.
    if (!activeInHierarchy()) return;
    c->awoken_ = true;
    Guarded(c, "Awake", [&] { c->Awake(); });
    // Awake may destroy the component or deactivate the object, and OnEnable must not follow in
    // either case.
    if (c->destroyed_ || !activeInHierarchy()) return;
    if (c->enabled_) {
        c->enabledCalled_ = true;
        Guarded(c, "OnEnable", [&] { c->OnEnable(); });
        Engine::Get().gui().Enlist(c);
        if (!c->started_) Engine::Get().QueueStart(c);
    }
}

// ---- free functions ----

void Destroy(Object* object, float delaySeconds) {
    if (object) Engine::Get().QueueDestroy(object, delaySeconds);
}

void DestroyImmediate(Object* object) {
    if (object) Engine::Get().DestroyNow(object);
}

void DontDestroyOnLoad(SceneObject* object) {
    // The root is what moves, so the whole hierarchy around the object goes along, siblings
    // included.
    if (object) Engine::Get().MoveToKept(object->root());
}

// Searches one root's subtree to the end before the next root, so a deep match under the first
// root beats a later root of that name. An inactive or destroyed object hides everything below it.
SceneObject* FindObjectByName(std::string_view name) {
    struct Walk {
        static SceneObject* Find(SceneObject* o, std::string_view n) {
            if (!o->activeInHierarchy() || o->destroyed()) return nullptr;
            if (o->name() == n) return o;
            for (auto& c : o->children())
                if (auto* hit = Find(c.get(), n)) return hit;
            return nullptr;
        }
    };
    for (Scene* s : Engine::Get().loadedScenes())
        for (auto& root : s->roots())
            if (auto* hit = Walk::Find(root.get(), name)) return hit;
    return nullptr;
}

}  // namespace engine
