// The frame log inflated piece by piece, each frame XORed back from the one before.
#include "backends/recording/frame_log_reader.h"

#include <algorithm>

#include "backends/recording/frame_log.h"

namespace vostek {

// Unpacks a kept frame log from the caller's memory, which must outlive the reader because zlib
// reads from it piece by piece. Next inflates the plain head, checks the declared size before
// growing a buffer to it, inflates the rest and undoes the XOR with the frame before. A failure
// clears ok_ for good, so later calls fail too. Since frames build on earlier ones, FrameFromLog
// reads from the first up to the one wanted.
FrameLogReader::FrameLogReader(std::span<const std::uint8_t> log) : palette_(256) {
  ok_ = inflateInit(&zs_) == Z_OK;
  zs_.next_in = const_cast<std::uint8_t*>(log.data());
  zs_.avail_in = static_cast<uInt>(log.size());
}

FrameLogReader::~FrameLogReader() { inflateEnd(&zs_); }

bool FrameLogReader::Inflate(std::uint8_t* to, std::size_t size) {
  zs_.next_out = to;
  zs_.avail_out = static_cast<uInt>(size);
  while (zs_.avail_out > 0) {
    const int status = inflate(&zs_, Z_NO_FLUSH);
    // The stream's end is accepted only if it came just as the buffer filled; a frame cut short is
    // a failure, and so is running out of input, which would otherwise loop forever.
    if (status != Z_OK && !(status == Z_STREAM_END && zs_.avail_out == 0)) return false;
  }
  return true;
}

bool FrameLogReader::Next(ScreenCopy& out) {
  std::uint8_t head[kFrameLogHead];
  ok_ = ok_ && Inflate(head, kFrameLogHead);
  const std::size_t size = ok_ ? (head[0] | head[1] << 8 | head[2] << 16 | std::size_t{head[3]} << 24) : 0;
  if (!ok_ || size < kFrameLogHead + kFrameLogPalette || size > kFrameLogLargest) return ok_ = false;
  next_.resize(size);
  std::copy_n(head, kFrameLogHead, next_.begin());
  ok_ = Inflate(next_.data() + kFrameLogHead, size - kFrameLogHead);
  if (!ok_) return false;
  if (frame_.size() == size) {
    for (std::size_t k = kFrameLogHead; k < size; ++k) next_[k] ^= frame_[k];
  }
  frame_.swap(next_);

  FrameView view;
  view.mode = static_cast<DisplayMode>(frame_[4]);
  const int w = frame_[5] | frame_[6] << 8, h = frame_[7] | frame_[8] << 8;
  const bool text = view.mode == DisplayMode::TextMode;
  const std::size_t body = static_cast<std::size_t>(w * h) * (text ? 2 : 1);
  // Checked after the XOR is undone: the sizes in the head must account for every byte, since the
  // reads below go by them alone.
  if (frame_[4] > static_cast<std::uint8_t>(DisplayMode::GraphicsMode16) ||
      kFrameLogHead + body + kFrameLogPalette != frame_.size())
    return ok_ = false;
  const std::uint8_t* p = frame_.data() + kFrameLogHead;
  if (text) {
    view.columns = w;
    view.rows = h;
    cells_.resize(body / 2);
    for (TextCell& c : cells_) {
      c.ch = *p++;
      c.attr = *p++;
    }
    view.cells = cells_.data();
  } else {
    view.width = w;
    view.height = h;
    view.pixels = p;
    p += body;
  }
  for (Rgb6& c : palette_) {
    c = Rgb6{p[0], p[1], p[2]};
    p += 3;
  }
  view.palette = palette_.data();
  out.Take(view);
  ++read_;
  return true;
}

bool FrameFromLog(std::span<const std::uint8_t> log, std::size_t index, ScreenCopy& out) {
  FrameLogReader reader(log);
  ScreenCopy frame;
  // Index 2 takes three reads, and the third leaves that frame in the local copy; `out` stays
  // untouched on failure.
  while (reader.Read() <= index) {
    if (!reader.Next(frame)) return false;
  }
  out = frame;
  return true;
}

}  // namespace vostek
