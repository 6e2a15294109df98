// Changed bands: which rows and columns of a frame differ from the one before.

#include "backends/pixels/changed_bands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace vostek {
namespace {

// Compares two frames that differ in known rectangles and checks the bands reported for them. Each
// case inverts its rectangles in a copy of one base frame, gives the search an area and a list of
// limited room, and compares the filled part of the list, order included.
struct BandCase {
  const char* name;
  std::vector<PixelRect> changes;  // pixels inverted in the second frame
  std::size_t room;                // bands the list has room for
  std::vector<PixelRect> bands;
  PixelRect area{0, 0, 320, 200};  // where to look
};

TEST(ChangedBands, GroupsChangedRowsWithTheirChangedColumns) {
  // Touching rows 5-6 and 7 join into columns 10..31, hence 22 wide and 3 high. With room for two,
  // the last band grows from (2,3) to (9,9), hence 8 by 7.
  const BandCase cases[] = {
      {"nothing changed", {}, 8, {}},
      {"one pixel", {{17, 33, 1, 1}}, 8, {{17, 33, 1, 1}}},
      {"the corners of the frame", {{0, 0, 1, 1}, {319, 199, 1, 1}}, 8, {{0, 0, 1, 1}, {319, 199, 1, 1}}},
      {"touching rows share a band as wide as both", {{10, 5, 4, 2}, {30, 7, 2, 1}}, 8, {{10, 5, 22, 3}}},
      {"a row between them splits the bands", {{10, 5, 4, 2}, {30, 8, 2, 1}}, 8, {{10, 5, 4, 2}, {30, 8, 2, 1}}},
      {"every row, as after a palette change", {{0, 0, 320, 200}}, 8, {{0, 0, 320, 200}}},
      {"a full list's last band takes in the rest",
       {{1, 1, 1, 1}, {2, 3, 1, 1}, {3, 5, 1, 1}, {9, 9, 1, 1}},
       2,
       {{1, 1, 1, 1}, {2, 3, 8, 7}}},
      {"only inside the area", {{0, 0, 1, 1}, {12, 12, 3, 3}, {40, 40, 1, 1}}, 8, {{12, 12, 3, 3}}, {10, 10, 20, 20}},
      {"a change across the area's edge is cut there", {{5, 15, 30, 2}}, 8, {{10, 15, 20, 2}}, {10, 10, 20, 20}},
  };
  constexpr int kWidth = 320, kHeight = 200;
  std::vector<std::uint32_t> before(static_cast<std::size_t>(kWidth * kHeight));
  // Values run up to 63999 and so fit in the 24 bits that are inverted below.
  std::iota(before.begin(), before.end(), 0u);  // every pixel different
  for (const BandCase& c : cases) {
    auto after = before;
    for (const PixelRect& r : c.changes) {
      for (int y = r.y; y < r.y + r.h; ++y) {
        // Inverting always changes a pixel, but doing it twice restores it, so the rectangles of
        // one case must not overlap.
        for (int x = r.x; x < r.x + r.w; ++x) after[static_cast<std::size_t>(y * kWidth + x)] ^= 0xFFFFFFu;
      }
    }
    std::vector<PixelRect> out(c.room);
    const std::size_t n = ChangedBands(before.data(), after.data(), kWidth, c.area, out);
    // The list is handed over at full room, so unused entries must go before the comparison.
    out.resize(n);
    EXPECT_EQ(out, c.bands) << c.name;
  }
}

}  // namespace
}  // namespace vostek
