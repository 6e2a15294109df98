#pragma once
// Which parts of a frame a presenter must draw again: the areas the display
// recorded since the frame shown last, in the frame's pixels, kept as a few
// separate rectangles.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "backends/pixels/pixel_rect.h"
#include "backends/pixels/render.h"
#include "platform/host/frame.h"

namespace vostek {

class ChangeTracker {
 public:
  // At most this many rectangles; beyond them the two that waste least are joined.
  static constexpr std::size_t kMaxParts = 16;

  // The parts of `frame` that may differ from the frame passed here before,
  // clipped to the frame; rectangles that overlap or touch are joined. Sets
  // `all` instead where everything must be drawn: the first frame, another
  // mode, size or display, a frame without a record or further on than its
  // record reaches, and a change of the whole screen (as a palette change is).
  std::span<const PixelRect> Since(const FrameView& frame, bool& all);

 private:
  void Add(PixelRect r);

  const ChangedArea* record_ = nullptr;
  std::uint64_t version_ = 0;
  DisplayMode mode_ = DisplayMode::TextMode;
  RenderSize size_{};
  std::array<PixelRect, kMaxParts> parts_{};
  std::size_t count_ = 0;
};

}  // namespace vostek
