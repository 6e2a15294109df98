// The sharp scaler: even blocks at every size, and a changed part rescaled alone
// exactly as a fresh scale would draw it.

#include "backends/pixels/sharp_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace vostek {
namespace {

// A source whose pixels are all different, so every output pixel tells where it came from.
std::vector<std::uint32_t> Numbered(int w, int h) {
  std::vector<std::uint32_t> src(static_cast<std::size_t>(w * h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) src[static_cast<std::size_t>(y * w + x)] = static_cast<std::uint32_t>(y << 12 | x);
  }
  return src;
}

TEST(SharpScaler, WholeMultiplesAreExactBlocks) {
  const auto src = Numbered(320, 200);
  std::vector<std::uint32_t> out(640 * 400);
  SharpScaler scaler;
  scaler.Scale(src.data(), 320, 200, out.data(), 640, 400, 640);
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 640; ++x) {
      ASSERT_EQ(out[static_cast<std::size_t>(y * 640 + x)], src[static_cast<std::size_t>((y / 2) * 320 + x / 2)])
          << x << "," << y;
    }
  }
}

// 320x200 at 4:3 in 1280x960: columns are exactly 4 wide, rows 4.8 high. Every
// source row must show as 3 to 5 pure rows in order, with at most one blended row
// between neighbours: sharp, where plain linear filtering would blur every row.
TEST(SharpScaler, FractionalRowsStayEvenWithOneBlendedLine) {
  std::vector<std::uint32_t> src(320 * 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) src[static_cast<std::size_t>(y * 320 + x)] = (y % 2 != 0) ? 0xFFFFFFu : 0u;
  }
  const int pitch = 1300;  // rows wider than the picture: the padding stays untouched
  std::vector<std::uint32_t> out(static_cast<std::size_t>(pitch * 960), 0x123456u);
  SharpScaler scaler;
  scaler.Scale(src.data(), 320, 200, out.data(), 1280, 960, pitch);
  std::vector<int> pure(200, 0);
  int lastSource = 0, blendedRun = 0;
  for (int y = 0; y < 960; ++y) {
    const std::uint32_t* row = out.data() + static_cast<std::size_t>(y * pitch);
    for (int x = 1; x < 1280; ++x) ASSERT_EQ(row[x], row[0]) << "row " << y << " is not even across";
    EXPECT_EQ(row[1280], 0x123456u);
    // Which source row is it? Pure black or white rows alternate with the source.
    if (row[0] == 0u || row[0] == 0xFFFFFFu) {
      const int parity = row[0] == 0xFFFFFFu ? 1 : 0;
      int source = lastSource;
      if (source % 2 != parity) ++source;
      ASSERT_LT(source, 200);
      ++pure[static_cast<std::size_t>(source)];
      lastSource = source;
      blendedRun = 0;
    } else {
      ++blendedRun;
      EXPECT_LE(blendedRun, 1) << "two blended rows in a row at " << y;
    }
  }
  for (int r = 0; r < 200; ++r) {
    EXPECT_GE(pure[static_cast<std::size_t>(r)], 3) << "source row " << r;
    EXPECT_LE(pure[static_cast<std::size_t>(r)], 5) << "source row " << r;
  }
}

// Every channel different from pixel to pixel, so every blend shows in every channel.
std::vector<std::uint32_t> Mixed(int w, int h) {
  std::vector<std::uint32_t> src(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      src[static_cast<std::size_t>(y * w + x)] =
          (static_cast<std::uint32_t>(x) * 0x9E3779B1u ^ static_cast<std::uint32_t>(y) * 0x85EBCA77u) & 0xFFFFFFu;
    }
  }
  return src;
}

std::uint64_t Fnv1a(const std::vector<std::uint32_t>& pixels) {
  std::uint64_t h = 0xcbf29ce484222325u;
  for (std::uint32_t p : pixels) {
    for (int i = 0; i < 4; ++i) {
      h ^= (p >> (8 * i)) & 0xFFu;
      h *= 0x100000001b3u;
    }
  }
  return h;
}

// The pictures the scaler drew when it was first checked by eye, as hashes: a
// faster way of drawing them must draw them to the bit.
TEST(SharpScaler, DrawsTheSamePicturesAsEver) {
  struct Case {
    int srcWidth, srcHeight, dstWidth, dstHeight;
    std::uint64_t hash;
  };
  const Case cases[] = {
      {320, 200, 1280, 960, 0x837dcb22fafe411du},   // the window: whole columns, rows of 4.8
      {320, 200, 2880, 2160, 0xc58999b030bd7a15u},  // full screen at 3840x2160
      {320, 200, 1000, 750, 0x12bba496d8137a8du},   // fractional both ways
      {320, 200, 333, 250, 0xe0d2c72964b50b5bu},    // just over one, odd
      {320, 200, 321, 241, 0x877494be45626e35u},   {640, 400, 1440, 1080, 0xe84098e9a4481b95u},  // the text screen
      {640, 480, 500, 375, 0xa0ec5d8259353622u},                                                 // reduced
      {640, 480, 320, 240, 0xbb035e9a8ba973bcu},                                                 // halved
      {1, 1, 7, 5, 0x7b71c07e2c060e95u},           {3, 2, 11, 7, 0x782fa0a42499b20au},
      {5, 3, 5, 3, 0x18a01adc50e85f2fu},  // the same size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.srcWidth) + "x" + std::to_string(c.srcHeight) + " in " + std::to_string(c.dstWidth) +
                 "x" + std::to_string(c.dstHeight));
    const auto src = Mixed(c.srcWidth, c.srcHeight);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(c.dstWidth) * static_cast<std::size_t>(c.dstHeight));
    SharpScaler().Scale(src.data(), c.srcWidth, c.srcHeight, out.data(), c.dstWidth, c.dstHeight, c.dstWidth);
    EXPECT_EQ(Fnv1a(out), c.hash);
  }
}

TEST(SharpScaler, ReducingKeepsTheCorners) {
  const auto src = Numbered(640, 400);
  std::vector<std::uint32_t> out(320 * 240);
  SharpScaler scaler;
  scaler.Scale(src.data(), 640, 400, out.data(), 320, 240, 320);
  EXPECT_EQ(out.front() >> 12, 0u);
  EXPECT_LE(out.back() >> 12, 399u);
  EXPECT_GE(out.back() >> 12, 397u);
}

// --- Redrawing only what changed ---

std::uint32_t At(const std::vector<std::uint32_t>& image, int width, int x, int y) {
  return image[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
}

struct RescaleCase {
  const char* name;
  int srcWidth, srcHeight, dstWidth, dstHeight;
};

// A frame is scaled, part of it changes, and only that part is rescaled: the
// picture must be what a fresh full scale of the new frame gives, and exactly
// the output pixels that read a changed pixel may have been written.
TEST(SharpScaler, RescaleWritesJustThePixelsThatReadTheChange) {
  const RescaleCase sizes[] = {
      {"320x200 at 4:3 in 1280x960 (whole columns, rows of 4.8)", 320, 200, 1280, 960},
      {"320x200 at 4:3 in 1000x750 (fractional both ways)", 320, 200, 1000, 750},
      {"640x400 text in 1440x1080", 640, 400, 1440, 1080},
      {"640x480 halved", 640, 480, 320, 240},
      {"640x480 in 500x375", 640, 480, 500, 375},
      {"320x200 in 333x250 (odd, just over one)", 320, 200, 333, 250},
      {"3x2 in 11x7", 3, 2, 11, 7},
  };
  for (const RescaleCase& size : sizes) {
    const std::pair<const char*, PixelRect> changes[] = {
        {"one pixel", {size.srcWidth / 2, size.srcHeight / 3, 1, 1}},
        {"one row", {0, size.srcHeight / 2, size.srcWidth, 1}},
        {"the first row", {0, 0, size.srcWidth, 1}},
        {"the first pixel", {0, 0, 1, 1}},
        {"the first row's last pixel", {size.srcWidth - 1, 0, 1, 1}},
        {"the last row's first pixel", {0, size.srcHeight - 1, 1, 1}},
        {"the last row's last pixel", {size.srcWidth - 1, size.srcHeight - 1, 1, 1}},
        {"a block", {size.srcWidth / 8 + 1, size.srcHeight / 3 + 1, size.srcWidth / 8 + 1, size.srcHeight / 9 + 1}},
        {"everything", {0, 0, size.srcWidth, size.srcHeight}},
    };
    for (const auto& [what, change] : changes) {
      SCOPED_TRACE(std::string(size.name) + ", " + what);
      const auto before = Numbered(size.srcWidth, size.srcHeight);
      auto after = before;
      for (int y = change.y; y < change.y + change.h; ++y) {
        for (int x = change.x; x < change.x + change.w; ++x) {
          after[static_cast<std::size_t>(y * size.srcWidth + x)] |= 0xF00000u;  // a new colour everywhere
        }
      }
      const std::size_t pixels = static_cast<std::size_t>(size.dstWidth) * static_cast<std::size_t>(size.dstHeight);
      std::vector<std::uint32_t> picture(pixels), fresh(pixels);
      SharpScaler scaler;
      scaler.Scale(before.data(), size.srcWidth, size.srcHeight, picture.data(), size.dstWidth, size.dstHeight,
                   size.dstWidth);
      const auto old = picture;
      const PixelRect written = scaler.Rescale(after.data(), size.srcWidth, size.srcHeight, picture.data(),
                                               size.dstWidth, size.dstHeight, size.dstWidth, change);
      SharpScaler().Scale(after.data(), size.srcWidth, size.srcHeight, fresh.data(), size.dstWidth, size.dstHeight,
                          size.dstWidth);
      ASSERT_TRUE(picture == fresh) << "differs from a fresh scale";
      // Every source pixel differs from its neighbours and the change gives new
      // colours, so the output pixels that differ are exactly those that read it.
      int left = size.dstWidth, top = size.dstHeight, right = -1, bottom = -1;
      for (int y = 0; y < size.dstHeight; ++y) {
        for (int x = 0; x < size.dstWidth; ++x) {
          if (At(old, size.dstWidth, x, y) != At(fresh, size.dstWidth, x, y)) {
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
          }
        }
      }
      EXPECT_EQ(written, (PixelRect{left, top, right - left + 1, bottom - top + 1}));
    }
  }
}

TEST(SharpScaler, RescaleAtNewSizesScalesEverything) {
  const auto src = Numbered(320, 200);
  std::vector<std::uint32_t> picture(1000 * 750), fresh(1000 * 750);
  SharpScaler scaler;
  std::vector<std::uint32_t> small(640 * 480);
  scaler.Scale(src.data(), 320, 200, small.data(), 640, 480, 640);
  EXPECT_EQ(scaler.Rescale(src.data(), 320, 200, picture.data(), 1000, 750, 1000, PixelRect{5, 5, 1, 1}),
            (PixelRect{0, 0, 1000, 750}));
  SharpScaler().Scale(src.data(), 320, 200, fresh.data(), 1000, 750, 1000);
  EXPECT_TRUE(picture == fresh);
  EXPECT_TRUE(scaler.Rescale(src.data(), 320, 200, picture.data(), 1000, 750, 1000, PixelRect{}).Empty());
  EXPECT_TRUE(scaler.Rescale(src.data(), 320, 200, picture.data(), 1000, 750, 1000, PixelRect{400, 0, 9, 9}).Empty())
      << "outside the source";
}

}  // namespace
}  // namespace vostek
