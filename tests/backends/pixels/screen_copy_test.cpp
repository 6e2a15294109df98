// The copy of a presented frame: it keeps the frame after the display changes or
// goes, and a copy of the copy shows its own frame, also once the first is gone.

#include "backends/pixels/screen_copy.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/support/frames.h"

namespace vostek {
namespace {

// A 320x200 picture of colour 7 with every palette entry (1, 2, 3).
struct Picture {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(320 * 200, 7);
  std::vector<Rgb6> palette = std::vector<Rgb6>(256, Rgb6{1, 2, 3});

  FrameView View() { return test::GraphicsFrame(pixels.data(), palette.data()); }
};

TEST(ScreenCopy, KeepsItsFrameAndACopyKeepsItsOwn) {
  Picture picture;
  auto& [pixels, palette] = picture;
  FrameView frame = picture.View();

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

// Taking only what changed: the copy is the frame, and the blocks alike at the
// start are counted, none after another size, mode or no copy at all.
TEST(ScreenCopy, TakesChangesAndCountsTheBlocksAlikeAtTheStart) {
  Picture picture;
  auto& [pixels, palette] = picture;
  FrameView frame = picture.View();
  ScreenCopy copy;
  const auto same = [&] {
    ScreenCopy whole;
    whole.Take(frame);
    return copy.Hash() == whole.Hash();
  };
  EXPECT_EQ(copy.TakeChanges(frame, 512), 0u) << "nothing held";
  EXPECT_TRUE(same());
  EXPECT_EQ(copy.TakeChanges(frame, 512), 125u) << "all alike";
  struct Case {
    std::size_t at;
    std::size_t alike;
  };
  for (const Case c : {Case{0, 0}, Case{511, 0}, Case{512, 1}, Case{40000, 78}, Case{63999, 124}}) {
    pixels[c.at] ^= 0x11;
    EXPECT_EQ(copy.TakeChanges(frame, 512), c.alike) << "pixel " << c.at;
    EXPECT_TRUE(same()) << "pixel " << c.at;
  }
  pixels[100] ^= 1;
  pixels[60000] ^= 1;
  palette[3].r = 9;
  EXPECT_EQ(copy.TakeChanges(frame, 512), 0u);
  EXPECT_TRUE(same()) << "two pixels far apart and a colour";
  frame.mode = DisplayMode::GraphicsMode16;
  EXPECT_EQ(copy.TakeChanges(frame, 512), 0u) << "another mode";
  EXPECT_TRUE(same());
  frame.height = 100;
  EXPECT_EQ(copy.TakeChanges(frame, 512), 0u) << "another size";
  EXPECT_TRUE(same());
  std::vector<TextCell> cells(80 * 25);
  FrameView text;
  text.cells = cells.data();
  text.palette = palette.data();
  EXPECT_EQ(copy.TakeChanges(text, 512), 0u) << "text after graphics";
  cells[1000].ch = 'x';  // byte 2000
  EXPECT_EQ(copy.TakeChanges(text, 512), 3u) << "a cell";
  EXPECT_EQ(copy.View().cells[1000].ch, 'x');
}

}  // namespace
}  // namespace vostek
