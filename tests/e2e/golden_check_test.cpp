// The golden check itself: a missing or damaged golden picture, or one of
// another size, fails with its reason and never passes; a picture that differs
// in one pixel fails and leaves the actual picture and a difference image.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "backends/pixels/png_writer.h"
#include "tests/support/files.h"
#include "tests/support/frames.h"
#include "tests/support/golden.h"

namespace vostek {
namespace {

struct Screen {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(320 * 200, 1);
  std::vector<Rgb6> palette = std::vector<Rgb6>(256, Rgb6{0, 0, 40});
  FrameView View(int width = 320) { return test::GraphicsFrame(pixels.data(), palette.data(), width); }
};

TEST(GoldenCheck, FailsWithItsReasonAndNeverPassesWithoutAGoodGolden) {
  if (const char* w = std::getenv("VOSTEK_WRITE_GOLDEN"); w != nullptr && std::string(w) == "1")
    GTEST_SKIP() << "writing golden pictures";
  test::TempFolder folder;
  const auto golden = folder.Path() / "golden", out = folder.Path() / "out";
  std::filesystem::create_directories(golden);
  Screen screen;
  screen.palette[2] = Rgb6{63, 63, 0};

  test::GoldenResult r = test::CompareWithGolden(screen.View(), "screen", golden, out);
  EXPECT_FALSE(r.same);
  EXPECT_NE(r.message.find("is missing"), std::string::npos) << r.message;
  EXPECT_TRUE(std::filesystem::exists(out / "screen.actual.png"));

  std::ofstream(golden / "screen.png") << "not a picture";
  r = test::CompareWithGolden(screen.View(), "screen", golden, out);
  EXPECT_FALSE(r.same);
  EXPECT_NE(r.message.find("is damaged"), std::string::npos) << r.message;

  ASSERT_TRUE(WriteFramePng(screen.View(), golden / "screen.png"));
  r = test::CompareWithGolden(screen.View(), "screen", golden, out);
  EXPECT_TRUE(r.same) << r.message;

  screen.pixels[320 * 10 + 5] = 2;
  r = test::CompareWithGolden(screen.View(), "screen", golden, out);
  EXPECT_FALSE(r.same);
  EXPECT_NE(r.message.find("1 pixels differ"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("the first at (5, 10)"), std::string::npos) << r.message;
  EXPECT_TRUE(std::filesystem::exists(out / "screen.diff.png"));

  // A difference inside a mask is left out; one pixel beside it is not.
  EXPECT_TRUE(test::CompareWithGolden(screen.View(), "screen", golden, out, {{5, 10, 1, 1}}).same);
  EXPECT_FALSE(test::CompareWithGolden(screen.View(), "screen", golden, out, {{6, 10, 4, 4}}).same);

  // Another colour for an index that is on screen is a difference too.
  screen.pixels[320 * 10 + 5] = 1;
  screen.palette[1] = Rgb6{0, 0, 41};
  r = test::CompareWithGolden(screen.View(), "screen", golden, out);
  EXPECT_FALSE(r.same);
  EXPECT_NE(r.message.find("64000 pixels differ"), std::string::npos) << r.message;
}

}  // namespace
}  // namespace vostek
