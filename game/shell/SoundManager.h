// The game's background music and short effects, switched by the stored setting "Sound".
// Clips come from the bundle "sounds" by member name, loaded once.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/audio.h"
#include "platform/engine/registry.h"
#include "platform/engine/tween.h"

// A member's name is the clip's name in "sounds".
enum class SoundName : int {
    bgm_ = 0,
    effect_button = 1,
    effect_pickup = 2,
    effect_failed = 3,
    effect_success = 4,
    effect_wakeup = 5,
};

std::string MemberName(SoundName name);

class SoundManager : public engine::Component {
    ENGINE_TYPE(SoundManager, engine::Component)
  public:
    SoundManager() { NoFrameSteps(); }

    // On the game manager's object, added on first use.
    static SoundManager* Instance();

    // Adds the listener and both sources, then starts the music (when sound is on).
    void Init();
    void PlayBGM(SoundName SoundName);
    // Resumes the music when sound is on.
    void PlayBGM();
    void PauseBGM();
    // Over the music, on the music source, so effects follow its pitch. Nothing when off.
    void PlayEffect(SoundName SoundName);

    engine::Ref<engine::AudioListener> m_AudioListener;
    engine::Ref<engine::AudioSource> m_ASBGM;
    engine::Ref<engine::AudioSource> m_ASEffect;
    std::map<SoundName, std::shared_ptr<engine::AudioClip>> m_ACDic;

  private:
    std::shared_ptr<engine::AudioClip> Clip(SoundName name);

    bool m_Paused = false;  // paused by PauseBGM, so PlayBGM resumes rather than restarts
};

// The audio component of a mini-game platform; it plays nothing in this game.
class OppoAudioSource : public engine::Component {
    ENGINE_TYPE(OppoAudioSource, engine::Component)
  public:
    OppoAudioSource() { NoFrameSteps(); }

    bool loop() const { return _loop; }
    void set_loop(bool value) { _loop = value; }
    float volume() const { return _volume; }
    void set_volume(float value) { _volume = value; }

    void CreateAudio() {}
    void doPlay() {}
    void SetLoop(bool) {}
    void Play(const std::string&) {}
    void Play() {}
    void Pause() {}
    void Stop() {}
    void Destroy() {}
    // A tween of volume, targeting this component.
    engine::TweenPtr DOFade(float endValue, float duration);
    void DOKill(bool complete);

    std::string soundName;
    bool isPlaying = false;
    std::function<void()> onEnded;
    bool isCanPlay = false;

  private:
    bool _loop = false;
    float _volume = 1;
};
