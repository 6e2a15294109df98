#pragma once
// Reading a kept frame log (FrameLogWriter) back: frame after frame in one pass,
// or one frame by its number.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "backends/pixels/screen_copy.h"

namespace vostek {

class FrameLogReader {
 public:
  explicit FrameLogReader(std::span<const std::uint8_t> log);
  ~FrameLogReader();
  FrameLogReader(const FrameLogReader&) = delete;
  FrameLogReader& operator=(const FrameLogReader&) = delete;

  // The next frame into `out`; false at the end of the log or where it is damaged.
  bool Next(ScreenCopy& out);
  // Frames read so far.
  std::size_t Read() const { return read_; }

 private:
  bool Inflate(std::uint8_t* to, std::size_t size);
  z_stream zs_{};
  bool ok_ = false;
  std::size_t read_ = 0;
  std::vector<std::uint8_t> frame_, next_;
  std::vector<TextCell> cells_;
  std::vector<Rgb6> palette_;
};

// Frame `index` (0 for the first presented) of a frame log, into `out`; false
// when the log does not hold it or is damaged.
bool FrameFromLog(std::span<const std::uint8_t> log, std::size_t index, ScreenCopy& out);

}  // namespace vostek
