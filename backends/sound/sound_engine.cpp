// Requests in, mix out, reports back.
#include "backends/sound/sound_engine.h"

#include <chrono>

namespace vostek {

// Play queues a request on the game's thread; Fill, on the device's, drains that queue into the
// mixer before mixing, so a request sounds from the buffer's first frame, and reports it for
// TakeStarted.
std::int64_t SoundClockMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

SoundEngine::SoundEngine(int rate) : bank_(rate), mixer_(rate) {}

bool SoundEngine::Play(SoundEffect effect, std::uint32_t request) { return requests_.Push({effect, request}); }

bool SoundEngine::TakeStarted(SoundStarted& started) { return started_.Pop(started); }

void SoundEngine::Fill(std::span<float> out, std::int64_t nowMicros) {
  Request r;
  while (requests_.Pop(r)) {
    mixer_.Start(bank_.Samples(r.effect));
    // A full report ring only loses a measurement, never a sound.
    started_.Push({r.request, frames_, nowMicros});
  }
  mixer_.Mix(out);
  // Advanced only after the reports, which so carry the buffer's first frame; 960 floats add 480
  // frames.
  frames_ += static_cast<std::int64_t>(out.size() / 2);
  sounding_.store(mixer_.Sounding() > 0, std::memory_order_release);
}

void SoundEngine::Reset() {
  requests_.Clear();
  started_.Clear();
  mixer_.Stop();
  frames_ = 0;
  sounding_.store(false);
}

}  // namespace vostek
