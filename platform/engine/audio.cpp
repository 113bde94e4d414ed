/*
 * Plays clips by keeping a record of each sound and telling a backend what to do with it; ends are
 * worked out from a clock, not reported back by the backend. Begin gives a sound its id and end
 * time, Live compares that time with AudioSystem's clock, and Cut stops it. The clock follows
 * unscaled time but stands still while the listener is paused, so end times need no correction
 * then. A source has one main sound, which Play replaces, and one-shots that may overlap. The null
 * backend records calls as events instead of making sound.
 */
#include "platform/engine/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace engine {
namespace {

// Below this a pitch would stretch a clip without end.
constexpr float kMinPitch = 0.01f;

// A 2 second clip lasts 1 second at pitch 2 or -2, and 200 seconds at pitch 0, where kMinPitch
// takes over.
double Duration(const AudioClip& clip, float pitch) {
    return clip.length() / std::max(std::fabs(pitch), kMinPitch);
}

NullAudioBackend::Event EventOf(NullAudioBackend::Kind kind, const AudioVoice& v) {
    NullAudioBackend::Event e;
    e.kind = kind;
    e.voiceId = v.id;
    e.clip = v.clip ? v.clip->name : std::string();
    e.loop = v.loop;
    e.volume = v.volume;
    e.pitch = v.pitch;
    e.mute = v.mute;
    e.oneShot = v.oneShot;
    return e;
}

}  // namespace

// ---- NullAudioBackend ----

void NullAudioBackend::Play(const AudioVoice& voice) {
    events.push_back(EventOf(Kind::Play, voice));
}
void NullAudioBackend::Stop(std::uint64_t voiceId) {
    Event e;
    e.kind = Kind::Stop;
    e.voiceId = voiceId;
    events.push_back(e);
}
void NullAudioBackend::SetPaused(std::uint64_t voiceId, bool paused) {
    Event e;
    e.kind = paused ? Kind::Pause : Kind::Resume;
    e.voiceId = voiceId;
    events.push_back(e);
}
void NullAudioBackend::Change(const AudioVoice& voice) {
    events.push_back(EventOf(Kind::Change, voice));
}
void NullAudioBackend::SetMaster(float volume, bool paused) {
    Event e;
    e.kind = Kind::Master;
    e.volume = volume;
    e.paused = paused;
    events.push_back(e);
}
std::vector<NullAudioBackend::Event> NullAudioBackend::Plays() const {
    std::vector<Event> out;
    for (const Event& e : events)
        if (e.kind == Kind::Play) out.push_back(e);
    return out;
}

// ---- AudioSystem ----

AudioSystem::AudioSystem() : backend_(std::make_unique<NullAudioBackend>()) {
    RegisterAudioTypes();
}
AudioSystem::~AudioSystem() = default;

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) backend = std::make_unique<NullAudioBackend>();
    backend_ = std::move(backend);
    // A new backend knows nothing of the master state, so it gets it at once; sounds already
    // started aren't played again on it.
    backend_->SetMaster(volume_, paused_);
}

void AudioSystem::set_volume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    backend_->SetMaster(volume_, paused_);
}

void AudioSystem::set_paused(bool p) {
    // Resuming twice would reuse the old frozenAt_ and set the clock back.
    if (p == paused_) return;
    if (p) {
        // clock() depends on paused_, so it must be read before the flag changes below.
        frozenAt_ = clock();
    } else {
        // The total includes earlier pauses, because frozenAt_ already lies behind by them. Frozen
        // at 10 and resumed at 25 it is 15; frozen again at real time 30, clock 15, and resumed at
        // 40 it is 25.
        pausedTotal_ = Engine::Get().time().unscaledTime - frozenAt_;
    }
    paused_ = p;
    backend_->SetMaster(volume_, paused_);
}

double AudioSystem::clock() const {
    return paused_ ? frozenAt_ : Engine::Get().time().unscaledTime - pausedTotal_;
}

// ---- AudioListener ----

float AudioListener::volume() {
    return Engine::Get().audio().volume();
}
void AudioListener::set_volume(float v) {
    Engine::Get().audio().set_volume(v);
}
bool AudioListener::pause() {
    return Engine::Get().audio().paused();
}
void AudioListener::set_pause(bool p) {
    Engine::Get().audio().set_paused(p);
}

// ---- AudioSource ----

void AudioSource::Describe(ClassBuilder<AudioSource>& c) {
    c.field("clip", &AudioSource::clip_)
        .field("loop", &AudioSource::loop_)
        .field("volume", &AudioSource::volume_)
        .field("pitch", &AudioSource::pitch_)
        .field("mute", &AudioSource::mute_)
        .field("playOnAwake", &AudioSource::playOnAwake_);
}

bool AudioSource::Live(const Sounding& s) const {
    if (s.paused || s.voice.loop) return true;
    return Engine::Get().audio().clock() < s.endsAt;
}

bool AudioSource::isPlaying() const {
    return hasMain_ && !main_.paused && Live(main_);
}

void AudioSource::Begin(Sounding& s, std::shared_ptr<AudioClip> clip, bool loop, float volume,
                        bool oneShot) {
    AudioSystem& audio = Engine::Get().audio();
    s.paused = false;
    s.voice.id = audio.NextVoiceId();
    s.voice.loop = loop;
    s.voice.volume = volume;
    s.voice.pitch = pitch_;
    s.voice.mute = mute_;
    s.voice.oneShot = oneShot;
    // Must come before the move below, which empties clip; callers have checked that it isn't
    // null.
    s.endsAt = audio.clock() + Duration(*clip, pitch_);
    s.voice.clip = std::move(clip);
    audio.backend().Play(s.voice);
}

void AudioSource::Cut(Sounding& s) {
    // A sound that has run out gets no Stop, so the backend is told only about what still counts
    // as live.
    if (Live(s)) Engine::Get().audio().backend().Stop(s.voice.id);
}

void AudioSource::Play() {
    if (!clip_) {
        LogWarning("AudioSource on " + name() + " has no clip to play");
        return;
    }
    if (!isActiveAndEnabled()) {
        LogWarning("AudioSource on " + name() + " can't play while inactive or disabled");
        return;
    }
    if (hasMain_) Cut(main_);
    hasMain_ = true;
    Begin(main_, clip_, loop_, volume_, false);
}

void AudioSource::Pause() {
    if (!isPlaying()) return;
    main_.paused = true;
    // With the clock at 12 and the end at 15 this keeps 3; resuming at 40 puts the end at 43.
    main_.remaining = main_.endsAt - Engine::Get().audio().clock();
    Engine::Get().audio().backend().SetPaused(main_.voice.id, true);
}

void AudioSource::UnPause() {
    if (!hasMain_ || !main_.paused) return;
    main_.paused = false;
    main_.endsAt = Engine::Get().audio().clock() + main_.remaining;
    Engine::Get().audio().backend().SetPaused(main_.voice.id, false);
}

void AudioSource::Stop() {
    if (hasMain_) Cut(main_);
    hasMain_ = false;
    for (Sounding& s : oneShots_)
        Cut(s);
    oneShots_.clear();
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!clip) {
        LogWarning("AudioSource on " + name() + ": PlayOneShot without a clip");
        return;
    }
    if (!isActiveAndEnabled()) {
        LogWarning("AudioSource on " + name() + " can't play while inactive or disabled");
        return;
    }
    // Nothing announces the end of a one-shot, so the finished ones are cleared out here before
    // the next is added.
    std::erase_if(oneShots_, [this](const Sounding& s) { return !Live(s); });
    oneShots_.emplace_back();
    Begin(oneShots_.back(), std::move(clip), false, volume_ * volumeScale, true);
}

void AudioSource::set_volume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    SendChange();
}

void AudioSource::set_pitch(float v) {
    // A sounding clip that doesn't loop ends sooner or later at the new pitch.
    if (hasMain_ && !main_.paused && Live(main_)) {
        double now = Engine::Get().audio().clock();
        // Time left at the old pitch becomes clip time, then time at the new one: 4 seconds at
        // pitch 1 become 2 at pitch 2. pitch_ must still hold the old value here.
        double left = (main_.endsAt - now) * std::max(std::fabs(pitch_), kMinPitch);
        main_.endsAt = now + left / std::max(std::fabs(v), kMinPitch);
    } else if (hasMain_ && main_.paused) {
        main_.remaining *=
            std::max(std::fabs(pitch_), kMinPitch) / std::max(std::fabs(v), kMinPitch);
    }
    pitch_ = v;
    SendChange();
}

void AudioSource::set_mute(bool v) {
    mute_ = v;
    SendChange();
}

// A paused main sound counts as live, so it gets the change too and resumes with it.
void AudioSource::SendChange() {
    AudioBackend& backend = Engine::Get().audio().backend();
    if (hasMain_ && Live(main_)) {
        main_.voice.volume = volume_;
        main_.voice.pitch = pitch_;
        main_.voice.mute = mute_;
        backend.Change(main_.voice);
    }
    // One-shots keep their own volume and pitch; muting the source silences them too.
    for (Sounding& s : oneShots_) {
        if (s.voice.mute == mute_ || !Live(s)) continue;
        s.voice.mute = mute_;
        backend.Change(s.voice);
    }
}

void AudioSource::OnEnable() {
    if (playOnAwake_ && clip_) Play();
}

// Stopping forgets the position, so a source enabled again with playOnAwake_ starts its clip from
// the beginning.
void AudioSource::OnDisable() {
    Stop();
}

void RegisterAudioTypes() {
    TypeRegistry::Get().Register<AudioListener>();
    TypeRegistry::Get().Register<AudioSource>();
}

}  // namespace engine
