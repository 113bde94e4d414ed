// The UI tests' fixture: a canvas and an event system on a fresh engine, a mouse the test
// holds, and components that note the pointer events and bound calls they get.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/registry.h"
#include "platform/engine/template.h"
#include "platform/engine/transform.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/layout.h"
#include "platform/engine/ui/mask.h"
#include "platform/engine/ui/scroll_rect.h"
#include "platform/engine/ui/selectable.h"
#include "platform/engine/ui/ui_types.h"

namespace engine::ui_test {

using Names = std::vector<std::string>;

// Notes each pointer event it gets as "<object>.<event>".
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
  public:
    // The list is borrowed, not owned. Several recorders can share one, which is how a test sees
    // the order of events across objects.
    explicit Recorder(Names* log) : log_(log) {}
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    void OnPointerClick(PointerEventData&) override { Note("click"); }
    void OnBeginDrag(PointerEventData&) override { Note("beginDrag"); }
    void OnDrag(PointerEventData&) override { Note("drag"); }
    void OnEndDrag(PointerEventData&) override { Note("endDrag"); }

  private:
    // Puts the name in front, so a press on D is noted as "D.down".
    void Note(const char* what) { log_->push_back(name() + "." + what); }
    Names* log_;
};

// Only presses and clicks: no drag handler.
class Pressable : public Component,
                  public IPointerDownHandler,
                  public IPointerUpHandler,
                  public IPointerClickHandler {
  public:
    // Having no drag handler matters: a pointer may leave such an object and come back and still
    // click it, and a drag that starts on it can go to a parent that does handle drags.
    explicit Pressable(Names* log) : log_(log) {}
    void OnPointerDown(PointerEventData&) override { log_->push_back(name() + ".down"); }
    void OnPointerUp(PointerEventData&) override { log_->push_back(name() + ".up"); }
    void OnPointerClick(PointerEventData&) override { log_->push_back(name() + ".click"); }

  private:
    Names* log_;
};

// Only drags, like a scroll view.
class DragOnly : public Component,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
  public:
    explicit DragOnly(Names* log) : log_(log) {}
    void OnBeginDrag(PointerEventData&) override { log_->push_back(name() + ".beginDrag"); }
    void OnDrag(PointerEventData&) override { log_->push_back(name() + ".drag"); }
    void OnEndDrag(PointerEventData&) override { log_->push_back(name() + ".endDrag"); }

  private:
    Names* log_;
};

// Handlers a button binds by name.
class Menu : public Component {
    ENGINE_TYPE(Menu, Component)
  public:
    // The strings given here are the names a binding uses to find a handler, so they must match
    // the ones in the tests' JSON.
    static void Describe(ClassBuilder<Menu>& c) {
        c.handler("Btn_Start", &Menu::Btn_Start).handler("Btn_Level", &Menu::Btn_Level);
    }
    void Btn_Start() { calls.push_back("start"); }
    // The number shows what was passed: a bound 3 gives "level 3", a button call with no argument
    // "level 0", and a toggle switched on "level 1".
    void Btn_Level(int n) { calls.push_back("level " + std::to_string(n)); }
    // Separate from the fixture's log, so Take() doesn't empty it; a test clears it by hand.
    Names calls;
};

// Has no handlers; sits first on the target so the call must look past it.
class Bystander : public Component {
    ENGINE_TYPE(Bystander, Component)
};

// Resolves {"ref": "a/b"} from a root, as the template loader does.
class PathContext : public BindContext {
  public:
    explicit PathContext(SceneObject* root) : root_(root) {}
    // Gives null for anything but an object with a string under "ref". The checks run left to
    // right, so the key is read after it is known to exist. An empty path means the root itself,
    // and other paths are looked up from the root.
    SceneObject* ResolveObject(const Json& ref) override {
        if (!ref.is_object() || !ref.contains("ref") || !ref["ref"].is_string()) return nullptr;
        std::string path = ref["ref"].get<std::string>();
        return path.empty() ? root_ : root_->Find(path);
    }
    // These tests bind no assets, so each asset reference resolves to null.
    std::shared_ptr<Asset> ResolveAsset(const Json&, AssetType) override { return nullptr; }

  private:
    SceneObject* root_;
};

// A filter that refuses every point, whatever position it is asked about.
class RejectAll : public RaycastFilter {
  public:
    bool IsRaycastLocationValid(Vector2) const override { return false; }
};

// A UI object whose rect sits at r (from the parent rect's bottom-left corner).
inline SceneObject* Box(const std::string& name, SceneObject* parent, Rect r) {
    auto* o = SceneObject::Create(name, parent, true);
    RectTransform* rt = o->rectTransform();
    // With both anchors and the pivot at the bottom-left, the anchored position is the offset of
    // the box's own corner and the size delta is its full size. A box at {100, 100, 200, 80}
    // therefore spans x 100 to 300 and y 100 to 180 in its parent.
    rt->set_anchorMin({0, 0});
    rt->set_anchorMax({0, 0});
    rt->set_pivot({0, 0});
    rt->set_anchoredPosition({r.x, r.y});
    rt->set_sizeDelta({r.width, r.height});
    return o;
}

// Returns the Image, not the object, so callers go through gameObject() to add more components.
inline Image* ImageBox(const std::string& name, SceneObject* parent, Rect r) {
    return Box(name, parent, r)->AddComponent<Image>();
}

// Takes corner 0 as the bottom-left and corner 2 as the one opposite, so the result describes the
// object only while it isn't rotated.
inline Rect WorldRect(SceneObject* o) {
    Vector3 c[4];
    o->rectTransform()->GetWorldCorners(c);
    return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}

// Uses EXPECT, so a mismatch in one field still lets the others be compared and the test go on.
inline void ExpectRectNear(Rect actual, Rect expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

// Owns the engine and scripts its input. A test changes the held state, runs a frame so the engine
// can react, then compares what was logged. gtest builds a new fixture for each test, so objects
// and log entries don't carry over.
class UiTest : public ::testing::Test {
  protected:
    UiTest() {
        RegisterUiTypes();
        TypeRegistry::Get().Register<Menu>();
        TypeRegistry::Get().Register<Bystander>();
        canvas = MakeCanvas("Canvas", 0);
        system = SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
    }

    // The canvas has no parent. A higher order puts it in front: an overlay at 10 takes taps
    // before the main canvas at 0.
    SceneObject* MakeCanvas(const std::string& name, int order) {
        auto* o = SceneObject::Create(name, nullptr, true);
        o->AddComponent<Canvas>()->sortingOrder = order;
        return o;
    }
    // Keeps the order in which RaycastAll returns the hits.
    Names HitNames(Vector2 p) {
        Names out;
        for (auto& hit : RaycastAll(p))
            out.push_back(hit.gameObject->name());
        return out;
    }
    // Returns the log and leaves it empty, so each check covers what happened since the last call.
    Names Take() {
        Names out;
        out.swap(log);
        return out;
    }
    // A reference to the live state. What a test sets stays held over later frames until it is
    // changed, so fingers must be cleared to lift them.
    InputSnapshot& held() { return engine.input().manual().state; }
    void Frame() { engine.Step(0.016f); }
    // Sets button and position before the one frame, so the press lands at p and not where the
    // mouse was before.
    void Press(Vector2 p) {
        held().mouseHeld = true;
        held().mousePosition = p;
        Frame();
    }
    void MoveTo(Vector2 p) {
        held().mousePosition = p;
        Frame();
    }
    // Leaves the position alone, so the release happens wherever the pointer was last moved.
    void Release() {
        held().mouseHeld = false;
        Frame();
    }
    // Takes two frames. If the button went down and up before a single frame, the engine would
    // find it up and see no press.
    void Tap(Vector2 p) {
        Press(p);
        Release();
    }

    // Declared first, so it is built before the constructor body creates objects and destroyed
    // after the other members.
    Engine engine;
    Names log;
    SceneObject* canvas = nullptr;
    EventSystem* system = nullptr;
};

}  // namespace engine::ui_test
