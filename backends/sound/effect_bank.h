#pragma once
// Every effect made once, at start-up, and kept: the audio path only reads them.

#include <array>
#include <span>
#include <vector>

#include "backends/sound/effects.h"

namespace vostek {

class EffectBank {
 public:
  explicit EffectBank(int rate = kSoundRate);
  int Rate() const { return rate_; }
  // Interleaved stereo frames (left, right).
  std::span<const float> Samples(SoundEffect effect) const;

 private:
  int rate_;
  std::array<std::vector<float>, kSoundEffectCount> effects_;
};

}  // namespace vostek
