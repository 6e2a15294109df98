#pragma once
// Turns a frame of the display into 32-bit XRGB pixels at the mode's native size:
// 320x200 or 640x480 through the palette, the text screen as 8x16 cells with its
// 16 foreground and 8 background colours. Allocation-free; the hot path of
// presentation.

#include <cstdint>
#include <span>

#include "backends/pixels/pixel_rect.h"
#include "platform/host/frame.h"

namespace vostek {

struct RenderSize {
  int width = 0, height = 0;
};

// The native size of a frame.
RenderSize FrameSize(const FrameView& frame);
// The largest frame: 640x480.
inline constexpr int kMaxRenderPixels = 640 * 480;

// Writes FrameSize(frame) pixels, row after row, into `out` (at least that many).
void RenderFrame(const FrameView& frame, std::span<std::uint32_t> out);
// The same for the parts of the frame inside `parts` alone (frame pixels; on the
// text screen the whole cells they touch); the rest of `out` is left as it was.
void RenderParts(const FrameView& frame, std::span<const PixelRect> parts, std::span<std::uint32_t> out);

// The 8-bit channel of a 6-bit intensity: v * 255 / 63, rounded.
constexpr std::uint8_t Expand6(std::uint8_t v) { return static_cast<std::uint8_t>((v * 255 + 31) / 63); }

}  // namespace vostek
