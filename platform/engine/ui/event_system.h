// Event systems: pointer events from the input to the top-most UI element under the pointer,
// and the graphic raycast that finds it.
//
// Each frame (Engine::Step, right after input polling) the current event system takes the
// primary mouse button as pointer -1 and each touch as its finger id:
//   press    the top-most hit; down goes to the nearest ancestor-or-self with a down handler,
//            which becomes pointerPress (else the nearest click handler does); the nearest
//            drag handler becomes pointerDrag.
//   move     once the pointer is more than pixelDragThreshold from the press, begin-drag and
//            then drag go to pointerDrag; a pressed object other than it gets up at once and
//            no click. Drag stays with pointerDrag wherever the pointer goes.
//   release  up to pointerPress; click to it when the release's top-most hit leads to the same
//            click handler and no drag began; end-drag to pointerDrag.
#pragma once

#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/registry.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/graphic.h"

namespace engine {

struct RaycastResult {
    Ref<Graphic> graphic;
    Ref<SceneObject> gameObject;
    Ref<Canvas> canvas;  // the root canvas of the graphic
    Vector2 screenPosition;
    bool isValid() const { return gameObject != nullptr; }
};

// Every graphic under the screen point (pixels, origin bottom-left), top-most first: root
// canvases by sortingOrder, then within a canvas the reverse of the drawing order (later
// siblings and children over earlier). A graphic counts when active and enabled, with
// raycastTarget on, the point in its rect and passing its filter, inside every Mask and
// RectMask2D above it, and not under a CanvasGroup that blocks no raycasts. Alpha is ignored.
std::vector<RaycastResult> RaycastAll(Vector2 screenPoint);
// The same into a list the caller keeps, so its storage is reused.
void RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>* out);

struct PointerEventData {
    int pointerId = -1;  // -1 the mouse, else the finger id
    int button = 0;      // only the primary button exists
    Vector2 position;
    Vector2 delta;  // since the last frame
    Vector2 pressPosition;
    RaycastResult pointerCurrentRaycast;  // at the press and at the release
    RaycastResult pointerPressRaycast;
    Ref<SceneObject> pointerPress;     // took the press
    Ref<SceneObject> rawPointerPress;  // the top-most hit at the press
    Ref<SceneObject> pointerDrag;      // takes the drag events
    bool dragging = false;
    bool eligibleForClick = false;
};

class IPointerDownHandler {
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
  public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
  public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
  public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
  public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

// The nearest object, from the given one up, with an active and enabled component that
// implements the handler H.
template <class H>
SceneObject* FindEventHandler(SceneObject* from) {
    for (SceneObject* o = from; o; o = o->parent())
        for (auto& c : o->components())
            if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) return o;
    return nullptr;
}

// Calls the handler on every active and enabled component of the object that implements it;
// an exception ends only that call and is logged. False when none did.
template <class H>
bool ExecuteEvent(SceneObject* target, PointerEventData& data, void (H::*fn)(PointerEventData&)) {
    if (!target) return false;
    std::vector<Ref<Component>> handlers;
    for (auto& c : target->components())
        if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) handlers.emplace_back(c.get());
    for (auto& ref : handlers) {
        Component* c = ref.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        try {
            (dynamic_cast<H*>(c)->*fn)(data);
        } catch (const std::exception& e) {
            LogException(e.what(), "pointer event on " + c->name());
        }
    }
    return !handlers.empty();
}

class EventSystem : public Component {
    ENGINE_TYPE(EventSystem, Component)
  public:
    static void Describe(ClassBuilder<EventSystem>& c);
    // The most recently enabled active event system; none when there is none.
    static EventSystem* current();

    int pixelDragThreshold = 10;

    // Whether the pointer (-1 the mouse, else a finger id) is over a graphic taking hits.
    bool IsPointerOverGameObject(int pointerId = -1) const;
    // This frame's pointer events; the hub runs it for the current system.
    void Process();

    void OnEnable() override;
    void OnDisable() override;

  private:
    void ProcessPointer(int id, Vector2 position, bool pressed, bool released);
    void Press(PointerEventData& d);
    void Move(PointerEventData& d);
    void Release(PointerEventData& d);
    PointerEventData* Find(int id);

    std::vector<PointerEventData> pointers_;  // held ones
    std::vector<RaycastResult> hits_;
};

// The engine's event systems and root canvases (Engine::eventSystems()).
class EventSystemHub {
  public:
    // Fits canvases to a changed screen, then sends this frame's pointer events through the
    // current event system.
    void Process();
    EventSystem* current() const;
    // Every enabled event system, in the order enabled.
    const std::vector<Ref<EventSystem>>& systems() const { return systems_; }

    // For EventSystem and Canvas as they are enabled and disabled.
    void Add(EventSystem* system);
    void Remove(EventSystem* system);
    void AddCanvas(Canvas* canvas);
    void RemoveCanvas(Canvas* canvas);
    // Active root canvases, the top-most first.
    const std::vector<Canvas*>& CanvasesTopFirst();

  private:
    std::vector<Ref<EventSystem>> systems_;  // in the order enabled
    std::vector<Ref<Canvas>> canvases_;      // in the order enabled
    std::vector<Canvas*> ordered_;
};

}  // namespace engine
