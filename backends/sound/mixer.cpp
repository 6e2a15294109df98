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
  bool any = false;
  for (Voice& v : voices_) {
    if (v.frames.empty()) continue;
    const std::size_t n = std::min(out.size(), v.frames.size() - v.at);
    const float* from = v.frames.data() + v.at;
    for (std::size_t i = 0; i < n; ++i) out[i] += from[i];
    v.at += n;
    if (v.at >= v.frames.size()) v = Voice{};
    any = true;
  }
  // Most buffers are silence: the limiter only lets its gain back up over them.
  if (!any) {
    const std::size_t frames = out.size() / 2;
    gain_ = 1.0f - (1.0f - gain_) * std::pow(1.0f - release_, static_cast<float>(frames));
    if (gain_ > 0.99999f) gain_ = 1.0f;
    return;
  }
  // Under the limit with the gain at rest, the sum passes as it is: the
  // frame-by-frame gain is needed only while the limiter holds the level down.
  float loudest = 0.0f;
  for (const float s : out) loudest = std::max(loudest, std::abs(s));
  if (gain_ == 1.0f && loudest <= kLimit) return;
  for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
    const float frame = std::max(std::abs(out[i]), std::abs(out[i + 1]));
    if (frame * gain_ > kLimit) gain_ = kLimit / frame;
    out[i] *= gain_;
    out[i + 1] *= gain_;
    gain_ += (1.0f - gain_) * release_;
    if (gain_ > 0.99999f) gain_ = 1.0f;  // at rest again
  }
}

std::size_t Mixer::Sounding() const {
  return static_cast<std::size_t>(
      std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.frames.empty(); }));
}

void Mixer::Stop() {
  for (Voice& v : voices_) v = Voice{};
  gain_ = 1.0f;
}

}  // namespace vostek
