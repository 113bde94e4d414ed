// Sound through SDL2_mixer: each voice is a mixer channel playing the clip resampled to the
// device at the voice's pitch. Without an audio device it stays silent (one log line).
//
// A pitch change while a voice sounds rebuilds its sound from where it has got to, so music
// keeps its place when the game slows or speeds up.
#pragma once

#include <SDL_mixer.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/engine/audio.h"

namespace desktop {

class MixerAudioBackend : public engine::AudioBackend {
  public:
    // Opens the default audio device; on failure every call does nothing.
    MixerAudioBackend();
    ~MixerAudioBackend() override;
    MixerAudioBackend(const MixerAudioBackend&) = delete;
    MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

    bool open() const { return open_; }
    // The voice is sounding on a channel (paused counts).
    bool IsPlaying(std::uint64_t voiceId);

    void Play(const engine::AudioVoice& voice) override;
    void Stop(std::uint64_t voiceId) override;
    void SetPaused(std::uint64_t voiceId, bool paused) override;
    void Change(const engine::AudioVoice& voice) override;
    void SetMaster(float volume, bool paused) override;

  private:
    using Clock = std::chrono::steady_clock;
    struct Playing {
        engine::AudioVoice voice;
        std::vector<std::uint8_t> pcm;  // the chunk's samples, in the device's format
        Mix_Chunk* chunk = nullptr;
        int channel = -1;
        double startFrame = 0;  // clip frame the chunk begins at
        double heard = 0;       // seconds of the chunk heard before the last resume
        Clock::time_point resumedAt;
        bool paused = false;
    };

    // Starts the voice at a clip frame; false when the mixer could not take it.
    bool Start(Playing& p, double fromFrame);
    void Halt(Playing& p);
    double ClipFrameNow(const Playing& p) const;
    void ApplyVolume(const Playing& p) const;
    void HoldClock(Playing& p, bool wasRunning);
    void Sweep();

    bool open_ = false;
    int frequency_ = 44100;
    Uint16 format_ = AUDIO_S16SYS;
    int channels_ = 2;
    float masterVolume_ = 1;
    bool masterPaused_ = false;
    std::map<std::uint64_t, std::unique_ptr<Playing>> voices_;
};

}  // namespace desktop
