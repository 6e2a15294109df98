// The frame last presented and where the next one differs: the display's own
// record of changed parts, narrowed down to the bands whose pixels differ.

#include "backends/pixels/frame_keeper.h"

#include <algorithm>

#include "backends/pixels/changed_bands.h"

namespace vostek {

bool FrameKeeper::Take(const FrameView& frame, FrameChange& change) {
  const RenderSize size = FrameSize(frame);
  if (size.width <= 0 || size.height <= 0 || static_cast<std::int64_t>(size.width) * size.height > kMaxRenderPixels) {
    return false;
  }
  bool all = false;
  const std::span<const PixelRect> parts = tracker_.Since(frame, all);
  const bool resized = !haveFrame_ || size.width != size_.width || size.height != size_.height;
  // After ready pixels the display's record says nothing of what is on view.
  all = all || pixelsNotFrame_;
  pixelsNotFrame_ = false;
  if (resized) {
    size_ = size;
  }
  haveFrame_ = true;
  const PixelRect everything{0, 0, size.width, size.height};
  if (resized) {
    RenderFrame(frame, pixels_);
    std::copy_n(pixels_.begin(), static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height),
                shown_.begin());
    change = FrameChange{true, {}};
  } else if (all) {
    RenderFrame(frame, pixels_);
    change = FrameChange{false, Differences(std::span(&everything, 1))};
  } else {
    RenderParts(frame, parts, pixels_);
    change = FrameChange{false, Differences(parts)};
  }
  return true;
}

// Ready pixels come again and again while the host shows something of its own
// over the game, most of them as on view already: at the same size they are
// compared with what is on view, as a frame is.
bool FrameKeeper::TakePixels(std::span<const std::uint32_t> pixels, RenderSize size, FrameChange& change) {
  const auto count = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
  if (size.width <= 0 || size.height <= 0 || count > pixels_.size() || pixels.size() < count) return false;
  std::copy_n(pixels.begin(), count, pixels_.begin());
  pixelsNotFrame_ = true;
  if (!haveFrame_ || size.width != size_.width || size.height != size_.height) {
    std::copy_n(pixels.begin(), count, shown_.begin());
    size_ = size;
    haveFrame_ = true;
    change = FrameChange{true, {}};
    return true;
  }
  const PixelRect everything{0, 0, size.width, size.height};
  change = FrameChange{false, Differences(std::span(&everything, 1))};
  return true;
}

// Games draw the same thing again in the same place often (the scenery, the
// score), so the parts the display names are narrowed down to the bands whose
// pixels really differ from the frame before; shown_ then takes them in.
std::span<const PixelRect> FrameKeeper::Differences(std::span<const PixelRect> parts) {
  return TakeChangedBands(shown_.data(), pixels_.data(), size_.width, parts, bands_, kBandsPerPart);
}

}  // namespace vostek
