// The parts of a frame to draw again, from the display's record of its changes:
// separate rectangles for separate changes, all after a palette change, a new
// mode or a record that no longer reaches back.

#include "backends/pixels/change_tracker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/display.h"

namespace vostek {
namespace {

// Runs a change tracker against a real display and checks which rectangles it asks to redraw. A
// first look takes in everything the display has recorded so far; the test then changes the
// display, and a second look must give just that change or set the flag for the whole frame. The
// tracker carries state from one look to the next, so the order of looks and changes decides each
// result.
struct Seen {
  bool all = false;
  std::vector<PixelRect> parts;
};

Seen Look(ChangeTracker& tracker, const Display& display) {
  Seen seen;
  const auto parts = tracker.Since(display.View(), seen.all);
  // Copies the rectangles into the result, so an earlier Seen keeps its values whatever later
  // looks do.
  seen.parts.assign(parts.begin(), parts.end());
  return seen;
}

struct TrackCase {
  const char* name;
  DisplayMode mode;
  std::function<void(Display&)> change;
  bool all;
  std::vector<PixelRect> parts;
};

TEST(ChangeTracker, GivesThePartsThatTheDisplayChanged) {
  // Cursor rows and columns count from 1: row 2, column 3 with 8x8 glyphs starts at x = (3 - 1) *
  // 8 = 16, y = (2 - 1) * 8 = 8. Joined rectangles become their bounding box: 10..29 and 25..44
  // give 10..44, which is 35 wide.
  const TrackCase cases[] = {
      {"nothing", DisplayMode::GraphicsMode256, [](Display&) {}, false, {}},
      {"one sprite",
       DisplayMode::GraphicsMode256,
       [](Display& d) { d.MarkChanged(44, 58, 92, 80); },
       false,
       {{44, 58, 92, 80}}},
      {"two targets at the ends of a row stay apart",
       DisplayMode::GraphicsMode256,
       [](Display& d) {
         d.MarkChanged(0, 100, 16, 12);
         d.MarkChanged(304, 100, 16, 12);
       },
       false,
       {{0, 100, 16, 12}, {304, 100, 16, 12}}},
      {"overlapping draws are joined",
       DisplayMode::GraphicsMode256,
       [](Display& d) {
         d.MarkChanged(10, 10, 20, 20);
         d.MarkChanged(25, 25, 20, 20);
       },
       false,
       {{10, 10, 35, 35}}},
      {"the same place drawn twice is one part",
       DisplayMode::GraphicsMode256,
       [](Display& d) {
         d.MarkChanged(50, 60, 8, 8);
         d.MarkChanged(50, 60, 8, 8);
       },
       false,
       {{50, 60, 8, 8}}},
      {"clipped to the screen",
       DisplayMode::GraphicsMode256,
       [](Display& d) { d.MarkChanged(300, 190, 50, 50); },
       false,
       {{300, 190, 20, 10}}},
      {"a palette change redraws all",
       DisplayMode::GraphicsMode256,
       [](Display& d) {
         // This rectangle must not turn up in the parts: once the whole frame is due, the list is
         // expected to be empty.
         d.MarkChanged(1, 1, 2, 2);
         d.SetPaletteEntry(7, 0x3F);
       },
       true,
       {}},
      {"a new mode redraws all",
       DisplayMode::GraphicsMode256,
       [](Display& d) { d.SetScreenMode(DisplayMode::GraphicsMode16); },
       true,
       {}},
      {"more changes than the record holds",
       DisplayMode::GraphicsMode256,
       [](Display& d) {
         // The <= makes one mark more than the record size, the smallest number that overflows it.
         for (std::uint64_t i = 0; i <= kChangeRecordSize; ++i) d.MarkChanged(0, 0, 1, 1);
       },
       true,
       {}},
      {"a glyph at row 2, column 3 of mode 13h",
       DisplayMode::GraphicsMode256,
       [](Display& d) {
         d.LocateCursor(2, 3);
         d.PrintText("A", false);
       },
       false,
       {{16, 8, 8, 8}}},
      {"a glyph of the 640x480 mode is 8x16",
       DisplayMode::GraphicsMode16,
       [](Display& d) {
         d.LocateCursor(30, 80);
         d.PrintText("A", false);
       },
       false,
       {{632, 464, 8, 16}}},
      {"text-mode cells become their pixels",
       DisplayMode::TextMode,
       [](Display& d) {
         d.LocateCursor(25, 1);
         d.PrintText("AB", false);
       },
       false,
       {{0, 384, 16, 16}}},
      {"scrolling moves the rows of the text window",
       DisplayMode::GraphicsMode256,
       [](Display& d) {
         // The line break on row 24 scrolls rows 1 to 24, so 24 * 8 = 192 pixel rows change and
         // row 25 stays out.
         d.LocateCursor(24, 1);
         d.PrintText("x", true);
       },
       false,
       {{0, 0, 320, 192}}},
  };
  for (const TrackCase& c : cases) {
    SCOPED_TRACE(c.name);
    Display display;
    display.SetScreenMode(c.mode);
    ChangeTracker tracker;
    // This look also uses up the mode change made above; without it the second look would report a
    // full redraw in every case.
    EXPECT_TRUE(Look(tracker, display).all) << "the first frame is all new";
    c.change(display);
    const Seen seen = Look(tracker, display);
    EXPECT_EQ(seen.all, c.all);
    EXPECT_EQ(seen.parts, c.parts);
  }
}

TEST(ChangeTracker, ManySeparateChangesStayFewRectanglesThatCoverThemAll) {
  Display display;
  display.SetScreenMode(DisplayMode::GraphicsMode256);
  ChangeTracker tracker;
  Look(tracker, display);
  std::vector<PixelRect> drawn;
  for (int i = 0; i < 40; ++i) {
    // The largest possible corner is 299 + 6 = 305 by 189 + 5 = 194, so no rectangle is clipped
    // and each must be covered in full.
    drawn.push_back(PixelRect{(i * 37) % 300, (i * 53) % 190, 6, 5});
    display.MarkChanged(drawn.back().x, drawn.back().y, drawn.back().w, drawn.back().h);
  }
  const Seen seen = Look(tracker, display);
  ASSERT_FALSE(seen.all);
  EXPECT_LE(seen.parts.size(), ChangeTracker::kMaxParts);
  for (const PixelRect& d : drawn) {
    bool covered = false;
    for (const PixelRect& p : seen.parts) {
      // A drawn rectangle has to lie inside one single part; being covered by two parts together
      // does not count.
      covered = covered || (d.x >= p.x && d.y >= p.y && d.x + d.w <= p.x + p.w && d.y + d.h <= p.y + p.h);
    }
    EXPECT_TRUE(covered) << d.x << "," << d.y;
  }
  std::int64_t area = 0;
  for (const PixelRect& p : seen.parts) area += static_cast<std::int64_t>(p.w) * p.h;
  // The 40 rectangles hold only 40 * 30 = 1200 pixels, so even the half-screen limit of 32000
  // leaves much room for merging.
  EXPECT_LT(area, 320 * 200 / 2) << "not one band over everything";
}

TEST(ChangeTracker, AnotherDisplayOrAFrameWithoutARecordIsAllNew) {
  Display first, second;
  ChangeTracker tracker;
  Look(tracker, first);
  // An unchanged display gives no full redraw, which shows that the next result comes from
  // switching displays.
  EXPECT_FALSE(Look(tracker, first).all);
  EXPECT_TRUE(Look(tracker, second).all);
  bool all = false;
  FrameView bare = second.View();
  bare.changes = nullptr;
  tracker.Since(bare, all);
  EXPECT_TRUE(all);
}

}  // namespace
}  // namespace vostek
