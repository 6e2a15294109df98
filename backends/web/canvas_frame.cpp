// The canvas's copy of the picture: the kept frame's changed bands in the
// canvas's byte order.

#include "backends/web/canvas_frame.h"

#include <algorithm>
#include <cstddef>

namespace vostek {

namespace {

// XRGB as a number to R, G, B, A in memory order (little-endian), opaque.
constexpr std::uint32_t ToRgba(std::uint32_t p) {
  return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16) | 0xFF000000u;
}

}  // namespace

CanvasFrame::CanvasFrame() : rgba_(kMaxRenderPixels) {}

std::span<const PixelRect> CanvasFrame::Update(const FrameView& frame, bool& resized) {
  resized = false;
  FrameChange change;
  if (!keeper_.Take(frame, change)) return {};
  const RenderSize size = keeper_.Size();
  const std::uint32_t* pixels = keeper_.Pixels();
  if (change.resized) {
    // A new size: everything is drawn, and the copy starts again.
    resized = true;
    const auto count = static_cast<std::ptrdiff_t>(size.width) * size.height;
    std::transform(pixels, pixels + count, rgba_.begin(), ToRgba);
    whole_[0] = PixelRect{0, 0, size.width, size.height};
    return whole_;
  }
  for (const PixelRect& band : change.parts) {
    for (int y = band.y; y < band.y + band.h; ++y) {
      const auto first = static_cast<std::ptrdiff_t>(y) * size.width + band.x;
      std::transform(pixels + first, pixels + first + band.w, rgba_.begin() + first, ToRgba);
    }
  }
  return change.parts;
}

}  // namespace vostek
