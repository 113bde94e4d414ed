// Small helpers many levels share: blocking input while an ending plays, the sleeper's drifting
// letters, and the levels' random draws (seedable, so a play can be replayed exactly).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/transform.h"

// Switches the UI root's input mask on: from now on it swallows every pointer event, until
// an end window opens. Logged and ignored without a UI root.
void BlockInput();
// Switches the input mask off again, for the few moves that block input only while they play.
void ReleaseInput();
bool IsInputBlocked();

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
