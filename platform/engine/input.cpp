/*
 * Keeps two snapshots of the input, this frame's and the one before, and answers reads from them.
 * BeginFrame shifts the snapshots and builds the touch list; the static getters then read the
 * current engine's Input without changing it, so repeated reads within a frame agree. A second
 * BeginFrame in the same frame would drop the edges found by the first.
 */
#include "platform/engine/input.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/engine/engine.h"

namespace engine {
namespace {

const InputSnapshot::Finger* FindFinger(const InputSnapshot& s, int id) {
    for (auto& f : s.fingers)
        if (f.id == id) return &f;
    return nullptr;
}

bool Holds(const InputSnapshot& s, KeyCode key) {
    return std::find(s.keysHeld.begin(), s.keysHeld.end(), key) != s.keysHeld.end();
}

Input& Current() {
    return Engine::Get().input();
}

}  // namespace

Input::Input() : source_(&manual_) {}

void Input::SetSource(InputSource* source) {
    source_ = source;
}

void Input::BeginFrame() {
    // Must come before the poll, or the old state would be lost and no edge could be found. The
    // moved-from current_ is assigned whole on the next line.
    previous_ = std::move(current_);
    current_ = source_ ? source_->Poll() : InputSnapshot{};

    touches_.clear();
    for (auto& f : current_.fingers) {
        Touch t;
        t.fingerId = f.id;
        t.position = f.position;
        // Fingers are matched by id alone. One at (10, 20) before and (13, 20) now gets a delta of
        // (3, 0) and Moved; an id lifted and pressed again between two polls also counts as one
        // finger moving.
        if (const auto* before = FindFinger(previous_, f.id)) {
            t.deltaPosition = f.position - before->position;
            t.phase = t.deltaPosition == Vector2{} ? TouchPhase::Stationary : TouchPhase::Moved;
        } else {
            t.phase = TouchPhase::Began;
        }
        touches_.push_back(t);
    }
    // A lifted finger is still reported once, where it was last seen, so code sees the end.
    for (auto& f : previous_.fingers) {
        if (FindFinger(current_, f.id)) continue;
        touches_.push_back({f.id, f.position, {}, TouchPhase::Ended});
    }
}

bool Input::GetMouseButton(int button) {
    // Only button 0 is tracked; other numbers read as not held.
    return button == 0 && Current().current_.mouseHeld;
}

bool Input::GetMouseButtonDown(int button) {
    const Input& in = Current();
    return button == 0 && in.current_.mouseHeld && !in.previous_.mouseHeld;
}

bool Input::GetMouseButtonUp(int button) {
    const Input& in = Current();
    return button == 0 && !in.current_.mouseHeld && in.previous_.mouseHeld;
}

Vector2 Input::mousePosition() {
    return Current().current_.mousePosition;
}

// Includes fingers lifted this frame, so it can be 1 with nothing held.
int Input::touchCount() {
    return static_cast<int>(Current().touches_.size());
}

Touch Input::GetTouch(int index) {
    const auto& touches = Current().touches_;
    if (index < 0 || static_cast<std::size_t>(index) >= touches.size())
        throw std::out_of_range("Input::GetTouch: index " + std::to_string(index) +
                                " is outside the touch list");
    return touches[static_cast<std::size_t>(index)];
}

bool Input::GetKey(KeyCode key) {
    return Holds(Current().current_, key);
}

bool Input::GetKeyDown(KeyCode key) {
    const Input& in = Current();
    return Holds(in.current_, key) && !Holds(in.previous_, key);
}

bool Input::GetKeyUp(KeyCode key) {
    const Input& in = Current();
    return !Holds(in.current_, key) && Holds(in.previous_, key);
}

Vector3 Input::acceleration() {
    return Current().current_.acceleration;
}

}  // namespace engine
