// The last presented frame kept whole, and its hash.
#include "backends/pixels/screen_copy.h"

#include <algorithm>
#include <cstring>

#include "platform/host/fnv1a.h"

namespace vostek {

// Copies the frame's description first, then its contents into buffers of its own, and points the
// description at those, so nothing shown later depends on the caller's pixels, cells or palette.
// Where the frame lacks one of them, the buffer keeps what it held.
void ScreenCopy::Take(const FrameView& frame) {
  view_ = frame;
  if (frame.mode == DisplayMode::TextMode) {
    const auto n = static_cast<std::size_t>(frame.columns * frame.rows);
    cells_.resize(n);
    if (frame.cells != nullptr) std::copy_n(frame.cells, n, cells_.begin());
    view_.cells = cells_.data();
    view_.pixels = nullptr;
  } else {
    const auto n = static_cast<std::size_t>(frame.width * frame.height);
    pixels_.resize(n);
    if (frame.pixels != nullptr) std::copy_n(frame.pixels, n, pixels_.begin());
    view_.pixels = pixels_.data();
    view_.cells = nullptr;
  }
  if (frame.palette != nullptr) std::copy_n(frame.palette, palette_.size(), palette_.begin());
  view_.palette = palette_.data();
  taken_ = true;
}

bool ScreenCopy::SameShape(const FrameView& frame) const {
  const bool text = frame.mode == DisplayMode::TextMode;
  // Only the pair of sizes that the mode uses is compared; the other may differ freely.
  return taken_ && view_.mode == frame.mode &&
         (text ? view_.columns == frame.columns && view_.rows == frame.rows
               : view_.width == frame.width && view_.height == frame.height);
}

std::size_t ScreenCopy::TakeArea(const FrameView& frame, const PixelRect& area, std::size_t before) {
  const bool text = frame.mode == DisplayMode::TextMode;
  const auto* from = text ? reinterpret_cast<const std::uint8_t*>(frame.cells) : frame.pixels;
  auto* to = text ? reinterpret_cast<std::uint8_t*>(cells_.data()) : pixels_.data();
  // Offsets and lengths are in bytes, two to a text cell. On 80 columns, an area at column 10, row
  // 2 and 5 cells wide starts at 2 * 160 + 20 = 340 and takes 10 bytes a row.
  const std::size_t unit = text ? 2 : 1;
  const auto stride = static_cast<std::size_t>(text ? frame.columns : frame.width) * unit;
  const auto length = static_cast<std::size_t>(area.w) * unit;
  for (int y = area.y; y < area.y + area.h; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(area.x) * unit;
    // Compared only as far as it could still come first.
    if (at < before && std::memcmp(to + at, from + at, length) != 0) {
      // The scan needs no bound, as memcmp has just found a difference in this row. Later rows
      // start beyond it and are copied without a comparison.
      std::size_t i = at;
      while (to[i] == from[i]) ++i;
      before = std::min(before, i);
    }
    std::memcpy(to + at, from + at, length);
  }
  return before;
}

void ScreenCopy::TakeRest(const FrameView& frame) {
  // The pixels, cells and sizes held stay as they are, so this belongs after the TakeArea calls
  // for the same frame.
  view_.version = frame.version;
  view_.changes = frame.changes;
  if (frame.palette != nullptr) std::copy_n(frame.palette, palette_.size(), palette_.begin());
}

std::size_t ScreenCopy::TakeChanges(const FrameView& frame, std::size_t block) {
  const bool text = frame.mode == DisplayMode::TextMode;
  const bool sameSize = SameShape(frame);
  const auto* from = text ? reinterpret_cast<const std::uint8_t*>(frame.cells) : frame.pixels;
  // Without a held frame of this shape there is nothing to compare with, and a block of 0 would
  // keep the loops below from ever advancing.
  if (!sameSize || from == nullptr || block == 0) {
    Take(frame);
    return 0;
  }
  auto* to = text ? reinterpret_cast<std::uint8_t*>(cells_.data()) : pixels_.data();
  const std::size_t size = text ? 2 * cells_.size() : pixels_.size();
  // The blocks alike at the start, then those alike at the end; what lies
  // between is copied.
  std::size_t first = 0;
  while (size - first >= block && std::memcmp(to + first, from + first, block) == 0) first += block;
  // Counted back from the end and never past `first`. With 64000 bytes, blocks of 1000 and one
  // change at byte 5300, `first` stops at 5000 and `end` at 6000: 1000 bytes are copied and 5 is
  // returned. A tail shorter than a block is copied but not counted.
  std::size_t end = size;
  while (end - first >= block && std::memcmp(to + end - block, from + end - block, block) == 0) end -= block;
  std::memcpy(to + first, from + first, end - first);
  // This brings in the caller's pointers too, so they are turned back to the own buffers at once.
  view_ = frame;
  view_.pixels = text ? nullptr : pixels_.data();
  view_.cells = text ? cells_.data() : nullptr;
  view_.palette = palette_.data();
  if (frame.palette != nullptr) std::copy_n(frame.palette, palette_.size(), palette_.begin());
  return first / block;
}

FrameView ScreenCopy::View() const {
  // Pointed at this copy's own buffers here, so that a copied ScreenCopy shows
  // its own frame rather than the one it was copied from.
  FrameView view = view_;
  const bool text = view.mode == DisplayMode::TextMode;
  view.pixels = text ? nullptr : pixels_.data();
  view.cells = text ? cells_.data() : nullptr;
  view.palette = palette_.data();
  return view;
}

std::uint64_t ScreenCopy::Hash() const {
  if (!taken_) return 0;
  const bool text = view_.mode == DisplayMode::TextMode;
  const int w = text ? view_.columns : view_.width, h = text ? view_.rows : view_.height;
  // The sizes go in low byte first, so the hash does not depend on the machine's byte order: a
  // width of 320 gives 64, 1.
  const std::uint8_t head[5] = {static_cast<std::uint8_t>(view_.mode), static_cast<std::uint8_t>(w),
                                static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(h),
                                static_cast<std::uint8_t>(h >> 8)};
  std::uint64_t hash = Fnv1a(head);
  if (text) {
    for (const TextCell& c : cells_) {
      // Each cell is hashed as two named bytes, so its layout in memory plays no part. Passing the
      // running hash on makes the order of the cells count.
      const std::uint8_t cell[2] = {c.ch, c.attr};
      hash = Fnv1a(cell, hash);
    }
  } else {
    hash = Fnv1a(pixels_, hash);
    for (const Rgb6& c : palette_) {
      const std::uint8_t rgb[3] = {c.r, c.g, c.b};
      hash = Fnv1a(rgb, hash);
    }
  }
  return hash;
}

}  // namespace vostek
