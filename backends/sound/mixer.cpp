// Voices added up, then the limiter: its gain drops at once to what keeps the
// loudest side of a frame at the limit, so no frame is ever over it, and rises
// back smoothly.
#include "backends/sound/mixer.h"

#include <algorithm>
#include <cmath>

namespace vostek {

Mixer::Mixer(int rate) : release_(static_cast<float>(1.0 - std::exp(-1.0 / (kReleaseSeconds * rate)))) {}

void Mixer::Start(std::span<const float> frames) {
  if (frames.empty()) return;
  Voice* free = nullptr;
  Voice* oldest = voices_.data();
  for (Voice& v : voices_) {
    if (v.frames.empty()) {
      free = &v;
      break;
    }
    if (v.started < oldest->started) oldest = &v;
  }
  Voice& voice = free != nullptr ? *free : *oldest;
  voice.frames = frames;
  voice.at = 0;
  voice.started = ++starts_;
}

void Mixer::Mix(std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  for (Voice& v : voices_) {
    if (v.frames.empty()) continue;
    const std::size_t n = std::min(out.size(), v.frames.size() - v.at);
    const float* from = v.frames.data() + v.at;
    for (std::size_t i = 0; i < n; ++i) out[i] += from[i];
    v.at += n;
    if (v.at >= v.frames.size()) v = Voice{};
  }
  for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
    const float loudest = std::max(std::abs(out[i]), std::abs(out[i + 1]));
    if (loudest * gain_ > kLimit) gain_ = kLimit / loudest;
    out[i] *= gain_;
    out[i + 1] *= gain_;
    gain_ += (1.0f - gain_) * release_;
  }
}

std::size_t Mixer::Sounding() const {
  return static_cast<std::size_t>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.frames.empty(); }));
}

void Mixer::Stop() {
  for (Voice& v : voices_) v = Voice{};
  gain_ = 1.0f;
}

}  // namespace vostek
