// The first differing frame's report and its pictures.
#include "program/frame_mismatch.h"

#include <system_error>

#include "backends/recording/frame_log_reader.h"
#ifndef __EMSCRIPTEN__
#include "backends/pixels/png_writer.h"
#else
namespace vostek {
// The web build writes no pictures: its replays are given none to write to.
inline bool WriteFramePng(const FrameView&, const std::filesystem::path&) { return false; }
}  // namespace vostek
#endif

namespace vostek {

namespace fs = std::filesystem;

// Words the report on the first frame that differs and, given a folder, writes pictures to go with
// it. FrameMismatchText picks one of three sentences from the frame index, the number of recorded
// hashes and whether the replay showed the frame, with PlaceText naming the spot. It then appends
// clauses about the pictures; a picture that cannot be written leaves the sentence as it was.
std::string PlaceText(const FramePlace& p) {
  const std::string tick = "tick " + std::to_string(p.tick);
  if (p.round == 0) return "at the title, " + tick;
  return (p.playing ? "in round " : "at the results of round ") + std::to_string(p.round) + ", " + tick;
}

std::string FrameMismatchText(const Recording& r, std::size_t frame, const FramePlace& place, const ScreenCopy& actual,
                              bool actualShown, const std::filesystem::path& pictures) {
  // The index counts from zero and the message from one: frame 0 is reported as frame 1 and
  // pictured in frame_1_expected.png.
  const std::string number = std::to_string(frame + 1);
  std::string text = "frame " + number + " (" + PlaceText(place) + ") ";
  text += frame < r.frameHashes.size()
              ? "differs from the recorded run's"
              : "was presented, but the recorded run ended after " + std::to_string(r.frameHashes.size()) + " frames";
  // Replaces the sentence built above. If the frame at index 120 was never shown, the replay
  // presented 120 frames, so the index serves as the count without adding one.
  if (!actualShown)
    text = "the replay ended after " + std::to_string(frame) + " frames; the recorded run presented " +
           std::to_string(r.frameHashes.size());
  if (pictures.empty()) return text;
  std::error_code ec;
  fs::create_directories(pictures, ec);
  const fs::path expectedFile = pictures / ("frame_" + number + "_expected.png");
  const fs::path actualFile = pictures / ("frame_" + number + "_actual.png");
  ScreenCopy expected;
  if (r.frames.empty()) {
    text += "; the recording keeps no frames, so there is no recorded picture";
  } else if (!FrameFromLog(r.frames, frame, expected)) {
    text += "; the recording holds no picture of that frame";
  } else if (WriteFramePng(expected.View(), expectedFile)) {
    text += "; recorded picture " + expectedFile.string();
  }
  if (actualShown && !actual.Empty() && WriteFramePng(actual.View(), actualFile))
    text += "; replayed picture " + actualFile.string();
  return text;
}

}  // namespace vostek
