/*
 * Gives the levels small null-tolerant helpers over the UI root, pictures, presses, tweens and
 * random draws. The mask helpers work on the UI root's one mask image, so a block set by one
 * caller is seen and can be lifted by another. PressedOnEmptySpace builds on PressesThisFrame and
 * raycasts each point. The random draws share one generator, so their order matters when a play is
 * repeated from a seed.
 */
#include "game/levels/LevelCommon.h"

#include <algorithm>
#include <random>
#include <utility>

#include "core/extension.h"
#include "game/shell/UIRoot.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/graphic.h"

void BlockInput() {
    UIRoot* root = UIRoot::Instance();
    if (!root || !root->m_InputMask) {
        engine::LogWarning("BlockInput: no UI root input mask");
        return;
    }
    root->m_InputMask->set_raycastTarget(true);
}

// Blocks are not counted: one release ends the block however many BlockInput calls came before it.
void ReleaseInput() {
    if (engine::Image* mask = InputMask()) mask->set_raycastTarget(false);
}

bool IsInputBlocked() {
    const engine::Image* mask = InputMask();
    return mask && mask->raycastTarget();
}

engine::Image* InputMask() {
    UIRoot* root = UIRoot::Instance();
    return root ? root->m_InputMask.get() : nullptr;
}

void Show(const engine::Ref<engine::Graphic>& picture) {
    Korvane::Core::Extension::Visiable(picture.get());
}

void Show(const engine::Ref<engine::Graphic>& picture, bool taps) {
    Korvane::Core::Extension::Visiable(picture.get(), taps);
}

void Hide(const engine::Ref<engine::Graphic>& picture) {
    Korvane::Core::Extension::InVisiable(picture.get());
}

void Hide(const engine::Ref<engine::Graphic>& picture, bool taps) {
    Korvane::Core::Extension::InVisiable(picture.get(), taps);
}

// Reads only the colour's alpha; whether the object is active plays no part.
bool Shown(const engine::Ref<engine::Graphic>& picture) {
    const engine::Graphic* g = picture.get();
    return g && g->color().a > 0;
}

void SetTaps(const engine::Ref<engine::Graphic>& picture, bool on) {
    if (engine::Graphic* g = picture.get()) g->set_raycastTarget(on);
}

void Activate(const engine::Ref<engine::SceneObject>& object, bool active) {
    if (engine::SceneObject* o = object.get()) o->SetActive(active);
}

void SetPicture(const engine::Ref<engine::Image>& image, std::shared_ptr<engine::Sprite> picture) {
    engine::Image* i = image.get();
    if (!i) return;
    i->sprite = std::move(picture);
    // A picture set by a frame animation would hide the new one.
    i->overrideSprite = nullptr;
    // Has to follow the sprite assignment, since the size is taken from the picture now set.
    i->SetNativeSize();
}

engine::RectTransform* RectOf(const engine::Ref<engine::Component>& part) {
    engine::Component* c = part.get();
    return c ? c->rectTransform() : nullptr;
}

engine::Image* ImageOf(const engine::Ref<engine::Component>& part) {
    engine::Component* c = part.get();
    return c ? c->GetComponent<engine::Image>() : nullptr;
}

// Mouse and touch are read independently, so a press that the engine reports both ways is listed
// twice.
std::vector<engine::Vector2> PressesThisFrame() {
    std::vector<engine::Vector2> presses;
    if (engine::Input::GetMouseButtonDown(0)) presses.push_back(engine::Input::mousePosition());
    for (int i = 0; i < engine::Input::touchCount(); ++i) {
        const engine::Touch touch = engine::Input::GetTouch(i);
        if (touch.phase == engine::TouchPhase::Began) presses.push_back(touch.position);
    }
    return presses;
}

bool PressedOnEmptySpace() {
    UIRoot* root = UIRoot::Instance();
    const engine::Canvas* ui = root ? root->m_GraphicRaycast.get() : nullptr;
    std::vector<engine::RaycastResult> hits;
    for (const engine::Vector2& point : PressesThisFrame()) {
        hits.clear();
        engine::RaycastAll(point, &hits);
        // A point is empty when no hit belongs to the UI root's canvas: no hits at all, or hits on
        // other canvases only, both pass. Without a UI root the test accepts any hit as taken, so
        // only a point with no hits is empty.
        if (std::none_of(hits.begin(), hits.end(), [ui](const engine::RaycastResult& hit) {
                return !ui || hit.canvas.get() == ui;
            }))
            return true;
    }
    return false;
}

void PlaySleepingLetters(const std::vector<engine::Ref<engine::RectTransform>>& letters) {
    for (std::size_t i = 0; i < letters.size(); ++i) {
        engine::RectTransform* z = letters[i].get();
        if (!z) continue;
        // The delay follows the list index, so letters 0, 1 and 2 start at 0, 0.5 and 1 s, and a
        // missing letter leaves its gap in the rhythm.
        const float delay = 0.5f * static_cast<float>(i);
        // The three tweens of a letter get the same delay and last 2 s each, which keeps turn,
        // drift and scale in step on every restart.
        auto loop = [delay](const engine::TweenPtr& t) {
            t->SetEase(engine::Ease::Linear)
                ->SetLoops(-1, engine::LoopType::Restart)
                ->SetAutoKill(false)
                ->SetDelay(delay);
        };
        loop(engine::tween::LocalRotate(z, {0, 0, 30}, 2));
        loop(engine::tween::Anchor(z, {190, 43}, 2));
        loop(engine::tween::Scale(z, engine::Vector3{1, 1, 1}, 2));
    }
}

namespace {

std::mt19937& Generator() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

}  // namespace

// Reseeds the shared generator, so the same seed followed by the same calls in the same order
// repeats the draws. An extra draw anywhere shifts the ones after it.
void LevelRandom::Seed(std::uint32_t seed) {
    Generator().seed(seed);
}

int LevelRandom::Range(int minInclusive, int maxExclusive) {
    // An empty range returns without drawing and so does not advance the generator. It also keeps
    // the distribution below from getting bounds in the wrong order.
    if (maxExclusive <= minInclusive) return minInclusive;
    // The integer distribution includes both ends, hence the minus one: Range(0, 3) draws 0, 1 or
    // 2.
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(Generator());
}

float LevelRandom::Range(float min, float max) {
    if (max <= min) return min;
    return std::uniform_real_distribution<float>(min, max)(Generator());
}
