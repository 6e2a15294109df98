// The canvas's copy of the picture, updated from the display's record of changes.

#include "backends/web/canvas_frame.h"

#include <algorithm>
#include <cstddef>

#include "backends/pixels/changed_bands.h"

namespace vostek {

namespace {

// XRGB as a number to R, G, B, A in memory order (little-endian), opaque.
constexpr std::uint32_t ToRgba(std::uint32_t p) {
  return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16) | 0xFF000000u;
}

}  // namespace

CanvasFrame::CanvasFrame() : pixels_(kMaxRenderPixels), shown_(kMaxRenderPixels), rgba_(kMaxRenderPixels) {}

std::span<const PixelRect> CanvasFrame::Update(const FrameView& frame, bool& resized) {
  resized = false;
  const RenderSize size = FrameSize(frame);
  if (size.width <= 0 || size.height <= 0 || static_cast<std::int64_t>(size.width) * size.height > kMaxRenderPixels) {
    return {};
  }
  bool all = false;
  const std::span<const PixelRect> parts = tracker_.Since(frame, all);
  const PixelRect everything{0, 0, size.width, size.height};
  if (!haveFrame_ || size.width != size_.width || size.height != size_.height) {
    // A new size: everything is drawn, and the copy starts again.
    haveFrame_ = true;
    size_ = size;
    resized = true;
    const auto count = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
    RenderFrame(frame, pixels_);
    std::copy_n(pixels_.begin(), count, shown_.begin());
    std::transform(pixels_.begin(), pixels_.begin() + static_cast<std::ptrdiff_t>(count), rgba_.begin(), ToRgba);
    bands_[0] = everything;
    return std::span<const PixelRect>(bands_.data(), 1);
  }
  // A change of everything at the same size (a palette entry, a new mode) is
  // rendered whole but compared with the picture shown, since it often
  // recolours only a little.
  if (all) {
    RenderFrame(frame, pixels_);
    return Differences(std::span(&everything, 1));
  }
  RenderParts(frame, parts, pixels_);
  return Differences(parts);
}

// The game draws the same thing again in the same place often (the scenery,
// the score), so the parts the display names are narrowed to the bands whose
// pixels differ from the picture shown; the copies then take them in.
std::span<const PixelRect> CanvasFrame::Differences(std::span<const PixelRect> parts) {
  const int stride = size_.width;
  const std::span<const PixelRect> bands =
      TakeChangedBands(shown_.data(), pixels_.data(), stride, parts, bands_, kBandsPerPart);
  for (const PixelRect& band : bands) {
    for (int y = band.y; y < band.y + band.h; ++y) {
      const auto first = static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) +
                                                     static_cast<std::size_t>(band.x));
      std::transform(pixels_.begin() + first, pixels_.begin() + first + band.w, rgba_.begin() + first, ToRgba);
    }
  }
  return bands;
}

}  // namespace vostek
