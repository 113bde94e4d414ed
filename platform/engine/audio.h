// Sound: sources on scene objects play clips through the audio system's backend; the listener
// sets the overall volume and pause. The default backend plays nothing and records what it
// was asked to play, for tests.
//
// Time: a sound runs on the engine's unscaled time (game pauses through timeScale don't stop
// it), and stands still while the listener is paused. A clip that doesn't loop stops after
// its length divided by its pitch.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/asset.h"
#include "platform/engine/registry.h"
#include "platform/engine/scene_object.h"

namespace engine {

// One sound being played: a source's clip or a one-shot.
struct AudioVoice {
    std::uint64_t id = 0;
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    float volume = 1;  // the source's volume, times the one-shot's scale
    float pitch = 1;
    bool mute = false;
    bool oneShot = false;
};

// Where sound goes. Voices end on their own when a clip that doesn't loop is over; Stop is
// for sounds cut short.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual void Play(const AudioVoice& voice) = 0;
    virtual void Stop(std::uint64_t voiceId) = 0;
    virtual void SetPaused(std::uint64_t voiceId, bool paused) = 0;
    // The voice's volume, pitch or mute changed while it plays.
    virtual void Change(const AudioVoice& voice) = 0;
    // The listener's volume and pause, over every voice.
    virtual void SetMaster(float volume, bool paused) = 0;
};

// Plays nothing; keeps each request in order.
class NullAudioBackend : public AudioBackend {
  public:
    enum class Kind { Play, Stop, Pause, Resume, Change, Master };
    struct Event {
        Kind kind = Kind::Play;
        std::uint64_t voiceId = 0;
        std::string clip;  // for Play and Change
        bool loop = false;
        float volume = 1;  // for Master: the listener's volume
        float pitch = 1;
        bool mute = false;
        bool oneShot = false;
        bool paused = false;  // for Master
    };
    void Play(const AudioVoice& voice) override;
    void Stop(std::uint64_t voiceId) override;
    void SetPaused(std::uint64_t voiceId, bool paused) override;
    void Change(const AudioVoice& voice) override;
    void SetMaster(float volume, bool paused) override;

    std::vector<Event> events;
    std::vector<Event> Plays() const;  // the Play events only
};

// Owned by the engine (Engine::Get().audio()).
class AudioSystem {
  public:
    AudioSystem();  // with a NullAudioBackend
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    AudioBackend& backend() { return *backend_; }
    // Give another backend before anything plays: voices already started stay with the old.
    void SetBackend(std::unique_ptr<AudioBackend> backend);

    float volume() const { return volume_; }
    void set_volume(float v);
    bool paused() const { return paused_; }
    void set_paused(bool p);

    // Seconds of sound time: unscaled time, less the time spent paused by the listener.
    double clock() const;
    std::uint64_t NextVoiceId() { return ++lastVoice_; }

  private:
    std::unique_ptr<AudioBackend> backend_;
    float volume_ = 1;
    bool paused_ = false;
    double frozenAt_ = 0;  // the clock while paused
    double pausedTotal_ = 0;
    std::uint64_t lastVoice_ = 0;
};

// The ears of the scene. Volume and pause are the audio system's, whichever listener sets
// them.
class AudioListener : public Component {
    ENGINE_TYPE(AudioListener, Component)
  public:
    static float volume();
    static void set_volume(float v);
    static bool pause();
    static void set_pause(bool p);
};

class AudioSource : public Component {
    ENGINE_TYPE(AudioSource, Component)
  public:
    static void Describe(ClassBuilder<AudioSource>& c);

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // Takes effect at the next Play.
    void set_clip(std::shared_ptr<AudioClip> clip) { clip_ = std::move(clip); }
    bool loop() const { return loop_; }
    void set_loop(bool v) { loop_ = v; }
    float volume() const { return volume_; }
    void set_volume(float v);
    float pitch() const { return pitch_; }
    void set_pitch(float v);
    bool mute() const { return mute_; }
    void set_mute(bool v);
    // Plays the clip whenever the source becomes active and enabled.
    bool playOnAwake() const { return playOnAwake_; }
    void set_playOnAwake(bool v) { playOnAwake_ = v; }

    // The clip is sounding (not paused, not over). One-shots don't count.
    bool isPlaying() const;
    // From the start, cutting off the clip if it was playing. Only while active and enabled.
    void Play();
    void Pause();
    void UnPause();
    // Cuts off the clip and this source's one-shots.
    void Stop();
    // Plays a clip over whatever plays, at volume() * volumeScale; it can't be paused.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1);

    void OnEnable() override;
    void OnDisable() override;

  private:
    struct Sounding {
        AudioVoice voice;
        double endsAt = 0;     // sound clock; for clips that don't loop
        double remaining = 0;  // seconds left when paused
        bool paused = false;
    };
    bool Live(const Sounding& s) const;
    void Begin(Sounding& s, std::shared_ptr<AudioClip> clip, bool loop, float volume, bool oneShot);
    void Cut(Sounding& s);
    void SendChange();

    std::shared_ptr<AudioClip> clip_;
    bool loop_ = false;
    float volume_ = 1;
    float pitch_ = 1;
    bool mute_ = false;
    bool playOnAwake_ = true;
    bool hasMain_ = false;
    Sounding main_;
    std::vector<Sounding> oneShots_;
};

// Registers AudioSource and AudioListener with the type registry (the audio system does it
// when made).
void RegisterAudioTypes();

}  // namespace engine
