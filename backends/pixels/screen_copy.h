#pragma once
// A copy of the last frame a host presented, kept for its hash (the picture a
// recorded run and its replay end on) and for the screenshot key.

#include <array>
#include <cstdint>
#include <vector>

#include "backends/pixels/pixel_rect.h"
#include "platform/host/frame.h"

namespace vostek {

class ScreenCopy {
 public:
  // Copies the frame; no allocation once the buffers have the size of the largest mode.
  void Take(const FrameView& frame);
  // The same as Take, and how many whole blocks of `block` bytes at the start
  // of the pixels (or of the cells, two bytes each) are the same as in the frame
  // held before: 0 when it held none, another mode or size, or the frame has no
  // pixels or cells. Only the bytes that differ are copied.
  std::size_t TakeChanges(const FrameView& frame, std::size_t block);
  // For a frame of the mode and size held: copies the bytes of the pixels (or
  // cells) inside `area` (pixels, or cells in the text mode; inside the frame)
  // and gives the offset of the first of them that differed, where that comes
  // before `before`; otherwise `before`. What lies outside the area is the
  // caller's word that it is as held.
  std::size_t TakeArea(const FrameView& frame, const PixelRect& area, std::size_t before);
  // The rest of a frame whose areas were taken so: its palette and its record.
  void TakeRest(const FrameView& frame);
  // True when `frame` has the mode and size held.
  bool SameShape(const FrameView& frame) const;
  bool Empty() const { return !taken_; }
  FrameView View() const;
  // 64-bit FNV-1a over the mode, the size, then the pixels and the 256 palette
  // entries of a graphics mode or the cells (character, attribute) of the text mode.
  // 0 when nothing was presented.
  std::uint64_t Hash() const;

 private:
  bool taken_ = false;
  FrameView view_;
  std::vector<std::uint8_t> pixels_;
  std::array<Rgb6, 256> palette_{};
  std::vector<TextCell> cells_;
};

}  // namespace vostek
