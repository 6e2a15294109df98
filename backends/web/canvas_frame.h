#pragma once
// The picture on the page's canvas, kept in the canvas's byte order (R, G, B, A)
// and brought up to date from the display's record of its changes: only the
// parts the display names are rendered, and only the bands of them whose pixels
// really differ are converted and handed on to be drawn. Free of the browser,
// so that the native tests check it.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "backends/pixels/change_tracker.h"
#include "backends/pixels/pixel_rect.h"
#include "backends/pixels/render.h"
#include "platform/host/frame.h"

namespace vostek {

class CanvasFrame {
 public:
  CanvasFrame();

  static constexpr std::size_t kBandsPerPart = 4;
  // The most rectangles Update returns.
  static constexpr std::size_t kMaxRects = ChangeTracker::kMaxParts * kBandsPerPart;

  // Takes `frame` in; returns the rectangles of the picture that changed
  // (canvas pixels), to be drawn from Rgba(). `resized` is set when the picture
  // took a new size, and the one rectangle returned is then the whole picture.
  // Allocation-free; an empty span when nothing changed or the frame is unusable.
  std::span<const PixelRect> Update(const FrameView& frame, bool& resized);

  RenderSize Size() const { return size_; }
  // Size().width * Size().height pixels, each R, G, B, A in memory order.
  const std::uint32_t* Rgba() const { return rgba_.data(); }

 private:
  std::span<const PixelRect> Differences(std::span<const PixelRect> parts);

  ChangeTracker tracker_;
  RenderSize size_{};
  bool haveFrame_ = false;
  std::vector<std::uint32_t> pixels_;  // XRGB from the renderer
  std::vector<std::uint32_t> shown_;   // XRGB of the picture on the canvas
  std::vector<std::uint32_t> rgba_;    // the same in the canvas's byte order
  std::array<PixelRect, kMaxRects> bands_{};
};

}  // namespace vostek
