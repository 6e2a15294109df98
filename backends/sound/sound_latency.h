#pragma once
// How promptly each effect followed the frame of its cue: for every cue played,
// the moment the next frame was presented and the moment the buffer holding the
// effect's first sample was handed to the device, both on SoundClockMicros().

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vostek {

class SoundLatency {
 public:
  // A cue's effect was asked for: its number is the count of those before it.
  std::uint32_t Cued(std::int64_t now);
  // A frame was presented: the frame of every cue given since the last one.
  void Presented(std::int64_t now);
  // The effect of cue `request` was handed to the device at `at`.
  void Handed(std::uint32_t request, std::int64_t at);

  struct Summary {
    std::size_t cued = 0;
    std::size_t measured = 0;  // cues whose effect was handed to the device
    double medianMillis = 0, p95Millis = 0, minMillis = 0, maxMillis = 0;
    double fromCueMedianMillis = 0, fromCueP95Millis = 0;  // from the cue itself
  };
  // From each cue's frame to its effect: a cue after which no frame came (its
  // picture was already on view) is measured from the cue itself. Also from
  // each cue itself, which is the sound's own share.
  Summary Summarize() const;
  // One line for the --timing report.
  std::string Report(int bufferFrames, int rate) const;

 private:
  struct Entry {
    std::int64_t cued = 0, presented = -1, handed = -1;
  };
  std::vector<Entry> entries_;
  std::size_t waitingForFrame_ = 0;  // the first entry whose frame has not come
};

}  // namespace vostek
