// The copy of a presented frame: it keeps the frame after the display changes or
// goes, and a copy of the copy shows its own frame, also once the first is gone.

#include "backends/pixels/screen_copy.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vostek {
namespace {

TEST(ScreenCopy, KeepsItsFrameAndACopyKeepsItsOwn) {
  std::vector<std::uint8_t> pixels(320 * 200, 7);
  std::vector<Rgb6> palette(256, Rgb6{1, 2, 3});
  FrameView frame;
  frame.mode = DisplayMode::GraphicsMode256;
  frame.width = 320;
  frame.height = 200;
  frame.pixels = pixels.data();
  frame.palette = palette.data();

  auto first = std::make_unique<ScreenCopy>();
  first->Take(frame);
  pixels.assign(pixels.size(), 9);  // the display draws on
  const std::uint64_t hash = first->Hash();
  ScreenCopy second = *first;
  first->Take(frame);  // the first copy takes the new picture
  EXPECT_EQ(first->View().pixels[0], 9);
  first.reset();  // and goes
  EXPECT_EQ(second.Hash(), hash);
  EXPECT_EQ(second.View().pixels[0], 7);
  EXPECT_EQ(second.View().pixels[320 * 200 - 1], 7);
  EXPECT_EQ(second.View().palette[255], (Rgb6{1, 2, 3}));
}

}  // namespace
}  // namespace vostek
