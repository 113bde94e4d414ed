// Touches, the primary mouse button, keys and the accelerometer, as fed by an input source.
// The state of a frame is taken from the source at the start of Engine::Step; the
// down/up edges and touch phases come from comparing it with the frame before.
#pragma once

#include <vector>

#include "platform/engine/math.h"

namespace engine {

enum class KeyCode {
    Escape,
    Period,
    Comma,
    Slash,
    M,
    Space,
    Return,
    Left,
    Right,
    Up,
    Down,
    F1,
    F2,
    F3
};
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

// What is held down at one moment. Positions are screen pixels, origin bottom-left.
struct InputSnapshot {
    bool mouseHeld = false;
    Vector2 mousePosition;
    struct Finger {
        int id;
        Vector2 position;
    };
    std::vector<Finger> fingers;  // touches held
    std::vector<KeyCode> keysHeld;
    Vector3 acceleration{0, 0, -1};  // device lying flat, screen up
};

class InputSource {
  public:
    virtual ~InputSource() = default;
    virtual InputSnapshot Poll() = 0;
};

// A source a test or script sets by hand; it holds its state until changed.
class ManualInputSource : public InputSource {
  public:
    InputSnapshot Poll() override { return state; }
    InputSnapshot state;
};

class Input {
  public:
    Input();
    // Not owned; none means nothing is held. The engine starts with its own manual source.
    void SetSource(InputSource* source);
    ManualInputSource& manual() { return manual_; }

    void BeginFrame();

    // Static reads of the current engine's input, as game code uses them.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();
    static int touchCount();
    static Touch GetTouch(int index);
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static Vector3 acceleration();

    const InputSnapshot& current() const { return current_; }
    const InputSnapshot& previous() const { return previous_; }
    const std::vector<Touch>& touches() const { return touches_; }

  private:
    ManualInputSource manual_;
    InputSource* source_;
    InputSnapshot current_;
    InputSnapshot previous_;
    std::vector<Touch> touches_;  // this frame's, with phases; ended ones included once
};

}  // namespace engine
