#pragma once
// The sound between the game's thread and the audio device's: the rendered
// effects, the mixer, and the two rings between the threads. The game's thread
// asks for an effect; the device's thread starts it at the beginning of the
// next buffer it fills, and tells back when that was.

#include <atomic>
#include <cstdint>
#include <span>

#include "backends/sound/effect_bank.h"
#include "backends/sound/mixer.h"
#include "backends/sound/spsc_ring.h"

namespace vostek {

// When an effect asked for began: `frame` counts the frames the engine has
// filled since it was made (or reset), `handedMicros` is SoundClockMicros()
// when the buffer holding it was filled for the device.
struct SoundStarted {
  std::uint32_t request = 0;
  std::int64_t frame = 0;
  std::int64_t handedMicros = 0;
};

// The monotonic clock both threads read, in microseconds.
std::int64_t SoundClockMicros();

class SoundEngine {
 public:
  explicit SoundEngine(int rate = kSoundRate);
  int Rate() const { return bank_.Rate(); }
  const EffectBank& Bank() const { return bank_; }

  // The game's thread. False when the device's thread has fallen so far behind
  // that the request cannot be kept (it is dropped, the game goes on).
  bool Play(SoundEffect effect, std::uint32_t request);
  // The next report of an effect that began, if any.
  bool TakeStarted(SoundStarted& started);
  // Nothing asked for waits and nothing sounds (as of the last buffer filled).
  bool Silent() const { return requests_.Empty() && !sounding_.load(std::memory_order_acquire); }

  // The device's thread: starts what was asked for and fills `out`
  // (interleaved stereo) with the mix; `nowMicros` is SoundClockMicros().
  void Fill(std::span<float> out, std::int64_t nowMicros);

  // Only while no device's thread runs: forgets what was asked for and sounding.
  void Reset();

 private:
  struct Request {
    SoundEffect effect = SoundEffect::Shot;
    std::uint32_t request = 0;
  };
  EffectBank bank_;
  Mixer mixer_;
  SpscRing<Request, 64> requests_;
  SpscRing<SoundStarted, 256> started_;
  std::int64_t frames_ = 0;
  std::atomic<bool> sounding_{false};
};

}  // namespace vostek
