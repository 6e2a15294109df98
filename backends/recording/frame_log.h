#pragma once
// The frames a run presented, hashed and optionally kept whole. Each present adds
// the frame's hash to a running hash (the chain a replay must follow frame by
// frame); a kept frame is stored as its bytes XORed with the previous frame's, all
// frames deflated as one stream, so that a replay that differs can show the
// picture the recorded run had at that frame.

#include <zlib.h>

#include <cstdint>
#include <span>
#include <vector>

#include "backends/pixels/screen_copy.h"
#include "platform/host/frame.h"

namespace vostek {

// A frame's hash for the chain: the mode and size, then the pixels and the 256
// palette entries or the cells, taken 8 bytes at a time in four lanes of
// FNV-1a's step (xor, multiply), so that a round's replay is not slowed by it.
// One changed word always changes it.
std::uint64_t FrameHash(const FrameView& frame);

// The running hash after a frame whose FrameHash is `frameHash`.
std::uint64_t ChainFrameHash(std::uint64_t running, std::uint64_t frameHash);

// The running hash before the first frame.
inline constexpr std::uint64_t kFrameChainStart = 0xcbf29ce484222325ULL;

class FrameLogWriter {
 public:
  FrameLogWriter();
  ~FrameLogWriter();
  FrameLogWriter(const FrameLogWriter&) = delete;
  FrameLogWriter& operator=(const FrameLogWriter&) = delete;

  void Add(const ScreenCopy& frame);
  // The deflated stream of every frame added; ends the stream.
  const std::vector<std::uint8_t>& Finish();

 private:
  void Deflate(const std::uint8_t* bytes, std::size_t size, int flush);
  z_stream zs_{};
  bool finished_ = false;
  std::vector<std::uint8_t> last_, now_, out_;
};

// Frame `index` (0 for the first presented) of a frame log, into `out`; false
// when the log does not hold it or is damaged.
bool FrameFromLog(std::span<const std::uint8_t> log, std::size_t index, ScreenCopy& out);

}  // namespace vostek
