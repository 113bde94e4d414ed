/*
 * Plays looping music and one-shot effects from clips that are loaded by name and cached. Init
 * comes first, because it creates the audio sources, and the play and pause methods do nothing
 * while the music source is missing. PlayBGM with a name chooses the track; PauseBGM and the plain
 * PlayBGM then hold and resume it, with m_Paused telling a held track from one not yet started.
 */
#include "game/shell/SoundManager.h"

#include <iterator>

#include "assets/ABMgr.h"
#include "game/shell/GameDataManager.h"
#include "game/shell/GameManager.h"
#include "platform/engine/log.h"

namespace {

// Indexed by SoundName's value, so the order here must follow the enum.
constexpr const char* kSoundNames[] = {"bgm_",          "effect_button",  "effect_pickup",
                                       "effect_failed", "effect_success", "effect_wakeup"};

}  // namespace

std::string MemberName(SoundName name) {
    const int v = static_cast<int>(name);
    if (v < 0 || v >= static_cast<int>(std::size(kSoundNames))) return std::to_string(v);
    return kSoundNames[v];
}

SoundManager* SoundManager::Instance() {
    return ShellComponent<SoundManager>();
}

void SoundManager::Init() {
    // Each component is added only if missing, so a repeated Init adds no second listener or
    // source.
    if (!m_AudioListener) m_AudioListener = gameObject()->AddComponent<engine::AudioListener>();
    if (!m_ASBGM) m_ASBGM = gameObject()->AddComponent<engine::AudioSource>();
    if (!m_ASEffect) m_ASEffect = gameObject()->AddComponent<engine::AudioSource>();
    m_ASBGM->set_loop(true);
    m_ASBGM->set_playOnAwake(false);
    m_ASEffect->set_playOnAwake(false);
    PlayBGM(SoundName::bgm_);
}

std::shared_ptr<engine::AudioClip> SoundManager::Clip(SoundName name) {
    if (auto it = m_ACDic.find(name); it != m_ACDic.end()) return it->second;
    AssetBundleManager* assets = AssetBundleManager::Instance();
    auto clip =
        assets ? assets->LoadAsset<engine::AudioClip>(AssetBundleNames::sounds, MemberName(name))
               : nullptr;
    // Kept even when missing, so a missing clip is reported once.
    m_ACDic[name] = clip;
    if (!clip) engine::LogWarning("没有音效:" + MemberName(name));
    return clip;
}

void SoundManager::PlayBGM(SoundName SoundName) {
    if (!m_ASBGM) return;
    auto clip = Clip(SoundName);
    if (!clip) return;
    if (m_ASBGM->isPlaying()) {
        // Asking for the track already playing leaves it running instead of starting it over.
        if (m_ASBGM->clip() == clip) return;
        m_ASBGM->set_clip(clip);
        m_ASBGM->Play();
        return;
    }
    // The clip is set even with sound off, so switching sound on later starts this music.
    m_ASBGM->set_clip(clip);
    // The new clip has no held position to resume, so a later PlayBGM() must start it with Play
    // and not UnPause.
    m_Paused = false;
    if (GameDataManager::IsOpenSound()) m_ASBGM->Play();
}

void SoundManager::PlayBGM() {
    if (!m_ASBGM || !GameDataManager::IsOpenSound() || m_ASBGM->isPlaying()) return;
    if (m_Paused)
        m_ASBGM->UnPause();
    else
        m_ASBGM->Play();
    m_Paused = false;
}

void SoundManager::PauseBGM() {
    if (!m_ASBGM || !m_ASBGM->isPlaying()) return;
    m_ASBGM->Pause();
    m_Paused = true;
}

void SoundManager::PlayEffect(SoundName SoundName) {
    if (!m_ASBGM || !GameDataManager::IsOpenSound()) return;
    if (auto clip = Clip(SoundName)) m_ASBGM->PlayOneShot(clip);
}

engine::TweenPtr OppoAudioSource::DOFade(float endValue, float duration) {
    // Both lambdas use this component, so the tween must not outlive it. Setting the component as
    // target is what lets DOKill find the tween.
    return engine::tween::To([this] { return _volume; }, [this](float v) { _volume = v; }, endValue,
                             duration)
        ->SetTarget(this);
}

void OppoAudioSource::DOKill(bool complete) {
    engine::tween::Kill(this, complete);
}
