// The scene vocabulary every level shares: the input mask, pictures shown, hidden and tapped,
// list items, the sleeper's drifting letters and the levels' random draws (seedable, so a play
// can be replayed exactly). The level base adds what needs the level itself (bag, delays).
//
// Every picture and list helper takes a missing picture (none bound, destroyed, or an index past
// its list) as nothing to do and says nothing: the template loader has already logged a field that
// did not bind, and a level asking for what it does not have must not stop the play.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/asset.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/transform.h"
#include "platform/engine/ui/graphic.h"

// Switches the UI root's input mask on: from now on it swallows every pointer event, until
// an end window opens. Logged and ignored without a UI root.
void BlockInput();
// Switches the input mask off again, for the few moves that block input only while they play.
void ReleaseInput();
bool IsInputBlocked();
// The input mask itself, which a few levels also fade or tint as a full-screen veil; none
// without a UI root.
engine::Image* InputMask();

// Opaque (Show) or transparent (Hide) at once, any fade on it settled first; with `taps` the
// picture also starts or stops taking taps, without it its taps stay as they were. (The 1 s
// fades are the extension helpers' ShowImage and HideImage.)
void Show(const engine::Ref<engine::Graphic>& picture);
void Show(const engine::Ref<engine::Graphic>& picture, bool taps);
void Hide(const engine::Ref<engine::Graphic>& picture);
void Hide(const engine::Ref<engine::Graphic>& picture, bool taps);
// Whether the picture is on screen at all (alpha above 0); false for a missing one.
bool Shown(const engine::Ref<engine::Graphic>& picture);
// The picture starts (true) or stops (false) taking taps; nothing else changes.
void SetTaps(const engine::Ref<engine::Graphic>& picture, bool on);
// Shows or hides a whole object with everything under it.
void Activate(const engine::Ref<engine::SceneObject>& object, bool active);
// The image draws this picture from now on, at the picture's own size.
void SetPicture(const engine::Ref<engine::Image>& image, std::shared_ptr<engine::Sprite> picture);
// The rectangle of a picture or part; none for a missing one.
engine::RectTransform* RectOf(const engine::Ref<engine::Component>& part);
// The image on the same object as a rectangle or part; none when it has none.
engine::Image* ImageOf(const engine::Ref<engine::Component>& part);

// Entry `index` of a template list; an empty value (none) past either end.
template <class T>
T At(const std::vector<T>& list, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return T{};
    return list[static_cast<std::size_t>(index)];
}

// Where the primary button went down and every touch began, this frame.
std::vector<engine::Vector2> PressesThisFrame();
// Whether a press this frame landed where nothing of the UI root's canvas takes it (open
// ground or sky); without a UI root any hit counts.
bool PressedOnEmptySpace();

// The "z z z" letters over a sleeper: each drifts up, turns and grows for 2 s, again and again,
// letter i starting 0.5 s after letter i - 1.
void PlaySleepingLetters(const std::vector<engine::Ref<engine::RectTransform>>& letters);

// The levels' random numbers. Drawn from one generator seeded from the system at first use;
// Seed makes the draws that follow repeat.
class LevelRandom {
  public:
    static void Seed(std::uint32_t seed);
    // A whole number from minInclusive up to, not including, maxExclusive (minInclusive when
    // the range is empty).
    static int Range(int minInclusive, int maxExclusive);
    // A number from min to max, both included.
    static float Range(float min, float max);
};
