#pragma once
// The frames a run presented, hashed and optionally kept whole. Each present adds
// the frame's hash to a running hash (the chain a replay must follow frame by
// frame); a kept frame is stored as its bytes XORed with the previous frame's, all
// frames deflated as one stream, so that a replay that differs can show the
// picture the recorded run had at that frame.

#include <zlib.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "backends/pixels/change_tracker.h"
#include "backends/pixels/screen_copy.h"
#include "platform/host/frame.h"

namespace vostek {

// A frame's hash for the chain: the mode and size, then the pixels and the 256
// palette entries or the cells, taken 8 bytes at a time in four lanes of
// FNV-1a's step (xor, multiply), so that a round's replay is not slowed by it.
// One changed word always changes it.
std::uint64_t FrameHash(const FrameView& frame);

// FrameHash of each frame in turn, and a copy of the last. The four lanes' state
// is kept at every kMark bytes of the pixels (or cells); a frame whose first
// bytes are those of the frame before is hashed again only from the last mark
// before its first difference, since the state there depends on nothing after
// it. Most of a round's frames change only lower down, or not at all. Where the
// first difference is: from the display's record of what it changed since the
// frame before, only those areas compared with the copy (and copied into it);
// without a record that reaches back so far, or after a change of the whole
// screen, the whole frame is compared.
class FrameHasher {
 public:
  static constexpr std::size_t kMark = 512;
  std::uint64_t Add(const FrameView& frame);
  const ScreenCopy& Last() const { return last_; }

 private:
  // Whole kMark blocks at the start of the frame's bytes that are as in the copy; the copy then holds the frame.
  std::size_t TakeFrame(const FrameView& frame);

  ScreenCopy last_;
  ChangeTracker changes_;
  std::vector<std::array<std::uint64_t, 4>> marks_;  // the state at 0, kMark, 2 kMark, ...; empty when unknown
};

// The running hash after a frame whose FrameHash is `frameHash`.
std::uint64_t ChainFrameHash(std::uint64_t running, std::uint64_t frameHash);

// The running hash before the first frame.
inline constexpr std::uint64_t kFrameChainStart = 0xcbf29ce484222325ULL;

// A kept frame's bytes: a head (its size (4), mode, width or columns (2), height
// or rows (2)), the pixels or the cells, the palette; each XORed with the frame
// before when that one has the same size.
inline constexpr std::size_t kFrameLogHead = 9;
inline constexpr std::size_t kFrameLogPalette = 256 * 3;
inline constexpr std::size_t kFrameLogLargest = kFrameLogHead + 640 * 480 + kFrameLogPalette;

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

}  // namespace vostek
