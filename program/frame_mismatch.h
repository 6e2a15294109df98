#pragma once
// A replay's report of the first frame that differs from the recorded run's:
// where it fell (the title, a round, a round's results, and the tick), and the
// recorded and replayed pictures written as PNGs when a folder is named.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "backends/pixels/screen_copy.h"
#include "backends/recording/recording.h"

namespace vostek {

// Where a frame fell: before the first round, in a round, or at a round's results.
struct FramePlace {
  int round = 0;
  bool playing = false;
  std::uint16_t tick = 0;
};

std::string PlaceText(const FramePlace& p);

// The message for the first frame that differs, with the pictures written into
// `pictures` when it is not empty.
std::string FrameMismatchText(const Recording& r, std::size_t frame, const FramePlace& place, const ScreenCopy& actual,
                              bool actualShown, const std::filesystem::path& pictures);

}  // namespace vostek
