#pragma once
// The picture on the page's canvas, kept in the canvas's byte order (R, G, B, A)
// and brought up to date from the frame keeper (backends/pixels/frame_keeper.h):
// only the bands whose pixels really differ are converted and handed on to be
// drawn. Free of the browser, so that the native tests check it.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "backends/pixels/frame_keeper.h"
#include "backends/pixels/pixel_rect.h"
#include "backends/pixels/render.h"
#include "platform/host/frame.h"

namespace vostek {

class CanvasFrame {
 public:
  CanvasFrame();

  // The most rectangles Update returns.
  static constexpr std::size_t kMaxRects = FrameKeeper::kMaxBands;

  // Takes `frame` in; returns the rectangles of the picture that changed
  // (canvas pixels), to be drawn from Rgba(). `resized` is set when the picture
  // took a new size, and the one rectangle returned is then the whole picture.
  // Allocation-free; an empty span when nothing changed or the frame is unusable.
  std::span<const PixelRect> Update(const FrameView& frame, bool& resized);

  RenderSize Size() const { return keeper_.Size(); }
  // Size().width * Size().height pixels, each R, G, B, A in memory order.
  const std::uint32_t* Rgba() const { return rgba_.data(); }

 private:
  FrameKeeper keeper_;
  std::vector<std::uint32_t> rgba_;  // the picture on the canvas in its byte order
  std::array<PixelRect, 1> whole_{};
};

}  // namespace vostek
