#include "game/levels/LevelCommon.h"

#include <random>

#include "game/shell/UIRoot.h"
#include "platform/engine/log.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui/graphic.h"

void BlockInput() {
    UIRoot* root = UIRoot::Instance();
    if (!root || !root->m_InputMask) {
        engine::LogWarning("BlockInput: no UI root input mask");
        return;
    }
    root->m_InputMask->set_raycastTarget(true);
}

void ReleaseInput() {
    if (UIRoot* root = UIRoot::Instance(); root && root->m_InputMask)
        root->m_InputMask->set_raycastTarget(false);
}

bool IsInputBlocked() {
    UIRoot* root = UIRoot::Instance();
    return root && root->m_InputMask && root->m_InputMask->raycastTarget();
}

void PlaySleepingLetters(const std::vector<engine::Ref<engine::RectTransform>>& letters) {
    for (std::size_t i = 0; i < letters.size(); ++i) {
        engine::RectTransform* z = letters[i].get();
        if (!z) continue;
        const float delay = 0.5f * static_cast<float>(i);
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

void LevelRandom::Seed(std::uint32_t seed) {
    Generator().seed(seed);
}

int LevelRandom::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(Generator());
}

float LevelRandom::Range(float min, float max) {
    if (max <= min) return min;
    return std::uniform_real_distribution<float>(min, max)(Generator());
}
