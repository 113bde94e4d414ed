// Scene objects and the components that give them behaviour.
//
// Lifecycle of a component (each step caught: an exception is logged and the run goes on):
//   Awake      once, when the component first sits on an object active in the hierarchy
//              (at AddComponent, or when its object is first activated).
//   OnEnable   after Awake, and whenever it becomes active and enabled again.
//   Start      once, in the start phase of the frame after it became active and enabled,
//              before its first Update.
//   FixedUpdate / Update / LateUpdate   each frame, only while active and enabled and started.
//   OnDisable  when it stops being active and enabled (object deactivated, disabled,
//              destroyed).
//   OnDestroy  once, when it is destroyed, if it had woken.
// Routines hosted by a component stop when its object leaves the hierarchy's active state or
// when the component is destroyed; disabling the component alone keeps them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/object.h"

namespace engine {

class SceneObject;
class Transform;
class RectTransform;
class Scene;

class Component : public Object {
  public:
    Component() = default;
    ~Component() override;

    SceneObject* gameObject() const { return owner_; }
    Transform* transform() const;
    RectTransform* rectTransform() const;
    const std::string& name() const override;
    void set_name(std::string name) override;

    bool enabled() const { return enabled_; }
    void set_enabled(bool value);
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }
    bool destroyed() const { return destroyed_; }
    // Moves on whenever the object leaves the active hierarchy or the component dies;
    // routines and other hosted work compare it to know they must stop.
    std::uint32_t activationEpoch() const { return activationEpoch_; }

    static constexpr const char* kTypeName = "Component";
    // The registered type name (see TypeRegistry); empty for unregistered classes.
    virtual const char* typeName() const { return ""; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The frame steps. Overrides must not call these base versions: the base version marks
    // the step unused, so the engine stops calling it on this component.
    virtual void FixedUpdate() { unusedSteps_ |= kFixedStep; }
    virtual void Update() { unusedSteps_ |= kUpdateStep; }
    virtual void LateUpdate() { unusedSteps_ |= kLateStep; }
    // The GUI step (platform/engine/gui.h): after LateUpdate, twice a frame (layout, then
    // input and drawing), in the order components were enabled. Same rule as above.
    virtual void OnGUI() { unusedSteps_ |= kGuiStep; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}

    template <class T>
    T* GetComponent() const;

  protected:
    // For components that never take frame steps (transforms, graphics): the engine then
    // leaves them out of its frame loop altogether.
    void NoFrameSteps() { unusedSteps_ = kFixedStep | kUpdateStep | kLateStep | kGuiStep; }

  private:
    friend class SceneObject;
    friend class Engine;
    friend class GuiSystem;
    static constexpr std::uint8_t kFixedStep = 1, kUpdateStep = 2, kLateStep = 4, kGuiStep = 8;
    std::uint8_t unusedSteps_ = 0;
    std::size_t listIndex_[3] = {0, 0, 0};  // places in the engine's per-step frame lists
    std::uint8_t listed_ = 0;               // which of those lists hold it
    std::size_t guiSlot_ = static_cast<std::size_t>(-1);  // place in the GUI's list, if any
    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
    bool startQueued_ = false;
    bool destroyed_ = false;
    // The owner's activeInHierarchy, kept here so the frame loop reads one object, not two.
    bool ownerActive_ = false;
    std::uint32_t activationEpoch_ = 0;
};

class SceneObject : public Object {
  public:
    // A new object, active, at the end of the parent's children (or a root of the active
    // scene). With ui set it carries a RectTransform instead of a plain Transform.
    static SceneObject* Create(std::string name, SceneObject* parent = nullptr, bool ui = false);
    ~SceneObject() override;

    Transform* transform() const { return transform_; }
    RectTransform* rectTransform() const;

    SceneObject* parent() const { return parent_; }
    std::size_t childCount() const { return children_.size(); }
    SceneObject* GetChild(std::size_t index) const;
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
    void SetParent(SceneObject* parent, bool worldPositionStays = true);
    std::size_t GetSiblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    bool IsChildOf(const SceneObject* ancestor) const;  // true for itself too
    SceneObject* root();

    // A direct child by name, or a "a/b" path through children; inactive ones included.
    SceneObject* Find(std::string_view path) const;

    // A free label for lookups by kind rather than by name; empty unless set.
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag) { tag_ = std::move(tag); }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    Scene* scene() const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    // Adds an already-made component (for factories of the type registry).
    Component* AddComponent(std::unique_ptr<Component> component) {
        Component* raw = component.get();
        Attach(std::move(component));
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
        return out;
    }
    // Depth first, this object first; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& child : children_)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const SceneObject* o = this; o; o = o->parent_) {
            if (!includeInactive && !o->activeInHierarchy()) continue;
            if (auto* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const SceneObject* o = this; o; o = o->parent_) {
            if (!includeInactive && !o->activeInHierarchy()) continue;
            for (T* t : o->GetComponents<T>())
                out.push_back(t);
        }
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    bool destroyed() const { return destroyed_; }

    // The template node this object was made from (see template.h); opaque here.
    const std::shared_ptr<const void>& templateSource() const { return templateSource_; }
    void set_templateSource(std::shared_ptr<const void> source) {
        templateSource_ = std::move(source);
    }

  private:
    friend class Engine;
    friend class Component;
    friend class Scene;
    SceneObject() = default;
    void Attach(std::unique_ptr<Component> component);
    void ActivationChanged(bool nowActive);
    void SetHierarchyFlags(bool nowActive);
    void RunActivationCallbacks(bool nowActive);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (T* t : GetComponents<T>())
            out.push_back(t);
        for (auto& child : children_)
            child->CollectInChildren(out, includeInactive);
    }

    SceneObject* parent_ = nullptr;
    Scene* scene_ = nullptr;  // for roots; children take their root's
    Transform* transform_ = nullptr;
    std::string tag_;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<SceneObject>> children_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;  // kept up to date on every activation change
    bool destroyed_ = false;
    bool destroyQueued_ = false;
    std::shared_ptr<const void> templateSource_;
};

inline bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy();
}

template <class T>
T* Component::GetComponent() const {
    return owner_ ? owner_->GetComponent<T>() : nullptr;
}

// Deferred destroy: the object (with its children) or component goes at the end of the frame.
void Destroy(Object* object, float delaySeconds = 0);
void DestroyImmediate(Object* object);
// Moves a root object (or the root of the given object) to the scene kept across loads.
void DontDestroyOnLoad(SceneObject* object);

// First active object of that name in the loaded scenes (roots first, then depth first).
SceneObject* FindObjectByName(std::string_view name);
// First active and enabled component of type T in the loaded scenes.
template <class T>
T* FindObjectOfType();
template <class T>
std::vector<T*> FindObjectsOfType();

}  // namespace engine
