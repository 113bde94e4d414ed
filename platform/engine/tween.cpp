/*
 * Changes values of scene and UI objects over time. The makers at the end build a tween and
 * Register puts it in the engine's Tweens list, whose Tick moves it on through Advance, MoveTo,
 * Render and the subclass's Apply. Startup runs once, on the first move, so start values are read
 * then and not when the tween is made. A Sequence is itself a tween whose Apply seeks the tweens
 * it holds. Callbacks may kill or rewind a tween in the middle of a step; version_ changes when
 * that happens, and the code that was running compares it and stops.
 */
#include "platform/engine/tween.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <limits>
#include <string_view>
#include <utility>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/text.h"
#include "platform/engine/transform.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/graphic.h"

namespace engine {
namespace {

// Written as a*(1-t) + b*t so that t == 1 gives exactly b and t == 0 exactly a.
float Mix(float a, float b, float t) {
    return a * (1 - t) + b * t;
}
Vector2 Mix(Vector2 a, Vector2 b, float t) {
    return {Mix(a.x, b.x, t), Mix(a.y, b.y, t)};
}
Vector3 Mix(Vector3 a, Vector3 b, float t) {
    return {Mix(a.x, b.x, t), Mix(a.y, b.y, t), Mix(a.z, b.z, t)};
}
Color Mix(Color a, Color b, float t) {
    return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
}

// One name for all the value types, so that PropertyTween can work out a relative end without
// knowing its T.
float Add(float a, float b) {
    return a + b;
}
Vector2 Add(Vector2 a, Vector2 b) {
    return a + b;
}
Vector3 Add(Vector3 a, Vector3 b) {
    return a + b;
}
Color Add(Color a, Color b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}

// Restores a flag when a scope ends, however it ends.
class FlagScope {
  public:
    // The old value is kept and put back, not just cleared, because scopes nest: JumpBack opens
    // one on quiet_ inside the one MoveTo has open.
    FlagScope(bool& flag, bool value) : flag_(flag), saved_(flag) { flag = value; }
    ~FlagScope() { flag_ = saved_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

  private:
    bool& flag_;
    bool saved_;
};

// A value read and written through functions, from its start to an end (or start + by).
template <class T>
class PropertyTween final : public Tween {
  public:
    // Neither function is called here; the first read waits for Startup, so a tween later in a
    // sequence starts from what the earlier ones left.
    PropertyTween(std::function<T()> get, std::function<void(T)> set, T value, double duration)
        : Tween(duration), get_(std::move(get)), set_(std::move(set)), value_(value) {}

  private:
    // With a start of 10 and a value of 5 the end is 5, or 15 when relative. A rewind or a further
    // loop reuses these two and doesn't read the getter again.
    void Startup() override {
        start_ = get_();
        end_ = relative_ ? Add(start_, value_) : value_;
    }
    // Mix doesn't clamp, so an eased value beyond 0..1 carries the result past the start or the
    // end.
    void Apply(float eased, int) override { set_(Mix(start_, end_, eased)); }

    std::function<T()> get_;
    std::function<void(T)> set_;
    T value_, start_{}, end_{};
};

// Local Euler angles; the mode decides what the given angles mean.
class RotateTween final : public Tween {
  public:
    RotateTween(Transform* transform, Vector3 euler, RotateMode mode, double duration)
        : Tween(duration), transform_(transform), value_(euler), mode_(mode) {}

  private:
    // The turn from one angle to the other, above -180 and up to 180. From 350 to 10 the
    // difference is -340, which becomes 20; angles exactly half a turn apart go the positive way.
    static float ShortTurn(float from, float to) {
        float d = std::fmod(to - from, 360.0f);
        if (d > 180) d -= 360;
        if (d <= -180) d += 360;
        return d;
    }
    void Startup() override {
        start_ = transform_->localEulerAngles();
        // SetRelative wins over the mode given to the maker, so a relative tween adds its angles
        // to the start.
        const RotateMode mode = relative_ ? RotateMode::By : mode_;
        if (mode == RotateMode::By) {
            // No wrapping here: a value of 720 on z makes two full turns.
            end_ = final_ = start_ + value_;
        } else if (mode == RotateMode::Raw) {
            end_ = final_ = value_;
        } else {
            // From 350 to a wanted 10 the tween runs up to 370, and final_ keeps the 10.
            end_ = {start_.x + ShortTurn(start_.x, value_.x),
                    start_.y + ShortTurn(start_.y, value_.y),
                    start_.z + ShortTurn(start_.z, value_.z)};
            // The short way may end a turn beyond 360; the last step writes the angles asked.
            final_ = value_;
        }
    }
    void Apply(float eased, int) override {
        // Only an eased value of exactly 1 writes final_. For the other modes final_ equals end_,
        // so the choice changes nothing there.
        transform_->set_localEulerAngles(eased == 1.0f ? final_ : Mix(start_, end_, eased));
    }

    Transform* transform_;
    Vector3 value_;
    RotateMode mode_;
    Vector3 start_, end_, final_;
};

// A straight move with hops added on y.
class JumpTween final : public Tween {
  public:
    // At least one jump, so that a count of zero or less still gives a hop.
    JumpTween(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end,
              float height, int jumps, double duration)
        : Tween(duration),
          get_(std::move(get)),
          set_(std::move(set)),
          value_(end),
          height_(height),
          jumps_(std::max(1, jumps)) {}

  private:
    void Startup() override {
        start_ = get_();
        end_ = relative_ ? start_ + value_ : value_;
    }
    void Apply(float eased, int) override {
        Vector3 v = Mix(start_, end_, eased);
        // Clamped for the hops alone: an ease that overshoots carries the straight move past its
        // end but starts no extra hop there.
        const float f = Clamp01(eased) * static_cast<float>(jumps_);
        const float hop = f - std::floor(f);  // 0 at every landing, including the last
        // A parabola that is 0 at both ends of a hop and height_ in its middle. With 2 jumps and
        // an eased value of 0.25, f and hop are 0.5 and the whole height is added.
        v.y += 4 * height_ * hop * (1 - hop);
        set_(v);
    }

    std::function<Vector3()> get_;
    std::function<void(Vector3)> set_;
    Vector3 value_;
    float height_;
    int jumps_;
    Vector3 start_, end_;
};

// Offsets around the start value through random points drawn when it starts, back to zero.
class ShakeTween final : public Tween {
  public:
    // The vibrato is at least 1, which keeps the division by it in Startup valid; the randomness
    // is held to 0..180 degrees of stray either way.
    ShakeTween(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 strength,
               int vibrato, float randomness, bool snapping, bool fadeOut, double duration)
        : Tween(duration),
          get_(std::move(get)),
          set_(std::move(set)),
          strength_(strength),
          vibrato_(std::max(1, vibrato)),
          randomness_(std::clamp(randomness, 0.0f, 180.0f)),
          snapping_(snapping),
          fadeOut_(fadeOut) {}

  private:
    void Startup() override {
        start_ = get_();
        // The draws come from the generator all shakes share, two per swing, so with one seed the
        // result also depends on the order in which shakes start.
        Tweens& random = Engine::Get().tweens();
        // Two more points than swings: the first and the last stay zero, so the path leaves from
        // the start value and comes back to it. A vibrato of 10 gives 12 points and 11 segments.
        points_.assign(static_cast<std::size_t>(vibrato_) + 2, Vector3{});
        // Each direction turns back on the last one, strayed by up to the randomness; z has
        // its own chain so a turn around z alone still swings both ways.
        float a = random.Random01() * 360;
        float b = random.Random01() * 360;
        for (int i = 1; i <= vibrato_; ++i) {
            if (i > 1) {
                // With a randomness of 90 the next direction lies 90 to 270 degrees on from the
                // last.
                a += 180 + (random.Random01() * 2 - 1) * randomness_;
                b += 180 + (random.Random01() * 2 - 1) * randomness_;
            }
            // When fading, a vibrato of 4 gives swings of 1, 0.75, 0.5 and 0.25 of the strength.
            const float amp =
                fadeOut_ ? 1 - static_cast<float>(i - 1) / static_cast<float>(vibrato_) : 1;
            points_[static_cast<std::size_t>(i)] = {strength_.x * std::cos(a * kDeg2Rad) * amp,
                                                    strength_.y * std::sin(a * kDeg2Rad) * amp,
                                                    strength_.z * std::cos(b * kDeg2Rad) * amp};
        }
    }
    void Apply(float eased, int) override {
        const std::size_t segments = points_.size() - 1;
        const float f = Clamp01(eased) * static_cast<float>(segments);
        // Capped so that an eased value of 1 stays in the last segment with a fraction of 1,
        // instead of reading a point past the end.
        const std::size_t k = std::min(static_cast<std::size_t>(f), segments - 1);
        Vector3 v = start_ + Mix(points_[k], points_[k + 1], f - static_cast<float>(k));
        // The sum is rounded, not the offset, so whole numbers are written even when the start
        // isn't whole.
        if (snapping_) v = {std::round(v.x), std::round(v.y), std::round(v.z)};
        set_(v);
    }

    std::function<Vector3()> get_;
    std::function<void(Vector3)> set_;
    Vector3 strength_;
    int vibrato_;
    float randomness_;
    bool snapping_, fadeOut_;
    Vector3 start_;
    std::vector<Vector3> points_;
};

// Types a text out by setting ever longer versions of it on the element. Startup cuts the text
// into pieces once, and Apply puts together the ones due.
class TypeTween final : public Tween {
  public:
    TypeTween(Text* text, std::string full, double duration)
        : Tween(duration), text_(text), full_(std::move(full)) {}

  private:
    // A byte range of full_: either one whole tag or one code point, which may be several bytes
    // long.
    struct Piece {
        std::size_t begin, length;
        bool tag;
    };
    void Startup() override {
        // Tags and characters by the text element's own rules, so a tag appears whole (and
        // unshown) and everything the element shows is typed one character at a time.
        const std::string_view full = full_;
        ForEachRichTextPiece(
            full, text_->supportRichText,
            [&](std::string_view run) {
                // The run is a view into full_, so the distance between the pointers is its offset
                // there.
                const auto offset = static_cast<std::size_t>(run.data() - full.data());
                for (std::size_t i = 0; i < run.size();) {
                    const std::size_t begin = i;
                    NextCodePoint(run, &i);
                    pieces_.push_back({offset + begin, i - begin, false});
                    // Counts only what is typed; tags take no share of the duration.
                    ++visible_;
                }
            },
            [&](const RichTextTag& tag, std::size_t at) {
                // Pieces go in as they are met, so tags and characters keep their order in the
                // text.
                pieces_.push_back({at, tag.length, true});
            });
        // The shown text is never longer than the full one, so one reservation does for the whole
        // run.
        buffer_.reserve(full_.size());
    }
    void Apply(float eased, int) override {
        // Rounded down: with 5 characters, an eased value of 0.5 shows 2. The clamp takes care of
        // eases that dip below 0.
        const int shown =
            eased >= 1 ? visible_ : std::clamp(static_cast<int>(eased * visible_), 0, visible_);
        // The text is set only when the count changes. shown_ begins at -1, so the first step
        // writes even when nothing is shown yet.
        if (shown == shown_) return;
        shown_ = shown;
        buffer_.clear();
        int left = shown;
        for (const Piece& p : pieces_) {
            if (!p.tag) {
                // Goes on rather than stopping, so tags after the last shown character are kept.
                // With a bold pair around Hi, one character gives the opening tag, H and the
                // closing tag, and the markup stays balanced.
                if (left == 0) continue;
                --left;
            }
            buffer_.append(full_, p.begin, p.length);
        }
        text_->set_text(buffer_);
    }

    Text* text_;
    std::string full_;
    std::vector<Piece> pieces_;
    int visible_ = 0;
    int shown_ = -1;
    std::string buffer_;
};

// The list keeps a handle of its own, so the tween runs on even if the caller drops the one
// returned. The target is set first, for the TargetGone checks and for Kill and Complete by
// target.
template <class T>
std::shared_ptr<T> Register(Object* target, std::shared_ptr<T> tween) {
    if (target) tween->SetTarget(target);
    Engine::Get().tweens().Add(tween);
    return tween;
}

// A maker that can't work still returns a tween, so the caller's chained setters have something to
// act on. It is killed and not registered; Sequence::Add passes over it.
TweenPtr Dead(const std::string& why) {
    LogError(why);
    auto t = std::make_shared<PropertyTween<float>>([] { return 0.0f; }, [](float) {}, 0.0f, 0);
    t->Kill();
    return t;
}

// The getter and setter usually hold a plain pointer to the target. MoveTo tests TargetGone before
// it runs them, which is why the target must be registered along with them.
template <class T, class Get, class Set>
TweenPtr Property(const char* maker, Object* target, Get get, Set set, T end, float duration) {
    if (!target) return Dead(std::string("tween::") + maker + ": no target");
    return Register(
        target, std::make_shared<PropertyTween<T>>(std::move(get), std::move(set), end, duration));
}

// Jumps and shakes work on Vector3; this pair lets them drive an anchored position, and the setter
// drops z.
std::function<Vector3()> AnchorGetter(RectTransform* rect) {
    return [rect] { return Vector3(rect->anchoredPosition()); };
}
std::function<void(Vector3)> AnchorSetter(RectTransform* rect) {
    return [rect](Vector3 v) { rect->set_anchoredPosition(v.xy()); };
}

}  // namespace

// ---- Tween ----

Tween::Tween(double duration) : duration_(std::max(0.0, duration)) {}

// Not tied to the start: a change while running takes effect at the next Render.
TweenPtr Tween::SetEase(Ease ease) {
    ease_ = ease;
    return self();
}

// A sequence measures a tween's delay and length when it is added, so a later change would no
// longer fit the slot it was given.
TweenPtr Tween::SetDelay(float seconds) {
    if (parent_)
        LogError("tween: set the delay before adding the tween to a sequence");
    else if (!started_)
        delay_ = delayLeft_ = std::max(0.0f, seconds);
    return self();
}

TweenPtr Tween::SetLoops(int count, LoopType type) {
    if (parent_) {
        LogError("tween: set the loops before adding the tween to a sequence");
    } else {
        // A negative count means endless and is kept as -1; 0 counts as one pass.
        loops_ = count < 0 ? -1 : std::max(1, count);
        loopType_ = type;
    }
    return self();
}

TweenPtr Tween::SetRelative(bool relative) {
    // Startup reads this once, so a change after the start would do nothing and is dropped.
    if (!started_) relative_ = relative;
    return self();
}

// Turned off, a finished tween stays in the list and can be restarted; a killed one can't.
TweenPtr Tween::SetAutoKill(bool autoKill) {
    autoKill_ = autoKill;
    return self();
}

TweenPtr Tween::SetTarget(Object* target) {
    target_ = target;
    // Remembers that there was a target, since an empty target_ alone doesn't tell a tween made
    // without one from a tween that lost its own.
    hasTarget_ = target != nullptr;
    return self();
}

TweenPtr Tween::SetIgnoreTimeScale(bool ignore) {
    ignoreTimeScale_ = ignore;
    return self();
}

// Here and in the four setters below, a new callback replaces the one before; they don't add up.
TweenPtr Tween::OnStart(TweenCallback fn) {
    onStart_ = std::move(fn);
    return self();
}
TweenPtr Tween::OnStepComplete(TweenCallback fn) {
    onStepComplete_ = std::move(fn);
    return self();
}
TweenPtr Tween::OnComplete(TweenCallback fn) {
    onComplete_ = std::move(fn);
    return self();
}
TweenPtr Tween::OnKill(TweenCallback fn) {
    onKill_ = std::move(fn);
    return self();
}
TweenPtr Tween::OnUpdate(TweenCallback fn) {
    onUpdate_ = std::move(fn);
    return self();
}

// Play, Pause, Rewind and Complete leave a tween held by a sequence alone, because the sequence
// alone decides its time.
void Tween::Play() {
    if (!killed_ && !parent_) playing_ = true;
}

void Tween::Pause() {
    if (!killed_ && !parent_) playing_ = false;
}

void Tween::Rewind() {
    if (killed_ || parent_) return;
    // Checked first, since JumpBack would write the start value to the target.
    if (TargetGone()) return KillNow(true);
    // Tells a MoveTo or Seek still running further up the stack that its position no longer holds.
    ++version_;
    // Only a started tween has a start value to go back to. started_ stays set, so the same start
    // is used on the next run, while the delay is waited out again.
    if (started_) JumpBack(0);
    position_ = 0;
    completedLoops_ = 0;
    complete_ = false;
    delayLeft_ = delay_;
    playing_ = false;
}

void Tween::Restart() {
    Rewind();
    Play();
}

void Tween::Complete(bool withCallbacks) {
    if (killed_ || parent_ || complete_) return;
    Finish(withCallbacks);
}

void Tween::Kill(bool complete) {
    if (killed_) return;
    // Finish may already kill the tween through auto-kill; KillNow then returns at once, so onKill
    // fires a single time.
    if (complete && !complete_) Finish(true);
    KillNow(true);
}

int Tween::EndLoops() const {
    return loops_ < 0 ? INT_MAX : loops_;
}

double Tween::FullDuration() const {
    return loops_ < 0 ? std::numeric_limits<double>::infinity() : duration_ * loops_;
}

// A tween on a component also matches that component's scene object, so a kill by scene object
// reaches a move of its Transform. A tween without a target matches nothing.
bool Tween::Matches(const Object* target) const {
    Object* mine = target_.get();
    if (!mine) return false;
    if (mine == target) return true;
    const auto* component = dynamic_cast<const Component*>(mine);
    return component && component->gameObject() == target;
}

bool Tween::Fire(TweenCallback& slot, std::uint32_t version) {
    if (slot) {
        // Moved out while it runs, so a callback that replaces itself doesn't free the code
        // that is running.
        TweenCallback fn = std::move(slot);
        slot = nullptr;
        // A throwing callback is logged and the tween carries on as if it had returned.
        try {
            fn();
        } catch (const std::exception& e) {
            LogException(e.what(), "tween callback");
        } catch (...) {
            LogException("unknown exception", "tween callback");
        }
        // Put back for the next loop or restart, unless the callback set a new one or the tween
        // was killed, when what it holds must be let go.
        if (!slot && !killed_) slot = std::move(fn);
    }
    // False means the tween was killed or rewound meanwhile, and the caller must stop without
    // touching its state further.
    return version_ == version;
}

void Tween::Advance(float dt) {
    if (delayLeft_ > 0) {
        delayLeft_ -= dt;
        if (delayLeft_ > 0) return;
        // What is left of the step after the delay isn't lost: with 0.25 s to wait and a step of
        // 0.375 s, the tween moves by 0.125 s.
        dt = -delayLeft_;
        delayLeft_ = 0;
    }
    // position_ counts from the end of the delay across all loops, not within one loop.
    MoveTo(position_ + dt, true, EndLoops());
}

// Forward moves pass every loop end on the way (firing its callbacks); backward moves jump
// quietly. False when the tween died or a callback moved it elsewhere.
bool Tween::MoveTo(double to, bool callbacks, int endLoops) {
    if (killed_) return false;
    // Must come before Startup and Render, which read and write the target.
    if (TargetGone()) {
        KillNow(true);
        return false;
    }
    // Sequence::Seek reads quiet_ to decide whether what it holds may fire callbacks.
    FlagScope quiet(quiet_, !callbacks);
    const std::uint32_t v = version_;
    if (!started_) {
        started_ = true;
        // The start value is read before onStart runs, so a change that callback makes to the
        // value doesn't become the start.
        Startup();
        if (callbacks && !Fire(onStart_, v)) return false;
    }
    if (to < position_) {
        JumpBack(to);
        return true;
    }
    if (complete_) return true;
    const double d = duration_;
    // With no duration each loop ends at time 0, so an endless tween would go round until INT_MAX;
    // one pass finishes it instead.
    if (d <= 0) endLoops = std::min(endLoops, completedLoops_ + 1);
    // One turn for each loop end passed. With a duration of 1 and 4 loops, a step from 0.75 to 2.5
    // renders the ends of loops 0 and 1, then falls out with 0.5 of loop 2.
    while (to >= (completedLoops_ + 1) * d) {
        Render(completedLoops_, d, true);
        ++completedLoops_;
        position_ = completedLoops_ * d;
        // Render can run setters and nested callbacks, so the tween may have been killed or
        // rewound even on a pass without callbacks of its own.
        if (version_ != v) return false;
        if (callbacks && !(Fire(onUpdate_, v) && Fire(onStepComplete_, v))) return false;
        if (completedLoops_ >= endLoops) {
            // Set before onComplete fires, so a Complete from inside it does nothing. A Restart
            // from inside it changes the version, and the return below then skips the auto-kill.
            complete_ = true;
            if (callbacks && !Fire(onComplete_, v)) return false;
            // A tween in a sequence is kept, because the sequence may loop or rewind and need it
            // again.
            if (autoKill_ && !parent_) KillNow(true);
            return !killed_;
        }
    }
    position_ = to;
    Render(completedLoops_, to - completedLoops_ * d, false);
    if (version_ != v) return false;
    return !callbacks || Fire(onUpdate_, v);
}

void Tween::JumpBack(double to) {
    FlagScope quiet(quiet_, true);
    const double d = duration_;
    // The cap keeps a jump to the very end in the last loop: with 3 loops of 1 s, time 3 is loop 2
    // at local time 1, not the start of a fourth.
    const double last = loops_ < 0 ? INT_MAX : loops_ - 1;
    const int loop = d > 0 ? static_cast<int>(std::min(std::floor(to / d), last)) : 0;
    position_ = to;
    completedLoops_ = loop;
    // Cleared so that the next forward move runs the tween again.
    complete_ = false;
    Render(loop, to - loop * d, false);
}

void Tween::Render(int loop, double local, bool end) {
    const double d = duration_;
    // A loop end is exactly 1, free of rounding, and a tween of no length is 0 until its end.
    const double p = end ? 1.0 : d > 0 ? std::clamp(local / d, 0.0, 1.0) : 0.0;
    const bool back = loopType_ == LoopType::Yoyo && loop % 2 == 1;
    // The unrounded time within the loop, mirrored on the way back, for Sequence::Apply. In loop 1
    // of a 2 s yoyo, local time 0.5 gives 1.5 here and an eased input of 0.75.
    loopTime_ = end ? (back ? 0 : d) : back ? d - local : local;
    Apply(EaseValue(ease_, static_cast<float>(back ? 1 - p : p)), loop);
}

void Tween::Finish(bool callbacks) {
    delayLeft_ = 0;
    // An endless tween has no last loop, so it finishes the one it is in: after 3 full loops it
    // moves to 4 times its duration.
    const int end = loops_ < 0 ? completedLoops_ + 1 : loops_;
    MoveTo(end * duration_, callbacks, end);
}

void Tween::KillNow(bool notify) {
    if (killed_) return;
    // Set before any callback, so an onKill that kills the tween again returns at once. The target
    // keeps the value last written.
    killed_ = true;
    playing_ = false;
    ++version_;
    KillNested(notify);
    if (notify) Fire(onKill_, version_);
    // Dropped so that what they hold (often a handle to this tween) is let go.
    onStart_ = onStepComplete_ = onComplete_ = onKill_ = onUpdate_ = nullptr;
}

// ---- Sequence ----

Sequence::Sequence() : Tween(0) {
    // Lets Apply use the exact loop time unless the caller asks for another ease.
    ease_ = Ease::Linear;
}

// Items are fixed once the sequence runs, so Seek can walk them while callbacks fire. One held by
// another has had its length measured already.
bool Sequence::CanChange(const char* what) const {
    if (!started_ && !killed_ && !parent_) return true;
    LogError(std::string("tween: ") + what +
             " on a sequence that has started, was killed or is held by another");
    return false;
}

SequencePtr Sequence::Add(double at, TweenPtr tween, TweenCallback callback) {
    auto me = std::static_pointer_cast<Sequence>(self());
    double span = 0;
    if (tween) {
        if (tween->killed_) return me;  // a maker's dead tween, logged already
        bool cycle = false;
        // Catches a sequence being put into itself or into one it holds, which would recurse
        // without end.
        for (const Tween* s = this; s; s = s->parent_)
            cycle = cycle || s == tween.get();
        if (tween->parent_ || tween->started_ || cycle) {
            LogError("tween: only a fresh tween that runs on its own can join a sequence");
            return me;
        }
        if (tween->loops_ < 0) {
            // An infinite length would leave no time at which anything could be appended after it.
            LogWarning("tween: an endless tween in a sequence plays once");
            tween->loops_ = 1;
        }
        // From here on the sequence drives it: Tick no longer advances it and drops it from the
        // live list, while the item keeps its handle.
        tween->parent_ = this;
        // A delay of 0.5 and two loops of 1 s, added at 3, give an item from 3 to 5.5.
        span = tween->delay_ + tween->FullDuration();
        // Set for tweens only, so a Join after a callback still lines up with the last tween.
        lastStart_ = at;
    }
    // Sorted by start, with equal starts in the order they were added. Seek relies on this when it
    // stops at the first item past its time.
    auto pos = std::upper_bound(items_.begin(), items_.end(), at,
                                [](double t, const Item& item) { return t < item.start; });
    items_.insert(pos, Item{at, at + span, std::move(tween), std::move(callback)});
    duration_ = std::max(duration_, at + span);
    return me;
}

SequencePtr Sequence::Append(TweenPtr tween) {
    if (!tween) LogError("tween: Append of no tween");
    if (!tween || !CanChange("Append")) return std::static_pointer_cast<Sequence>(self());
    return Add(duration_, std::move(tween), {});
}

SequencePtr Sequence::Join(TweenPtr tween) {
    if (!tween) LogError("tween: Join of no tween");
    if (!tween || !CanChange("Join")) return std::static_pointer_cast<Sequence>(self());
    return Add(lastStart_, std::move(tween), {});
}

SequencePtr Sequence::Insert(float at, TweenPtr tween) {
    if (!tween) LogError("tween: Insert of no tween");
    if (!tween || !CanChange("Insert")) return std::static_pointer_cast<Sequence>(self());
    return Add(std::max(0.0f, at), std::move(tween), {});
}

// No item is made: a longer duration alone puts the next Append later.
SequencePtr Sequence::AppendInterval(float seconds) {
    if (CanChange("AppendInterval")) duration_ += std::max(0.0f, seconds);
    return std::static_pointer_cast<Sequence>(self());
}

SequencePtr Sequence::PrependInterval(float seconds) {
    if (CanChange("PrependInterval")) {
        const double shift = std::max(0.0f, seconds);
        for (Item& item : items_) {
            item.start += shift;
            item.end += shift;
        }
        // Moved along with the items, so a later Join still meets the tween it belongs to.
        lastStart_ += shift;
        duration_ += shift;
    }
    return std::static_pointer_cast<Sequence>(self());
}

SequencePtr Sequence::AppendCallback(TweenCallback fn) {
    if (!CanChange("AppendCallback")) return std::static_pointer_cast<Sequence>(self());
    return Add(duration_, nullptr, std::move(fn));
}

SequencePtr Sequence::InsertCallback(float at, TweenCallback fn) {
    if (!CanChange("InsertCallback")) return std::static_pointer_cast<Sequence>(self());
    return Add(std::max(0.0f, at), nullptr, std::move(fn));
}

void Sequence::Apply(float eased, int loop) {
    // Linear time is taken as is, so that nothing lands a rounding error early or late.
    const double time = ease_ == Ease::Linear
                            ? loopTime_
                            : std::clamp(static_cast<double>(eased) * duration_, 0.0, duration_);
    // A restarted pass starts from the top: everything back to its start first.
    if (loop > loop_ && loopType_ == LoopType::Restart) Seek(-1);
    // Recorded after the comparison above, which needs the previous loop.
    loop_ = loop;
    Seek(time);
}

void Sequence::Seek(double time) {
    if (time <= 0 || time < time_) {
        // Backwards, so that where tweens share a target the earliest writes last. After moves
        // from 0 to 10 and from 10 to 20, the second puts back 10 and then the first 0.
        for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
            Tween* t = it->tween.get();
            // A tween that hasn't started has written nothing, so there is nothing to undo.
            if (!t || t->killed_ || !t->started_) continue;
            if (time >= it->end) {
                // It ends before the new time, so it belongs at its end; one already complete is
                // left as it is.
                t->MoveTo(t->FullDuration(), false, t->EndLoops());
            } else if (t->TargetGone()) {
                t->KillNow(true);
            } else {
                // A jump even to where it stands: a finished tween of no length is undone so.
                t->JumpBack(std::max(0.0, time - it->start - t->delay_));
            }
        }
        // -1 rather than 0, so that callbacks placed at 0 count as still ahead on the next pass.
        time_ = time <= 0 ? -1 : time;
        return;
    }
    const double from = time_;
    // Stored before any item runs, so that a rewind from a callback isn't overwritten afterwards.
    time_ = time;
    const std::uint32_t v = version_;
    const bool callbacks = !quiet_;
    for (Item& item : items_) {
        if (item.start > time) break;
        Tween* t = item.tween.get();
        if (!t) {
            // Fires for starts after the old time and up to the new one: a step from 1 to 1.5
            // fires a callback at 1.5, not again one at 1. A quiet pass skips them for good.
            if (callbacks && item.start > from && !Fire(item.callback, v)) return;
            continue;
        }
        if (t->killed_ || t->complete_) continue;
        // Past the item's end the full length is used instead of a subtraction, which rounding
        // could leave just short of completion.
        const double local = time >= item.end ? t->FullDuration() : time - item.start - t->delay_;
        // Still within the tween's own delay.
        if (local < 0) continue;
        t->MoveTo(local, callbacks, t->EndLoops());
        // A nested callback may have killed or rewound this sequence; a nested tween that died by
        // itself doesn't stop the others.
        if (version_ != v) return;
    }
}

void Sequence::KillNested(bool notify) {
    // Only the callbacks are cleared; the items stay, since a Seek or Visit up the stack may still
    // be walking them.
    for (Item& item : items_) {
        if (item.tween) item.tween->KillNow(notify);
        item.callback = nullptr;
    }
}

void Sequence::Visit(const Object* target, bool complete, bool callbacks) {
    // By index: a callback of a completed tween may still add to a sequence not yet started.
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Tween* t = items_[i].tween.get();
        if (!t || t->killed_) continue;
        if (t->Matches(target)) {
            // A tween not yet reached is started and finished now, from the value its target has
            // at this moment. It is then killed, and the rest of the sequence plays on.
            if (complete && !t->complete_) t->Finish(callbacks);
            t->KillNow(true);
        } else if (auto* inner = dynamic_cast<Sequence*>(t)) {
            inner->Visit(target, complete, callbacks);
        }
    }
}

// ---- Tweens ----

Tweens::Tweens() {
    SetSeed(0);
}

Tweens::~Tweens() {
    // No callbacks fire here, but KillNow still drops them, which frees tweens whose callbacks
    // hold a handle to themselves.
    for (auto& t : tweens_)
        t->KillNow(false);
}

void Tweens::Add(TweenPtr tween) {
    tweens_.push_back(std::move(tween));
}

void Tweens::Tick(float scaledDelta, float unscaledDelta) {
    bool dropped = false;
    // Tweens made by callbacks during the pass wait for the next frame.
    const std::size_t count = tweens_.size();
    // By index, because a callback that adds a tween may reallocate the list.
    for (std::size_t i = 0; i < count; ++i) {
        Tween* t = tweens_[i].get();
        if (!t->killed_ && !t->parent_) {
            if (t->TargetGone()) {
                t->KillNow(true);
            } else if (t->playing_ && !t->complete_) {
                const float dt = t->ignoreTimeScale_ ? unscaledDelta : scaledDelta;
                // A step of zero, as with time scaled to a stop, doesn't even start a tween.
                if (dt > 0) t->Advance(dt);
            }
        }
        dropped = dropped || t->killed_ || t->parent_;
    }
    if (!dropped) return;
    // The dead go through a kept list, so that whatever their destruction sets off finds the
    // live list whole.
    std::size_t kept = 0;
    // Walks the whole list, including tweens added during this pass, and keeps the order of those
    // that stay.
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        if (tweens_[i]->killed_ || tweens_[i]->parent_)
            graveyard_.push_back(std::move(tweens_[i]));
        else if (i != kept)
            tweens_[kept++] = std::move(tweens_[i]);
        else
            ++kept;
    }
    tweens_.resize(kept);
    graveyard_.clear();
}

void Tweens::Visit(const Object* target, bool complete, bool kill, bool callbacks) {
    if (!target) return;
    // The count is taken first, so tweens made by the callbacks aren't visited. Killed ones are
    // only marked here; the next Tick removes them.
    for (std::size_t i = 0, n = tweens_.size(); i < n; ++i) {
        Tween* t = tweens_[i].get();
        if (t->killed_ || t->parent_) continue;
        if (t->Matches(target)) {
            if (kill)
                t->Kill(complete);
            else
                t->Complete(callbacks);
        } else if (auto* s = dynamic_cast<Sequence*>(t)) {
            // The sequence doesn't match, but something in it may. A Complete call arrives with
            // kill false and so must ask for completion here.
            s->Visit(target, complete || !kill, callbacks);
        }
    }
}

void Tweens::Kill(const Object* target, bool complete) {
    Visit(target, complete, true, true);
}

void Tweens::Complete(const Object* target, bool withCallbacks) {
    Visit(target, true, false, withCallbacks);
}

void Tweens::KillAll(bool complete) {
    for (std::size_t i = 0, n = tweens_.size(); i < n; ++i) {
        Tween* t = tweens_[i].get();
        // Tweens held by a sequence go with it when it is killed.
        if (!t->parent_) t->Kill(complete);
    }
}

// Includes paused, waiting and finished but kept tweens; a sequence counts as one, whatever it
// holds.
std::size_t Tweens::ActiveCount() const {
    return static_cast<std::size_t>(std::count_if(
        tweens_.begin(), tweens_.end(), [](auto& t) { return !t->killed_ && !t->parent_; }));
}

void Tweens::SetSeed(std::uint32_t seed) {
    random_ = seed * 2654435761u + 0x6D2B79F5u;
    // Zero must be avoided: the shifts in Random01 would give zero from it forever.
    if (random_ == 0) random_ = 1;
}

float Tweens::Random01() {
    // xorshift32: small, and the same on every platform.
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    // The upper 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
    return static_cast<float>(random_ >> 8) * (1.0f / 16777216.0f);
}

// ---- makers ----

namespace tween {

TweenPtr Anchor(RectTransform* rect, Vector2 end, float duration) {
    return Property<Vector2>(
        "Anchor", rect, [rect] { return rect->anchoredPosition(); },
        [rect](Vector2 v) { rect->set_anchoredPosition(v); }, end, duration);
}

// The other axis is read afresh at each write, so AnchorX and AnchorY can run on one rect
// together.
TweenPtr AnchorX(RectTransform* rect, float end, float duration) {
    return Property<float>(
        "AnchorX", rect, [rect] { return rect->anchoredPosition().x; },
        [rect](float x) {
            rect->set_anchoredPosition({x, rect->anchoredPosition().y});
        },
        end, duration);
}

TweenPtr AnchorY(RectTransform* rect, float end, float duration) {
    return Property<float>(
        "AnchorY", rect, [rect] { return rect->anchoredPosition().y; },
        [rect](float y) {
            rect->set_anchoredPosition({rect->anchoredPosition().x, y});
        },
        end, duration);
}

TweenPtr LocalMove(Transform* transform, Vector3 end, float duration) {
    return Property<Vector3>(
        "LocalMove", transform, [transform] { return transform->localPosition(); },
        [transform](Vector3 v) { transform->set_localPosition(v); }, end, duration);
}

// Each step sets a world position, so a parent that moves meanwhile doesn't bend the path.
TweenPtr Move(Transform* transform, Vector3 worldEnd, float duration) {
    return Property<Vector3>(
        "Move", transform, [transform] { return transform->position(); },
        [transform](Vector3 v) { transform->set_position(v); }, worldEnd, duration);
}

TweenPtr AnchorJump(RectTransform* rect, Vector2 end, float height, int jumps, float duration) {
    if (!rect) return Dead("tween::AnchorJump: no target");
    return Register(rect, std::make_shared<JumpTween>(AnchorGetter(rect), AnchorSetter(rect), end,
                                                      height, jumps, duration));
}

TweenPtr LocalJump(Transform* transform, Vector3 end, float height, int jumps, float duration) {
    if (!transform) return Dead("tween::LocalJump: no target");
    return Register(transform, std::make_shared<JumpTween>(
                                   [transform] { return transform->localPosition(); },
                                   [transform](Vector3 v) { transform->set_localPosition(v); }, end,
                                   height, jumps, duration));
}

TweenPtr LocalRotate(Transform* transform, Vector3 euler, float duration, RotateMode mode) {
    if (!transform) return Dead("tween::LocalRotate: no target");
    return Register(transform, std::make_shared<RotateTween>(transform, euler, mode, duration));
}

TweenPtr Scale(Transform* transform, Vector3 end, float duration) {
    return Property<Vector3>(
        "Scale", transform, [transform] { return transform->localScale(); },
        [transform](Vector3 v) { transform->set_localScale(v); }, end, duration);
}

TweenPtr Scale(Transform* transform, float end, float duration) {
    return Scale(transform, Vector3{end, end, end}, duration);
}

TweenPtr Fade(Graphic* graphic, float alpha, float duration) {
    return Property<float>(
        "Fade", graphic, [graphic] { return graphic->color().a; },
        [graphic](float a) { graphic->set_alpha(a); }, alpha, duration);
}

TweenPtr Fade(CanvasGroup* group, float alpha, float duration) {
    return Property<float>(
        "Fade", group, [group] { return group->alpha; }, [group](float a) { group->alpha = a; },
        alpha, duration);
}

// Writes alpha as well, so when it runs beside a Fade on the same graphic, the one moved later in
// a frame decides the alpha.
TweenPtr Tint(Graphic* graphic, Color end, float duration) {
    return Property<Color>(
        "Tint", graphic, [graphic] { return graphic->color(); },
        [graphic](Color c) { graphic->set_color(c); }, end, duration);
}

TweenPtr Fill(Image* image, float amount, float duration) {
    return Property<float>(
        "Fill", image, [image] { return image->fillAmount; },
        [image](float f) { image->fillAmount = f; }, amount, duration);
}

TweenPtr ShakeAnchor(RectTransform* rect, float duration, Vector2 strength, int vibrato,
                     float randomness, bool snapping, bool fadeOut) {
    if (!rect) return Dead("tween::ShakeAnchor: no target");
    return Register(rect, std::make_shared<ShakeTween>(AnchorGetter(rect), AnchorSetter(rect),
                                                       Vector3(strength), vibrato, randomness,
                                                       snapping, fadeOut, duration));
}

TweenPtr ShakeAnchor(RectTransform* rect, float duration, float strength, int vibrato,
                     float randomness, bool snapping, bool fadeOut) {
    return ShakeAnchor(rect, duration, Vector2{strength, strength}, vibrato, randomness, snapping,
                       fadeOut);
}

TweenPtr ShakeRotation(Transform* transform, float duration, Vector3 strength, int vibrato,
                       float randomness, bool snapping, bool fadeOut) {
    if (!transform) return Dead("tween::ShakeRotation: no target");
    return Register(transform, std::make_shared<ShakeTween>(
                                   [transform] { return transform->localEulerAngles(); },
                                   [transform](Vector3 e) { transform->set_localEulerAngles(e); },
                                   strength, vibrato, randomness, snapping, fadeOut, duration));
}

// Turns around z only, the axis for which ShakeTween keeps its own chain of directions.
TweenPtr ShakeRotation(Transform* transform, float duration, float strength, int vibrato,
                       float randomness, bool snapping, bool fadeOut) {
    return ShakeRotation(transform, duration, Vector3{0, 0, strength}, vibrato, randomness,
                         snapping, fadeOut);
}

// The duration is for the whole text, not per character. The element keeps its old text until the
// first step after any delay.
TweenPtr Type(Text* text, std::string fullText, float duration) {
    if (!text) return Dead("tween::Type: no target");
    return Register(text, std::make_shared<TypeTween>(text, std::move(fullText), duration));
}

// Has no target, so Kill by object doesn't find it unless SetTarget is called, and the caller must
// see that what the functions use outlives the tween.
TweenPtr To(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
    if (!get || !set) {
        return Dead("tween::To: a getter and a setter are needed");
    }
    return Register<PropertyTween<float>>(
        nullptr,
        std::make_shared<PropertyTween<float>>(std::move(get), std::move(set), end, duration));
}

// Registered at once, so it runs without a further call and must be filled before its first step;
// after that CanChange refuses. It has no target itself, but Kill and Complete by target still
// look inside it.
SequencePtr NewSequence() {
    return Register<Sequence>(nullptr, std::make_shared<Sequence>());
}

void Kill(const Object* target, bool complete) {
    Engine::Get().tweens().Kill(target, complete);
}

void Complete(const Object* target, bool withCallbacks) {
    Engine::Get().tweens().Complete(target, withCallbacks);
}

void KillAll(bool complete) {
    Engine::Get().tweens().KillAll(complete);
}

std::size_t ActiveCount() {
    return Engine::Get().tweens().ActiveCount();
}

void SetSeed(std::uint32_t seed) {
    Engine::Get().tweens().SetSeed(seed);
}

}  // namespace tween
}  // namespace engine
