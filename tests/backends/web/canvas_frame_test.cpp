// The canvas's copy of the picture: after any run of changes it holds exactly
// the whole frame rendered afresh, and it names no more than what changed.

#include "backends/web/canvas_frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "backends/pixels/render.h"
#include "platform/display.h"

namespace vostek {
namespace {

// The frame rendered whole, in the canvas's byte order.
std::vector<std::uint32_t> Expected(const Display& display) {
  // Rendered from the display alone, without the canvas, so a mistake in the canvas's partial
  // updates cannot slip into the expected picture as well.
  const FrameView frame = display.View();
  const RenderSize size = FrameSize(frame);
  std::vector<std::uint32_t> xrgb(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
  RenderFrame(frame, xrgb);
  // Swaps red and blue and makes the pixel opaque: 0x00112233 becomes 0xFF332211, which a
  // little-endian machine stores as the bytes 11 22 33 FF, that is red, green, blue, alpha.
  for (std::uint32_t& p : xrgb) p = ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16) | 0xFF000000u;
  return xrgb;
}

std::vector<std::uint32_t> Shown(const CanvasFrame& canvas) {
  const RenderSize size = canvas.Size();
  // Two pointers in the braces select the vector's range constructor, so this is a copy that a
  // later Update cannot change.
  return {canvas.Rgba(), canvas.Rgba() + static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height)};
}

void Paint(Display& d, int x, int y, int w, int h, std::uint8_t colour) {
  // There is no clipping: the caller must keep the rectangle on the screen.
  for (int row = y; row < y + h; ++row)
    for (int col = x; col < x + w; ++col) d.Pixels256()[static_cast<std::size_t>(row * kScreenWidth + col)] = colour;
  d.MarkChanged(x, y, w, h);
}

TEST(CanvasFrame, AfterEveryChangeTheCopyIsTheWholeFrame) {
  Display display;
  CanvasFrame canvas;
  bool resized = false;
  auto first = canvas.Update(display.View(), resized);
  EXPECT_TRUE(resized);
  // With no earlier picture to compare against, the first update names the whole frame as one
  // rectangle.
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0], (PixelRect{0, 0, 640, 400}));
  EXPECT_EQ(Shown(canvas), Expected(display));

  display.SetScreenMode(DisplayMode::GraphicsMode256);
  canvas.Update(display.View(), resized);
  EXPECT_TRUE(resized);
  EXPECT_EQ(Shown(canvas), Expected(display));

  // Sprites drawn and drawn again, some marked wider than they changed, some
  // the same colour again, palette changes: the copy always matches.
  std::mt19937 random(7);
  for (int step = 0; step < 300; ++step) {
    const int kind = static_cast<int>(random() % 10);
    // About one step in ten changes the palette; the others paint.
    if (kind == 0) {
      const auto channel = [&random] { return static_cast<std::int32_t>(random() % 64); };
      // Each channel is 0 to 63 and gets a byte of its own: 63, 0 and 1 would pack to 0x01003F.
      // Only entries 0 to 7 change, the same colours that Paint uses below, so a change can reach
      // pixels already drawn.
      display.SetPaletteEntry(static_cast<int>(random() % 8), channel() + 256 * channel() + 65536 * channel());
    } else {
      const int w = 1 + static_cast<int>(random() % 40), h = 1 + static_cast<int>(random() % 30);
      // x + w stays below kScreenWidth, and y + h below kScreenHeight, as Paint requires.
      const int x = static_cast<int>(random() % (kScreenWidth - w)),
                y = static_cast<int>(random() % (kScreenHeight - h));
      Paint(display, x, y, w, h, static_cast<std::uint8_t>(random() % 8));
    }
    canvas.Update(display.View(), resized);
    EXPECT_FALSE(resized);
    // Stops at the first wrong step, because the copy carries over and an error would spoil the
    // steps after it too.
    ASSERT_EQ(Shown(canvas), Expected(display)) << "step " << step;
  }

  // Back to the text screen: a new size again.
  display.SetScreenMode(DisplayMode::TextMode);
  display.PrintText("Vil du spille igen ?", true);
  canvas.Update(display.View(), resized);
  EXPECT_TRUE(resized);
  EXPECT_EQ(Shown(canvas), Expected(display));
  // Text changed with the mode left alone, so this is an update within the text screen.
  display.PrintText("Nej", true);
  canvas.Update(display.View(), resized);
  EXPECT_EQ(Shown(canvas), Expected(display));
}

TEST(CanvasFrame, NamesOnlyWhatReallyChanged) {
  Display display;
  display.SetScreenMode(DisplayMode::GraphicsMode256);
  CanvasFrame canvas;
  bool resized = false;
  // Takes in the whole first picture, so that the cases below report only their own changes.
  canvas.Update(display.View(), resized);

  struct Case {
    const char* name;
    std::function<void(Display&)> change;
    std::vector<PixelRect> expected;
  };
  // The cases share one display and run in order: the repeated sprite changes nothing only because
  // the case before it drew the same one. Entry 200 is unused because the cases paint only colours
  // 3, 5 and 9.
  const Case cases[] = {
      {"nothing", [](Display&) {}, {}},
      {"one sprite", [](Display& d) { Paint(d, 10, 20, 8, 4, 3); }, {{10, 20, 8, 4}}},
      {"the same sprite again", [](Display& d) { Paint(d, 10, 20, 8, 4, 3); }, {}},
      {"marked wide, changed in a corner",
       [](Display& d) {
         // One pixel changes but the whole screen is marked, so the canvas must compare pixels and
         // not just trust the mark.
         d.Pixels256()[static_cast<std::size_t>(50 * kScreenWidth + 60)] = 9;
         d.MarkChanged(0, 0, kScreenWidth, kScreenHeight);
       },
       {{60, 50, 1, 1}}},
      {"two apart",
       [](Display& d) { Paint(d, 0, 0, 2, 2, 5), Paint(d, 300, 190, 3, 3, 5); },
       {{0, 0, 2, 2}, {300, 190, 3, 3}}},
      {"a palette entry nobody uses", [](Display& d) { d.SetPaletteEntry(200, 0x3F); }, {}},
  };
  for (const Case& c : cases) {
    c.change(display);
    const auto parts = canvas.Update(display.View(), resized);
    EXPECT_FALSE(resized) << c.name;
    // Compared element by element, so the order of the rectangles counts as well.
    EXPECT_EQ(std::vector<PixelRect>(parts.begin(), parts.end()), c.expected) << c.name;
    EXPECT_EQ(Shown(canvas), Expected(display)) << c.name;
  }
}

}  // namespace
}  // namespace vostek
