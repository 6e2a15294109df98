#pragma once
// The frame last presented, rendered to XRGB8888 pixels, and where each new
// frame really differs from the one before: what every presenter draws from,
// the desktop's and the web page's alike.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "backends/pixels/change_tracker.h"
#include "backends/pixels/pixel_rect.h"
#include "backends/pixels/render.h"
#include "platform/host/frame.h"

namespace vostek {

// What a new frame changed: its size (draw it whole), or the bands that differ
// (none when its pixels are those of the frame before).
struct FrameChange {
  bool resized = false;
  std::span<const PixelRect> parts;  // valid until the next Take

  bool Nothing() const { return !resized && parts.empty(); }
};

class FrameKeeper {
 public:
  // Renders what `frame` changed; false, with nothing taken, when its size is
  // empty or too large. A new size is rendered whole; a change of everything at
  // the same size (a palette entry, a new mode) is rendered whole but compared
  // with the frame before, since such a change often recolours only a little.
  // Allocation-free.
  bool Take(const FrameView& frame, FrameChange& change);
  // Takes ready pixels of `size`; false when the size is empty or too large. A
  // new size is taken whole; at the same size they are compared with what is on
  // view. The next frame is then rendered whole and compared in the same way.
  bool TakePixels(std::span<const std::uint32_t> pixels, RenderSize size, FrameChange& change);

  bool Empty() const { return !haveFrame_; }
  RenderSize Size() const { return size_; }
  // Size().width * Size().height pixels, row after row.
  const std::uint32_t* Pixels() const { return pixels_.data(); }

  // Each part the display names gives at most this many bands that differ.
  static constexpr std::size_t kBandsPerPart = 4;
  static constexpr std::size_t kMaxBands = ChangeTracker::kMaxParts * kBandsPerPart;

 private:
  std::span<const PixelRect> Differences(std::span<const PixelRect> parts);

  ChangeTracker tracker_;
  RenderSize size_{};
  bool haveFrame_ = false;
  bool pixelsNotFrame_ = false;  // ready pixels are on view: the next frame is rendered whole
  std::vector<std::uint32_t> pixels_ = std::vector<std::uint32_t>(kMaxRenderPixels);  // the last frame
  std::vector<std::uint32_t> shown_ = std::vector<std::uint32_t>(kMaxRenderPixels);   // as far as presented
  std::array<PixelRect, kMaxBands> bands_{};
};

}  // namespace vostek
