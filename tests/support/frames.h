#pragma once
// A 256-colour frame over a test's own pixels and palette, as the display
// presents one.

#include <cstdint>

#include "platform/host/frame.h"

namespace vostek::test {

inline FrameView GraphicsFrame(const std::uint8_t* pixels, const Rgb6* palette, int width = 320, int height = 200) {
  FrameView frame;
  frame.mode = DisplayMode::GraphicsMode256;
  frame.width = width;
  frame.height = height;
  frame.pixels = pixels;
  frame.palette = palette;
  return frame;
}

}  // namespace vostek::test
