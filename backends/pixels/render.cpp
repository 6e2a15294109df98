// Frame to XRGB pixels. One 256-entry colour lookup is built on the stack per
// call, so a palette change shows on the next presented frame and nothing is
// allocated.

#include "backends/pixels/render.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>

#include "platform/display.h"
#include "platform/font.h"

namespace vostek {

namespace {

// Fills a caller's buffer with the pixels of a frame or of some rectangles of it. RenderFrame is
// RenderParts with one rectangle covering the frame, so both take the same path: measure the
// frame, refuse a buffer that is too small, build the colour table, clip each rectangle, then draw
// it as indexed pixels or as text. The two drawing functions make no check against the buffer's
// size and rely on that clipping. A part lands at its place in the whole frame, with the frame's
// width as the stride.
constexpr int kTextCellWidth = 8;
constexpr int kTextCellHeight = 16;

using ColourTable = std::array<std::uint32_t, 256>;

// The mask keeps each channel within 0 to 63, where Expand6 fits a byte: 63 gives (16065 + 31) /
// 63 = 255, and 32 gives 8191 / 63 = 130. The top byte stays 0.
constexpr std::uint32_t Xrgb(const Rgb6& c) {
  return (std::uint32_t{Expand6(c.r & 63)} << 16) | (std::uint32_t{Expand6(c.g & 63)} << 8) |
         std::uint32_t{Expand6(c.b & 63)};
}

ColourTable MakeColourTable(const Rgb6* palette) {
  ColourTable table{};
  if (palette == nullptr) {
    return table;  // all black
  }
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = Xrgb(palette[i]);
  }
  return table;
}

void RenderIndexed(const FrameView& frame, RenderSize size, const ColourTable& colours, const PixelRect& part,
                   std::span<std::uint32_t> out) {
  const auto stride = static_cast<std::size_t>(size.width);
  const auto w = static_cast<std::size_t>(part.w);
  for (int y = part.y; y < part.y + part.h; ++y) {
    // One offset serves source and output, since both hold whole rows of the frame: at 640 wide, x
    // 10 and y 2 give 1290 in each.
    const std::size_t first = static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(part.x);
    std::uint32_t* dst = out.data() + first;
    if (frame.pixels == nullptr) {
      std::fill_n(dst, w, colours[0]);
      continue;
    }
    const std::uint8_t* src = frame.pixels + first;
    for (std::size_t i = 0; i < w; ++i) {
      dst[i] = colours[src[i]];
    }
  }
}

// Draws the whole cells that `part` touches, in the 16 standard colours.
// Attribute bit 7 (blink) is shown steady: the character stays visible on its
// background.
void RenderText(const FrameView& frame, RenderSize size, const ColourTable& colours, const PixelRect& part,
                std::span<std::uint32_t> out) {
  const std::size_t stride = static_cast<std::size_t>(size.width);
  // The end is rounded up and the start below rounded down, so partly covered cells are drawn
  // whole: y 10 with height 10 gives 35 / 16 = 2, hence rows 0 and 1.
  const int lastRow = std::min(frame.rows, (part.y + part.h + kTextCellHeight - 1) / kTextCellHeight);
  const int lastColumn = std::min(frame.columns, (part.x + part.w + kTextCellWidth - 1) / kTextCellWidth);
  for (int row = part.y / kTextCellHeight; row < lastRow; ++row) {
    for (int column = part.x / kTextCellWidth; column < lastColumn; ++column) {
      const TextCell cell = frame.cells != nullptr ? frame.cells[row * frame.columns + column] : TextCell{};
      const std::uint32_t fg = colours[cell.attr & 0x0F];
      // Attribute 0x1E gives foreground 14 on background 1; 0x9E gives the same, because bit 7 is
      // masked off.
      const std::uint32_t bg = colours[(cell.attr >> 4) & 0x07];
      const auto& glyph = kFont8x16[cell.ch];
      std::uint32_t* dst = out.data() + static_cast<std::size_t>(row * kTextCellHeight) * stride +
                           static_cast<std::size_t>(column * kTextCellWidth);
      for (int y = 0; y < kTextCellHeight; ++y, dst += stride) {
        const unsigned bits = glyph[static_cast<std::size_t>(y)];
        for (int x = 0; x < kTextCellWidth; ++x) {
          // Bit 7 of a glyph byte is the leftmost pixel.
          dst[x] = (bits & (0x80u >> x)) != 0 ? fg : bg;
        }
      }
    }
  }
}

}  // namespace

RenderSize FrameSize(const FrameView& frame) {
  switch (frame.mode) {
    case DisplayMode::GraphicsMode256:
      return {kScreenWidth, kScreenHeight};
    case DisplayMode::GraphicsMode16:
      return {640, 480};
    case DisplayMode::TextMode:
      break;
  }
  // 80 columns by 25 rows give 640x400.
  return {frame.columns * kTextCellWidth, frame.rows * kTextCellHeight};
}

void RenderFrame(const FrameView& frame, std::span<std::uint32_t> out) {
  const RenderSize size = FrameSize(frame);
  const PixelRect whole{0, 0, size.width, size.height};
  RenderParts(frame, std::span(&whole, 1), out);
}

void RenderParts(const FrameView& frame, std::span<const PixelRect> parts, std::span<std::uint32_t> out) {
  const RenderSize size = FrameSize(frame);
  const std::size_t needed = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
  assert(out.size() >= needed);
  // Repeats the assertion's test because assert disappears when NDEBUG is defined.
  if (out.size() < needed || size.width <= 0 || size.height <= 0) {
    return;
  }
  const bool text = frame.mode == DisplayMode::TextMode;
  // The text screen always shows the 16 standard colours.
  const ColourTable colours = MakeColourTable(text ? DefaultPalette().data() : frame.palette);
  for (const PixelRect& part : parts) {
    const int left = std::max(part.x, 0), top = std::max(part.y, 0);
    // A part at x -4 with width 10 is cut to columns 0 to 5; one wholly outside the frame ends
    // with left >= right or top >= bottom and is skipped.
    const int right = std::min(part.x + part.w, size.width), bottom = std::min(part.y + part.h, size.height);
    if (left >= right || top >= bottom) {
      continue;
    }
    const PixelRect clipped{left, top, right - left, bottom - top};
    if (text) {
      RenderText(frame, size, colours, clipped, out);
    } else {
      RenderIndexed(frame, size, colours, clipped, out);
    }
  }
}

}  // namespace vostek
