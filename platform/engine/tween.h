// Tweens: small animations over normalised time, shaped by an easing curve, repeated by loops
// and composed by sequences, and run by the engine each frame on game time.
//
//   tween::Anchor(rect, {0, 120}, 0.4f)->SetEase(Ease::OutBack)->SetDelay(0.1f);
//   auto pop = tween::NewSequence();
//   pop->Append(tween::Scale(t, 1.2f, 0.1f))->Append(tween::Scale(t, 1.0f, 0.1f));
//   pop->AppendCallback([] { /* landed */ });
//
// Timing. A tween made before the tween phase of a frame advances in that frame by the whole
// frame's delta; one made by a tween callback starts in the next frame. Start values are read
// when a tween first starts (after its delay) and kept across loops, restarts and rewinds.
// Time left over past a loop's end carries into the next loop. Options other than SetEase only
// count when set before the tween starts.
//
// Lifetime. The manager (Engine::tweens()) keeps every tween until it is killed; a finished
// tween kills itself unless SetAutoKill(false). A tween whose target is destroyed is killed
// quietly (OnKill still runs). Handles stay safe after a kill: every call on them does nothing.
//
// Callbacks run inside Engine::Step; they may kill, restart or complete their own tween, or
// make new tweens. An exception thrown by one is logged and the tween goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/ease.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace engine {

class Transform;
class RectTransform;
class Graphic;
class Image;
class Text;
class CanvasGroup;
class Tween;
class Sequence;

using TweenPtr = std::shared_ptr<Tween>;
using SequencePtr = std::shared_ptr<Sequence>;
using TweenCallback = std::function<void()>;

enum class LoopType {
    Restart,  // each loop starts again from the start value
    Yoyo,     // every other loop plays backwards
};

enum class RotateMode {
    Shortest,  // each axis turns the short way (at most 180 degrees) to the given angle
    Raw,       // straight from the current values to the given ones, 720 turns twice
    By,        // adds the given angles to the current ones
};

class Tween : public std::enable_shared_from_this<Tween> {
  public:
    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    TweenPtr SetEase(Ease ease);
    TweenPtr SetDelay(float seconds);
    // count -1 (or any negative) loops forever. The delay is only waited before the first.
    TweenPtr SetLoops(int count, LoopType type = LoopType::Restart);
    // The value given at creation is added to the start value instead of replacing it.
    TweenPtr SetRelative(bool relative = true);
    TweenPtr SetAutoKill(bool autoKill);
    // What Kill/Complete by target match; makers set it to the tweened component.
    TweenPtr SetTarget(Object* target);
    // Run on unscaled time, so a timeScale of 0 doesn't stop it.
    TweenPtr SetIgnoreTimeScale(bool ignore = true);

    TweenPtr OnStart(TweenCallback fn);         // once, when it first starts
    TweenPtr OnStepComplete(TweenCallback fn);  // at the end of every loop
    TweenPtr OnComplete(TweenCallback fn);      // at the end of the last loop
    TweenPtr OnKill(TweenCallback fn);
    TweenPtr OnUpdate(TweenCallback fn);  // after every change of the target

    // Play/Pause/Restart/Rewind/Complete act on tweens that run on their own; a tween held by
    // a sequence follows its sequence and ignores them (Kill still drops it from there).
    void Play();
    void Pause();
    // Back to the start values (if it had started), paused, with the delay to wait again.
    void Rewind();
    void Restart();  // Rewind, then Play
    // Jumps to the end of the last loop (of the current one when looping forever).
    void Complete(bool withCallbacks = true);
    void Kill(bool complete = false);

    bool IsActive() const { return !killed_; }
    bool IsPlaying() const { return !killed_ && playing_ && !complete_; }
    bool IsStarted() const { return started_; }
    bool IsComplete() const { return complete_; }
    // Seconds played since the delay ended, over all loops.
    float Elapsed() const { return static_cast<float>(position_); }
    float Duration() const { return static_cast<float>(duration_); }  // of one loop
    int CompletedLoops() const { return completedLoops_; }
    Object* target() const { return target_.get(); }

  protected:
    explicit Tween(double duration);

    // Reads the start values; called once, when the tween first starts.
    virtual void Startup() {}
    // Sets the target at eased progress (0 start, 1 end) within the given loop.
    virtual void Apply(float eased, int loop) = 0;
    virtual void KillNested(bool /*notify*/) {}

    TweenPtr self() { return shared_from_this(); }

    double duration_;
    bool relative_ = false;
    LoopType loopType_ = LoopType::Restart;
    std::uint32_t version_ = 0;  // moves on with each jump, kill or restart
    bool quiet_ = false;         // inside a move that must not fire callbacks
    double loopTime_ = 0;        // seconds into the loop being applied, counted forwards

    // False once a callback moved, restarted or killed the tween since version was read.
    bool Fire(TweenCallback& fn, std::uint32_t version);

  private:
    friend class Sequence;
    friend class Tweens;
    int EndLoops() const;
    double FullDuration() const;  // all loops; a tween in a sequence has a finite count
    bool TargetGone() const { return hasTarget_ && !target_.get(); }
    bool Matches(const Object* target) const;
    void Advance(float dt);
    bool MoveTo(double to, bool callbacks, int endLoops);
    void JumpBack(double to);
    void Render(int loop, double local, bool end);
    void Finish(bool callbacks);
    void KillNow(bool notify);

    float delay_ = 0;
    float delayLeft_ = 0;
    int loops_ = 1;
    Ease ease_ = kDefaultEase;
    bool autoKill_ = true;
    bool ignoreTimeScale_ = false;
    bool playing_ = true;
    bool started_ = false;
    bool complete_ = false;
    bool killed_ = false;
    bool hasTarget_ = false;
    Sequence* parent_ = nullptr;
    double position_ = 0;
    int completedLoops_ = 0;
    Ref<Object> target_;
    TweenCallback onStart_, onStepComplete_, onComplete_, onKill_, onUpdate_;
};

// A timeline of tweens, intervals and callbacks that plays as one tween. What it holds is
// owned by it: those tweens no longer run on their own, and their delay and loops must be set
// before they are added. It can't change once started or once held by another sequence.
// Sequences default to Linear easing. Held callbacks fire only when played forwards (a yoyo's
// way back sets values only); held tweens' OnStart fires once, their other callbacks each pass.
class Sequence : public Tween {
  public:
    Sequence();

    SequencePtr Append(TweenPtr tween);  // at the current end
    SequencePtr Join(TweenPtr tween);    // at the start of the last tween added
    SequencePtr Insert(float at, TweenPtr tween);
    SequencePtr AppendInterval(float seconds);
    SequencePtr PrependInterval(float seconds);  // shifts everything later
    SequencePtr AppendCallback(TweenCallback fn);
    SequencePtr InsertCallback(float at, TweenCallback fn);

  private:
    friend class Tweens;
    struct Item {
        double start;
        double end;
        TweenPtr tween;  // or
        TweenCallback callback;
    };
    void Apply(float eased, int loop) override;
    void KillNested(bool notify) override;
    bool CanChange(const char* what) const;
    SequencePtr Add(double at, TweenPtr tween, TweenCallback callback);
    void Seek(double time);
    void Visit(const Object* target, bool complete, bool callbacks);

    std::vector<Item> items_;  // by start, then by order of adding
    double lastStart_ = 0;
    double time_ = -1;  // where the held items are; -1 before the start
    int loop_ = 0;
};

// The engine's tween manager: runs the tweens each frame (Engine::Step calls Tick).
class Tweens {
  public:
    Tweens();
    ~Tweens();
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    void Tick(float scaledDelta, float unscaledDelta);
    // Acts on every tween of the target (a component's tweens also match its scene object),
    // including those held by sequences: those are then dropped from their sequence.
    void Kill(const Object* target, bool complete);
    // Without callbacks the tweens jump to their end values quietly: no start, update or
    // completion callbacks (OnKill still runs when a finished tween is dropped).
    void Complete(const Object* target, bool withCallbacks = true);
    void KillAll(bool complete);
    // Live tweens that run on their own (sequences count once), paused ones included.
    std::size_t ActiveCount() const;

    void SetSeed(std::uint32_t seed);
    float Random01();  // [0, 1), for shakes

    void Add(TweenPtr tween);  // for the tween:: makers

  private:
    void Visit(const Object* target, bool complete, bool kill, bool callbacks);

    std::vector<TweenPtr> tweens_;
    std::vector<TweenPtr> graveyard_;  // kept for its capacity
    std::uint32_t random_ = 0;
};

// Makers. Each returns a playing tween of its target (never null: on bad input a dead one,
// logged). Durations are seconds of one loop.
namespace tween {

TweenPtr Anchor(RectTransform* rect, Vector2 end, float duration);
TweenPtr AnchorX(RectTransform* rect, float end, float duration);
TweenPtr AnchorY(RectTransform* rect, float end, float duration);
TweenPtr LocalMove(Transform* transform, Vector3 end, float duration);
TweenPtr Move(Transform* transform, Vector3 worldEnd, float duration);
// Hops along the way to end, each hop rising height above the straight path.
TweenPtr AnchorJump(RectTransform* rect, Vector2 end, float height, int jumps, float duration);
TweenPtr LocalJump(Transform* transform, Vector3 end, float height, int jumps, float duration);
// Euler angles in degrees.
TweenPtr LocalRotate(Transform* transform, Vector3 euler, float duration,
                     RotateMode mode = RotateMode::Shortest);
TweenPtr Scale(Transform* transform, Vector3 end, float duration);
TweenPtr Scale(Transform* transform, float end, float duration);
TweenPtr Fade(Graphic* graphic, float alpha, float duration);
TweenPtr Fade(CanvasGroup* group, float alpha, float duration);
TweenPtr Tint(Graphic* graphic, Color end, float duration);
TweenPtr Fill(Image* image, float amount, float duration);
// Shakes around the start value and ends back on it. vibrato: how many shake points;
// randomness (0..180 degrees): how far each direction strays from straight back; fadeOut
// shrinks the points towards the end. A float strength shakes x and y.
TweenPtr ShakeAnchor(RectTransform* rect, float duration, Vector2 strength, int vibrato = 10,
                     float randomness = 90, bool snapping = false, bool fadeOut = true);
TweenPtr ShakeAnchor(RectTransform* rect, float duration, float strength, int vibrato = 10,
                     float randomness = 90, bool snapping = false, bool fadeOut = true);
// A float strength turns around z only.
TweenPtr ShakeRotation(Transform* transform, float duration, Vector3 strength, int vibrato = 10,
                       float randomness = 90, bool snapping = false, bool fadeOut = true);
TweenPtr ShakeRotation(Transform* transform, float duration, float strength, int vibrato = 10,
                       float randomness = 90, bool snapping = false, bool fadeOut = true);
// Reveals text character by character from nothing. With rich text on, tags are no
// characters: they are all written from the start, so the shown text is always well formed.
TweenPtr Type(Text* text, std::string fullText, float duration);
// Any float. Without a target it is killed only by its handle, KillAll or SetTarget's target.
TweenPtr To(std::function<float()> get, std::function<void(float)> set, float end, float duration);

SequencePtr NewSequence();

void Kill(const Object* target, bool complete = false);
void Complete(const Object* target, bool withCallbacks = true);
void KillAll(bool complete = false);
std::size_t ActiveCount();
// Reseeds the shakes' generator.
void SetSeed(std::uint32_t seed);

}  // namespace tween
}  // namespace engine
