// The cues' times gathered and summed up in order statistics.
#include "backends/sound/sound_latency.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vostek {

// Keeps one entry per cue, whose index is the request number Handed later uses to find it.
// Presented stamps the entries still waiting for a frame, and Summarize turns the stamps into
// delays in milliseconds, leaving out cues never handed over.
std::uint32_t SoundLatency::Cued(std::int64_t now) {
  entries_.push_back({now, -1, -1});
  return static_cast<std::uint32_t>(entries_.size() - 1);
}

void SoundLatency::Presented(std::int64_t now) {
  // The index persists between calls, so an entry keeps the first present that follows its cue.
  for (; waitingForFrame_ < entries_.size(); ++waitingForFrame_) entries_[waitingForFrame_].presented = now;
}

void SoundLatency::Handed(std::uint32_t request, std::int64_t at) {
  if (request < entries_.size()) entries_[request].handed = at;
}

SoundLatency::Summary SoundLatency::Summarize() const {
  Summary s;
  s.cued = entries_.size();
  std::vector<double> millis, fromCue;
  for (const Entry& e : entries_) {
    if (e.handed < 0) continue;
    // With no present recorded the delay counts from the cue; a present later than the handing
    // over gives a negative delay.
    const std::int64_t from = e.presented >= 0 ? e.presented : e.cued;
    millis.push_back(static_cast<double>(e.handed - from) / 1000.0);
    fromCue.push_back(static_cast<double>(e.handed - e.cued) / 1000.0);
  }
  s.measured = millis.size();
  if (millis.empty()) return s;
  std::sort(millis.begin(), millis.end());
  std::sort(fromCue.begin(), fromCue.end());
  // The nearest-rank percentiles.
  const auto rank = [](const std::vector<double>& sorted, double p) {
    // For 10 values, p = 0.95 gives ceil(9.5) = 10, the last one; the clamp keeps the rank within
    // 1 and the size, which must not be zero.
    const auto r = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(r, 1, sorted.size()) - 1];
  };
  s.medianMillis = rank(millis, 0.5);
  s.p95Millis = rank(millis, 0.95);
  s.minMillis = millis.front();
  s.maxMillis = millis.back();
  s.fromCueMedianMillis = rank(fromCue, 0.5);
  s.fromCueP95Millis = rank(fromCue, 0.95);
  return s;
}

std::string SoundLatency::Report(int bufferFrames, int rate) const {
  const Summary s = Summarize();
  char line[400];
  // Text longer than the array is cut to fit.
  std::snprintf(line, sizeof line,
                "sound: %zu cues, %zu effects handed to the device; from the frame's present: median %.1f ms, p95 "
                "%.1f ms, min %.1f ms, max %.1f ms; from the cue: median %.1f ms, p95 %.1f ms; device buffer %d "
                "frames (%.1f ms)\n",
                s.cued, s.measured, s.medianMillis, s.p95Millis, s.minMillis, s.maxMillis, s.fromCueMedianMillis,
                s.fromCueP95Millis, bufferFrames, rate > 0 ? 1000.0 * bufferFrames / rate : 0.0);
  return line;
}

}  // namespace vostek
