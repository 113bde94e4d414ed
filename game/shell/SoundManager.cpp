#include "game/shell/SoundManager.h"

#include <iterator>

namespace {

constexpr const char* kSoundNames[] = {"bgm_",          "effect_button",  "effect_pickup",
                                       "effect_failed", "effect_success", "effect_wakeup"};

}  // namespace

std::string MemberName(SoundName name) {
    const int v = static_cast<int>(name);
    if (v < 0 || v >= static_cast<int>(std::size(kSoundNames))) return std::to_string(v);
    return kSoundNames[v];
}

SoundManager* SoundManager::Instance() {
    return nullptr;
}
void SoundManager::Init() {}
void SoundManager::PlayBGM(SoundName) {}
void SoundManager::PlayBGM() {}
void SoundManager::PauseBGM() {}
void SoundManager::PlayEffect(SoundName) {}
std::shared_ptr<engine::AudioClip> SoundManager::Clip(SoundName) {
    return nullptr;
}

engine::TweenPtr OppoAudioSource::DOFade(float endValue, float duration) {
    return engine::tween::To([this] { return _volume; }, [this](float v) { _volume = v; }, endValue,
                             duration)
        ->SetTarget(this);
}
void OppoAudioSource::DOKill(bool complete) {
    engine::tween::Kill(this, complete);
}
