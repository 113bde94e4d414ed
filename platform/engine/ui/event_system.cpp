#include "platform/engine/ui/event_system.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <typeinfo>

#include "platform/engine/engine.h"
#include "platform/engine/gui.h"
#include "platform/engine/input.h"
#include "platform/engine/transform.h"
#include "platform/engine/ui/mask.h"

namespace engine {
namespace {

// The line through the screen point along the screen's depth, in some object's space.
// While nothing on the way down is turned it stays along z and is kept as just its 2D point:
// a line's origin may slide along it and its direction may scale without changing the hit.
struct Ray {
    Vector3 origin;
    Vector3 direction{0, 0, 1};
    bool straight = true;  // direction along z; origin.z is 0

    // The same line in the space of a child placed by its transform.
    Ray Into(const Transform& child, Vector3 position) const {
        Vector3 e = child.localEulerAngles(), s = child.localScale();
        // Depth and its scale don't move a line along z, so a flattened object still takes hits.
        if (straight && e == Vector3{} && s.x != 0 && s.y != 0)
            return {{(origin.x - position.x) / s.x, (origin.y - position.y) / s.y, 0}};
        Matrix inv = Matrix::TRS(position, e, s).Inverse();
        return General(inv.MultiplyPoint(origin), inv.MultiplyVector(direction));
    }
    static Ray General(Vector3 origin, Vector3 direction) {
        bool alongZ = direction.x == 0 && direction.y == 0 && direction.z != 0;
        return alongZ ? Ray{{origin.x, origin.y, 0}} : Ray{origin, direction, false};
    }
    // Where it meets the object's plane; false when it runs along it.
    bool Hit(Vector2* local) const {
        if (straight) {
            *local = origin.xy();
            return true;
        }
        if (std::fabs(direction.z) < 1e-6f) return false;
        float t = -origin.z / direction.z;
        *local = {origin.x + direction.x * t, origin.y + direction.y * t};
        return true;
    }
};

// Casts remembered per dynamic type: a full cast for every component of a large tree costs
// more than all the rest of a raycast. Valid for single-inheritance steps (static_cast).
template <class To>
class CastMemo {
  public:
    template <class From>
    To* Cast(From* p) {
        const std::type_info* type = &typeid(*p);
        if (type != last_.type) last_ = Find(type, dynamic_cast<To*>(p) != nullptr);
        return last_.matches ? static_cast<To*>(p) : nullptr;
    }

  private:
    struct Entry {
        const std::type_info* type = nullptr;
        bool matches = false;
    };
    Entry Find(const std::type_info* type, bool matches) {
        for (std::size_t i = 0; i < count_; ++i)
            if (memo_[i].type == type) return memo_[i];
        if (count_ < memo_.size()) memo_[count_++] = {type, matches};
        return {type, matches};
    }
    Entry last_;
    std::array<Entry, 24> memo_{};
    std::size_t count_ = 0;
};

struct Walker {
    Vector2 screen;
    Canvas* canvas;
    std::vector<RaycastResult>* out;
    CastMemo<UiComponent> uiCast;
    CastMemo<RectTransform> rectCast;

    // Reverse drawing order: children last to first (each before its parent), then the
    // object itself, so the first hit found is the top-most.
    void Visit(SceneObject* o, const Ray& ray, const Rect& rect, bool blocked) {
        const Component* transform = o->transform();
        Graphic* graphics[4];
        int graphicCount = 0;
        bool clips = false, clipsWithGraphic = false;
        for (auto& owned : o->components()) {
            Component* c = owned.get();
            if (c == transform || !c->enabled()) continue;
            auto* ui = uiCast.Cast(c);
            if (!ui) continue;
            switch (ui->uiKind()) {
                case UiComponent::Kind::Graphic:
                    if (graphicCount < 4) graphics[graphicCount++] = static_cast<Graphic*>(ui);
                    break;
                case UiComponent::Kind::CanvasGroup: {
                    auto* g = static_cast<CanvasGroup*>(ui);
                    blocked =
                        g->ignoreParentGroups ? !g->blocksRaycasts : blocked || !g->blocksRaycasts;
                    break;
                }
                case UiComponent::Kind::Mask:
                    clipsWithGraphic = true;
                    break;
                case UiComponent::Kind::RectMask:
                    clips = true;
                    break;
                case UiComponent::Kind::Other:
                    break;
            }
        }
        clips = clips || (clipsWithGraphic && graphicCount > 0);

        Vector2 local;
        const bool inside = ray.Hit(&local) && rect.Contains(local);
        if (clips && !inside) return;

        const auto& children = o->children();
        for (std::size_t i = children.size(); i-- > 0;) {
            SceneObject* child = children[i].get();
            if (!child->activeSelf() || child->destroyed()) continue;
            Transform* t = child->transform();
            if (RectTransform* rt = rectCast.Cast(t))
                Visit(child, ray.Into(*rt, rt->LocalPositionIn(rect)), rt->RectIn(rect), blocked);
            else
                Visit(child, ray.Into(*t, t->localPosition()), Rect{}, blocked);
        }

        if (blocked || !inside) return;
        for (int k = graphicCount; k-- > 0;) {
            Graphic* g = graphics[k];
            if (!g->raycastTarget()) continue;
            if (const RaycastFilter* f = g->raycastFilter(); f && !f->IsRaycastLocationValid(local))
                continue;
            out->push_back({g, o, canvas, screen});
        }
    }
};

}  // namespace

void RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>* out) {
    out->clear();
    for (Canvas* canvas : Engine::Get().eventSystems().CanvasesTopFirst()) {
        RectTransform* rt = canvas->rectTransform();
        if (!rt) continue;
        Walker w{screenPoint, canvas, out, {}, {}};
        // A canvas nested in a group that blocks no raycasts takes none either.
        bool blocked = false;
        for (SceneObject* p = canvas->gameObject()->parent(); p; p = p->parent()) {
            auto* g = p->GetComponent<CanvasGroup>();
            if (!g || !g->isActiveAndEnabled()) continue;
            blocked = blocked || !g->blocksRaycasts;
            if (g->ignoreParentGroups) break;
        }
        Matrix toLocal = rt->worldToLocalMatrix();
        Ray ray = Ray::General(toLocal.MultiplyPoint({screenPoint.x, screenPoint.y, 0}),
                               toLocal.MultiplyVector({0, 0, 1}));
        w.Visit(canvas->gameObject(), ray, rt->rect(), blocked);
    }
}

std::vector<RaycastResult> RaycastAll(Vector2 screenPoint) {
    std::vector<RaycastResult> out;
    RaycastAll(screenPoint, &out);
    return out;
}

// ---- EventSystem ----

void EventSystem::Describe(ClassBuilder<EventSystem>& c) {
    c.field("pixelDragThreshold", &EventSystem::pixelDragThreshold);
}

EventSystem* EventSystem::current() {
    Engine* e = Engine::Current();
    return e ? e->eventSystems().current() : nullptr;
}

void EventSystem::OnEnable() {
    Engine::Get().eventSystems().Add(this);
}

void EventSystem::OnDisable() {
    pointers_.clear();
    Engine::Get().eventSystems().Remove(this);
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    const Input& in = Engine::Get().input();
    Vector2 position;
    if (pointerId < 0) {
        position = in.current().mousePosition;
    } else {
        auto it = std::find_if(in.touches().begin(), in.touches().end(),
                               [&](const Touch& t) { return t.fingerId == pointerId; });
        if (it == in.touches().end()) return false;
        position = it->position;
    }
    return !RaycastAll(position).empty();
}

PointerEventData* EventSystem::Find(int id) {
    for (auto& p : pointers_)
        if (p.pointerId == id) return &p;
    return nullptr;
}

void EventSystem::Process() {
    const Input& in = Engine::Get().input();
    const InputSnapshot& now = in.current();
    const InputSnapshot& before = in.previous();
    // A press that began on the GUI is the GUI's until it is released.
    const GuiSystem& gui = Engine::Get().gui();
    if ((now.mouseHeld || before.mouseHeld) && !gui.holdsPointer(-1))
        ProcessPointer(-1, now.mousePosition, now.mouseHeld && !before.mouseHeld, !now.mouseHeld);
    // Copied: a handler may change the input's lists while they run.
    std::vector<Touch> touches = in.touches();
    for (const Touch& t : touches)
        if (!gui.holdsPointer(t.fingerId))
            ProcessPointer(t.fingerId, t.position, t.phase == TouchPhase::Began,
                           t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled);
}

void EventSystem::ProcessPointer(int id, Vector2 position, bool pressed, bool released) {
    // Worked on as a copy: a handler may disable this system, which drops its pointers.
    PointerEventData d;
    if (pressed) {
        d.pointerId = id;
        d.position = position;
        Press(d);
    } else {
        const PointerEventData* held = Find(id);
        if (!held) return;  // pressed while another system was current, or before any was
        d = *held;
        d.delta = position - d.position;
        d.position = position;
        Move(d);
        if (released) Release(d);
    }
    std::erase_if(pointers_, [id](const PointerEventData& p) { return p.pointerId == id; });
    if (!released && isActiveAndEnabled()) pointers_.push_back(d);
}

void EventSystem::Press(PointerEventData& d) {
    d.pressPosition = d.position;
    d.delta = {};
    d.eligibleForClick = true;
    d.dragging = false;
    RaycastAll(d.position, &hits_);
    d.pointerCurrentRaycast = hits_.empty() ? RaycastResult{} : hits_.front();
    d.pointerPressRaycast = d.pointerCurrentRaycast;
    SceneObject* target = d.pointerCurrentRaycast.gameObject.get();
    d.rawPointerPress = target;
    if (!target) return;
    SceneObject* down = FindEventHandler<IPointerDownHandler>(target);
    d.pointerPress = down ? down : FindEventHandler<IPointerClickHandler>(target);
    d.pointerDrag = FindEventHandler<IDragHandler>(target);
    if (down) ExecuteEvent(down, d, &IPointerDownHandler::OnPointerDown);
}

void EventSystem::Move(PointerEventData& d) {
    SceneObject* drag = d.pointerDrag.get();
    if (!drag) return;
    if (!d.dragging) {
        float threshold = static_cast<float>(pixelDragThreshold);
        Vector2 moved = d.position - d.pressPosition;
        if (moved.x * moved.x + moved.y * moved.y <= threshold * threshold) return;
        d.dragging = true;
        d.eligibleForClick = false;
        ExecuteEvent(drag, d, &IBeginDragHandler::OnBeginDrag);
        // The drag takes the pointer over: what was pressed is let go without a click.
        if (SceneObject* press = d.pointerPress.get(); press && press != drag) {
            ExecuteEvent(press, d, &IPointerUpHandler::OnPointerUp);
            d.pointerPress = nullptr;
        }
        drag = d.pointerDrag.get();
        if (!drag) return;
    }
    if (d.delta != Vector2{}) ExecuteEvent(drag, d, &IDragHandler::OnDrag);
}

void EventSystem::Release(PointerEventData& d) {
    RaycastAll(d.position, &hits_);
    d.pointerCurrentRaycast = hits_.empty() ? RaycastResult{} : hits_.front();
    SceneObject* top = d.pointerCurrentRaycast.gameObject.get();
    SceneObject* clickHandler = top ? FindEventHandler<IPointerClickHandler>(top) : nullptr;
    if (SceneObject* press = d.pointerPress.get()) {
        ExecuteEvent(press, d, &IPointerUpHandler::OnPointerUp);
        if (d.eligibleForClick && clickHandler == d.pointerPress.get())
            ExecuteEvent(clickHandler, d, &IPointerClickHandler::OnPointerClick);
    }
    if (d.dragging)
        if (SceneObject* drag = d.pointerDrag.get())
            ExecuteEvent(drag, d, &IEndDragHandler::OnEndDrag);
}

// ---- EventSystemHub ----

void EventSystemHub::Process() {
    for (std::size_t i = 0; i < canvases_.size(); ++i)
        if (Canvas* c = canvases_[i].get()) c->RefreshIfChanged();
    if (EventSystem* system = current()) system->Process();
}

EventSystem* EventSystemHub::current() const {
    for (auto it = systems_.rbegin(); it != systems_.rend(); ++it)
        if (EventSystem* s = it->get(); s && s->isActiveAndEnabled()) return s;
    return nullptr;
}

void EventSystemHub::Add(EventSystem* system) {
    Remove(system);
    systems_.emplace_back(system);
}

void EventSystemHub::Remove(EventSystem* system) {
    std::erase_if(systems_,
                  [system](const Ref<EventSystem>& r) { return !r || r.get() == system; });
}

void EventSystemHub::AddCanvas(Canvas* canvas) {
    RemoveCanvas(canvas);
    canvases_.emplace_back(canvas);
}

void EventSystemHub::RemoveCanvas(Canvas* canvas) {
    std::erase_if(canvases_, [canvas](const Ref<Canvas>& r) { return !r || r.get() == canvas; });
}

const std::vector<Canvas*>& EventSystemHub::CanvasesTopFirst() {
    ordered_.clear();
    for (auto& ref : canvases_)
        if (Canvas* c = ref.get(); c && c->isActiveAndEnabled() && c->isRootCanvas())
            ordered_.push_back(c);
    // Later-enabled first among equals, then a stable sort keeps that within each order.
    std::reverse(ordered_.begin(), ordered_.end());
    std::stable_sort(ordered_.begin(), ordered_.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder > b->sortingOrder;
    });
    return ordered_;
}

}  // namespace engine
