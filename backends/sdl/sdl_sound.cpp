// SDL's audio: its subsystem started for the device and ended with it; the
// device's thread fills each buffer from the engine.
#include "backends/sdl/sdl_sound.h"

#include <SDL.h>

#include "backends/sound/sound_engine.h"

namespace vostek {

namespace {

// On SDL's audio thread: the engine mixes straight into the device's buffer.
void FillFromEngine(void* engine, Uint8* stream, int bytes) {
  const std::span<float> out(reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / sizeof(float));
  static_cast<SoundEngine*>(engine)->Fill(out, SoundClockMicros());
}

class SdlSound : public SoundDevice {
 public:
  SdlSound(SDL_AudioDeviceID id, int frames) : id_(id), frames_(frames) { SDL_PauseAudioDevice(id_, 0); }
  ~SdlSound() override {
    SDL_CloseAudioDevice(id_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  SdlSound(const SdlSound&) = delete;
  SdlSound& operator=(const SdlSound&) = delete;

  // SDL stops a device it lost (SDL_AUDIODEVICEREMOVED) and calls its thread no more.
  bool Lost() override { return SDL_GetAudioDeviceStatus(id_) == SDL_AUDIO_STOPPED; }
  int BufferFrames() const override { return frames_; }

 private:
  SDL_AudioDeviceID id_;
  int frames_;
};

}  // namespace

std::unique_ptr<SoundDevice> OpenSdlSound(SoundEngine& engine) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  SDL_AudioSpec want{};
  want.freq = engine.Rate();
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = kSoundBufferFrames;
  want.callback = FillFromEngine;
  want.userdata = &engine;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the device takes, so the
  // engine always mixes float stereo at its own rate.
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return std::make_unique<SdlSound>(id, have.samples);
}

}  // namespace vostek
