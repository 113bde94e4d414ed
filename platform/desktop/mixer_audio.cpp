/*
 * Keeps a map from voice id to one mixer channel and the converted samples it plays. Play and a
 * pitch change go through Start, which resamples the clip into the device's format and takes a
 * channel; Halt undoes that. The place in a clip is computed from a steady clock rather than asked
 * of the mixer, so each pause, resume or restart must keep the heard time and the resume moment in
 * step. Voices that ended by themselves stay in the map until Sweep drops them, which IsPlaying
 * and Play do first.
 */
#include "platform/desktop/mixer_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/log.h"

namespace desktop {
namespace {

// The limit on voices sounding or paused at once. With all 32 taken, Start gets no channel, logs
// it and returns false, so the new voice is dropped.
constexpr int kMixerChannels = 32;

}  // namespace

MixerAudioBackend::MixerAudioBackend() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::LogWarning(std::string("Audio: no sound device (") + SDL_GetError() +
                           "), playing silence");
        return;
    }
    // The audio subsystem is already up here, so a failure has to shut it down again; the
    // destructor does nothing unless open_ was set.
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        engine::LogWarning(std::string("Audio: no sound device (") + Mix_GetError() +
                           "), playing silence");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // The device may run at another rate or layout than the one asked for. Start converts to these
    // values, so they must be read before a voice plays.
    Mix_QuerySpec(&frequency_, &format_, &channels_);
    Mix_AllocateChannels(kMixerChannels);
    open_ = true;
}

MixerAudioBackend::~MixerAudioBackend() {
    if (!open_) return;
    // Chunks are freed while the mixer is still open and before the map releases the sample
    // buffers they point into.
    for (auto& [id, p] : voices_)
        Halt(*p);
    voices_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerAudioBackend::IsPlaying(std::uint64_t voiceId) {
    Sweep();
    return voices_.count(voiceId) > 0;
}

// Converts the rest of the clip in one go and plays it as a single chunk. On false the voice holds
// no chunk, and the callers drop it.
bool MixerAudioBackend::Start(Playing& p, double fromFrame) {
    const engine::AudioClip& clip = *p.voice.clip;
    const int clipChannels = std::max(clip.channels, 1);
    // Samples are interleaved, so 88200 samples in stereo are 44100 frames. Offsets into the clip
    // are multiplied back by the channel count to stay on a frame boundary.
    const auto frames = static_cast<std::ptrdiff_t>(clip.samples.size()) / clipChannels;
    auto from = std::clamp(static_cast<std::ptrdiff_t>(fromFrame), std::ptrdiff_t{0}, frames);
    // A one-shot asked to begin at or past its end has nothing left to play, while a loop begins
    // again at frame 0.
    if (!p.voice.loop && from >= frames) return false;
    if (from >= frames) from = 0;
    // A looping clip rotated to begin where it got to loops exactly as the clip itself.
    std::vector<std::int16_t> source(clip.samples.begin() + from * clipChannels,
                                     clip.samples.begin() + frames * clipChannels);
    // With 100 frames and a start at 30, the chunk holds frames 30 to 99 and then 0 to 29.
    if (p.voice.loop)
        source.insert(source.end(), clip.samples.begin(),
                      clip.samples.begin() + from * clipChannels);
    if (source.empty()) return false;

    // Pitch is made by declaring a false source rate. A 44100 Hz clip at pitch 1.5 is declared as
    // 66150 Hz, so on a 44100 Hz device it shrinks to two thirds of its frames and plays 1.5 times
    // as fast. The floor keeps the rate positive at zero or negative pitch.
    const double pitch = p.voice.pitch > 0.01f ? p.voice.pitch : 0.01;
    const int rate = std::max(1, static_cast<int>(std::lround(clip.frequency * pitch)));
    SDL_AudioStream* stream =
        SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(clipChannels), rate, format_,
                           static_cast<Uint8>(channels_), frequency_);
    if (!stream) {
        engine::LogWarning(std::string("Audio: can't convert \"") + clip.name +
                           "\": " + SDL_GetError());
        return false;
    }
    SDL_AudioStreamPut(stream, source.data(),
                       static_cast<int>(source.size() * sizeof(std::int16_t)));
    // The converter holds back its last samples until flushed; without this the end of the clip
    // would be missing.
    SDL_AudioStreamFlush(stream);
    p.pcm.assign(static_cast<std::size_t>(std::max(SDL_AudioStreamAvailable(stream), 0)), 0);
    const int got = SDL_AudioStreamGet(stream, p.pcm.data(), static_cast<int>(p.pcm.size()));
    SDL_FreeAudioStream(stream);
    // A failed read gives a negative count, which becomes an empty buffer and so a failed start.
    p.pcm.resize(static_cast<std::size_t>(std::max(got, 0)));
    if (p.pcm.empty()) return false;

    // The chunk points into pcm and doesn't copy it, so pcm must not be resized or destroyed until
    // the chunk is freed.
    p.chunk = Mix_QuickLoad_RAW(p.pcm.data(), static_cast<Uint32>(p.pcm.size()));
    if (!p.chunk) return false;
    p.channel = Mix_PlayChannel(-1, p.chunk, p.voice.loop ? -1 : 0);
    if (p.channel < 0) {
        engine::LogWarning(std::string("Audio: no free channel for \"") + clip.name + "\"");
        Mix_FreeChunk(p.chunk);
        p.chunk = nullptr;
        return false;
    }
    // The clock restarts with the chunk: ClipFrameNow adds the time heard from here on to this
    // frame.
    p.startFrame = static_cast<double>(from);
    p.heard = 0;
    p.resumedAt = Clock::now();
    ApplyVolume(p);
    // A voice rebuilt while paused, or started under a master pause, must not begin to sound.
    if (p.paused || masterPaused_) Mix_Pause(p.channel);
    return true;
}

void MixerAudioBackend::Halt(Playing& p) {
    if (!p.chunk) return;
    // Once this voice has ended, the mixer may have given its channel to another one; halting is
    // right only while the channel still holds this chunk.
    if (p.channel >= 0 && Mix_GetChunk(p.channel) == p.chunk) Mix_HaltChannel(p.channel);
    Mix_FreeChunk(p.chunk);
    p.chunk = nullptr;
    p.channel = -1;
}

// Start frame plus heard seconds times clip rate times pitch: from frame 0, 2 seconds at 44100 Hz
// and pitch 1.5 give frame 132300. A loop wraps this into the clip's length; a one-shot may come
// out past its end, which Start refuses.
double MixerAudioBackend::ClipFrameNow(const Playing& p) const {
    double seconds = p.heard;
    if (!p.paused && !masterPaused_)
        seconds += std::chrono::duration<double>(Clock::now() - p.resumedAt).count();
    const engine::AudioClip& clip = *p.voice.clip;
    const double frames =
        static_cast<double>(clip.samples.size()) / static_cast<double>(std::max(clip.channels, 1));
    double at = p.startFrame + seconds * clip.frequency * p.voice.pitch;
    if (p.voice.loop && frames > 0) at = std::fmod(at, frames);
    return at;
}

void MixerAudioBackend::ApplyVolume(const Playing& p) const {
    // Voice volume 0.5 under master 0.5 gives 0.25, which is 32 of the mixer's 128 steps.
    const float v = p.voice.mute ? 0.0f : std::clamp(p.voice.volume, 0.0f, 1.0f) * masterVolume_;
    Mix_Volume(p.channel, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
}

// Keeps the heard time while a voice stands still, so a later pitch change resumes in place.
void MixerAudioBackend::HoldClock(Playing& p, bool wasRunning) {
    // The caller has already changed a pause flag, so the earlier state comes in as wasRunning.
    // Time is added only on the change from running to still, which keeps a repeated pause from
    // counting twice.
    const bool running = !p.paused && !masterPaused_;
    if (wasRunning && !running)
        p.heard += std::chrono::duration<double>(Clock::now() - p.resumedAt).count();
    if (!wasRunning && running) p.resumedAt = Clock::now();
    if (p.channel < 0) return;
    if (running)
        Mix_Resume(p.channel);
    else
        Mix_Pause(p.channel);
}

void MixerAudioBackend::Sweep() {
    std::erase_if(voices_, [](auto& entry) {
        Playing& p = *entry.second;
        // A paused channel still counts as playing in the mixer, so paused voices survive the
        // sweep.
        const bool over =
            !p.chunk || Mix_GetChunk(p.channel) != p.chunk || Mix_Playing(p.channel) == 0;
        if (over && p.chunk) {
            Mix_FreeChunk(p.chunk);
            p.chunk = nullptr;
        }
        return over;
    });
}

void MixerAudioBackend::Play(const engine::AudioVoice& voice) {
    if (!open_ || !voice.clip || voice.clip->samples.empty()) return;
    Sweep();
    // Playing an id again restarts it, so one id never holds two channels.
    Stop(voice.id);
    auto p = std::make_unique<Playing>();
    p->voice = voice;
    if (Start(*p, 0)) voices_[voice.id] = std::move(p);
}

void MixerAudioBackend::Stop(std::uint64_t voiceId) {
    auto it = voices_.find(voiceId);
    if (it == voices_.end()) return;
    Halt(*it->second);
    voices_.erase(it);
}

void MixerAudioBackend::SetPaused(std::uint64_t voiceId, bool paused) {
    auto it = voices_.find(voiceId);
    if (it == voices_.end()) return;
    Playing& p = *it->second;
    // Must be read before the flag changes, or HoldClock would see no transition.
    const bool wasRunning = !p.paused && !masterPaused_;
    p.paused = paused;
    HoldClock(p, wasRunning);
}

void MixerAudioBackend::Change(const engine::AudioVoice& voice) {
    auto it = voices_.find(voice.id);
    if (it == voices_.end()) return;
    Playing& p = *it->second;
    if (voice.pitch != p.voice.pitch && voice.clip == p.voice.clip) {
        // The place is worked out with the old pitch, so this comes before the new voice is
        // stored. Halt then frees the old chunk before Start refills the buffer under it.
        const double at = ClipFrameNow(p);
        Halt(p);
        p.voice = voice;
        if (!Start(p, at)) voices_.erase(it);
        return;
    }
    p.voice = voice;
    ApplyVolume(p);
}

void MixerAudioBackend::SetMaster(float volume, bool paused) {
    if (!open_) return;
    masterVolume_ = std::clamp(volume, 0.0f, 1.0f);
    const bool wasPaused = masterPaused_;
    masterPaused_ = paused;
    for (auto& [id, p] : voices_) {
        ApplyVolume(*p);
        // The master flag is already new here, so the earlier state is rebuilt from the old one. A
        // voice paused on its own stays paused when the master resumes.
        if (wasPaused != paused) HoldClock(*p, !p->paused && !wasPaused);
    }
}

}  // namespace desktop
