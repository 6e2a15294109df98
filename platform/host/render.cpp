// Frame to XRGB pixels. One 256-entry colour lookup is built on the stack per
// call, so a palette change shows on the next presented frame and nothing is
// allocated.

#include "platform/host/render.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>

#include "platform/display.h"
#include "platform/font.h"

namespace vostek {

namespace {

// Draws a frame into the caller's buffer as 32-bit colours, row after row without gaps. FrameSize
// derives the dimensions from the mode, and RenderFrame checks the buffer against them before it
// calls RenderText or RenderIndexed. Those two do no bounds check of their own, so they rely on
// that order.
constexpr int kTextCellWidth = 8;
constexpr int kTextCellHeight = 16;

using ColourTable = std::array<std::uint32_t, 256>;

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

void RenderIndexed(const FrameView& frame, RenderSize size, std::span<std::uint32_t> out) {
  const ColourTable colours = MakeColourTable(frame.palette);
  const std::size_t count = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
  if (frame.pixels == nullptr) {
    // Without pixels the picture is a flat area of palette entry 0; values beyond `count` are left
    // alone.
    std::fill_n(out.begin(), count, colours[0]);
    return;
  }
  const std::uint8_t* src = frame.pixels;
  std::uint32_t* dst = out.data();
  for (std::size_t i = 0; i < count; ++i) {
    // A byte index cannot pass the table's 256 entries, so it needs no check.
    dst[i] = colours[src[i]];
  }
}

// The text screen always shows the 16 standard colours. Attribute bit 7 (blink)
// is shown steady: the character stays visible on its background.
void RenderText(const FrameView& frame, RenderSize size, std::span<std::uint32_t> out) {
  std::array<std::uint32_t, 16> colours{};
  const auto& standard = DefaultPalette();
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i] = Xrgb(standard[i]);
  }
  const std::size_t stride = static_cast<std::size_t>(size.width);
  for (int row = 0; row < frame.rows; ++row) {
    for (int column = 0; column < frame.columns; ++column) {
      // Without cells, each position shows the default cell: a space with attribute 7.
      const TextCell cell = frame.cells != nullptr ? frame.cells[row * frame.columns + column] : TextCell{};
      // Attribute 0x1E gives colour 14 on colour 1, and 0x9E gives the same, since bit 7 is masked
      // out.
      const std::uint32_t fg = colours[cell.attr & 0x0F];
      const std::uint32_t bg = colours[(cell.attr >> 4) & 0x07];
      const auto& glyph = kFont8x16[cell.ch];
      // The cell's top left pixel: with 80 columns, row 1 and column 2 start at 16 * 640 + 16 =
      // 10256.
      std::uint32_t* dst = out.data() + static_cast<std::size_t>(row * kTextCellHeight) * stride +
                           static_cast<std::size_t>(column * kTextCellWidth);
      for (int y = 0; y < kTextCellHeight; ++y, dst += stride) {
        const unsigned bits = glyph[static_cast<std::size_t>(y)];
        for (int x = 0; x < kTextCellWidth; ++x) {
          // The glyph's highest bit is its leftmost pixel, so 0xC0 sets x = 0 and 1.
          dst[x] = (bits & (0x80u >> x)) != 0 ? fg : bg;
        }
      }
    }
  }
}

}  // namespace

// The frame's own width and height are not read: in a graphics mode its pixels must cover the size
// returned here. The default 80x25 text grid gives 640x400.
RenderSize FrameSize(const FrameView& frame) {
  switch (frame.mode) {
    case DisplayMode::GraphicsMode256:
      return {kScreenWidth, kScreenHeight};
    case DisplayMode::GraphicsMode16:
      return {640, 480};
    case DisplayMode::TextMode:
      break;
  }
  return {frame.columns * kTextCellWidth, frame.rows * kTextCellHeight};
}

void RenderFrame(const FrameView& frame, std::span<std::uint32_t> out) {
  const RenderSize size = FrameSize(frame);
  const std::size_t needed = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
  assert(out.size() >= needed);
  // Repeats the assertion for builds without it; a buffer that is too small is then left
  // untouched.
  if (out.size() < needed || size.width <= 0 || size.height <= 0) {
    return;
  }
  if (frame.mode == DisplayMode::TextMode) {
    RenderText(frame, size, out);
  } else {
    RenderIndexed(frame, size, out);
  }
}

}  // namespace vostek
