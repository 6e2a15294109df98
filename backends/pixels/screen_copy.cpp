// The last presented frame kept whole, and its hash.
#include "backends/pixels/screen_copy.h"

#include <algorithm>

#include "platform/host/fnv1a.h"

namespace vostek {

// Keeps a frame beyond the life of the buffers it was presented from. Take copies the pixels or
// cells and the palette into buffers this object owns, View hands out pointers to them, and Hash
// digests the same data. What View returns is therefore valid only while this object lives, and a
// later Take overwrites or may move what it points to.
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
  // Sizes go in low byte first, so a width of 320 is hashed as 0x40, 0x01 on every machine.
  const std::uint8_t head[5] = {static_cast<std::uint8_t>(view_.mode), static_cast<std::uint8_t>(w),
                                static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(h),
                                static_cast<std::uint8_t>(h >> 8)};
  std::uint64_t hash = Fnv1a(head);
  if (text) {
    for (const TextCell& c : cells_) {
      const std::uint8_t cell[2] = {c.ch, c.attr};
      // Passing the hash so far as the seed makes the order of the cells count.
      hash = Fnv1a(cell, hash);
    }
  } else {
    hash = Fnv1a(pixels_, hash);
    // Only graphics modes hash the palette, as text is drawn in the standard colours whatever the
    // frame's palette holds.
    for (const Rgb6& c : palette_) {
      const std::uint8_t rgb[3] = {c.r, c.g, c.b};
      hash = Fnv1a(rgb, hash);
    }
  }
  return hash;
}

}  // namespace vostek
