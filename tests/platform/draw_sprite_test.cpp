// SpriteRecords drawn onto the 320x200 screen: the five actions, the byte layout
// of a record, and the whole-rectangle test that refuses anything off the screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "platform/assets.h"
#include "platform/display.h"
#include "platform/fatal_error.h"
#include "tests/support/fatal_error_of.h"

namespace vostek {
namespace {

// Writes a record at word `k`: width word 8 * w, height h, then the pixel bytes
// in memory order (low byte of each word first).
void PutRecord(std::span<std::int16_t> array, int k, int w, int h, const std::vector<std::uint8_t>& pixels) {
  // The width is stored in bits, eight to a pixel, so 3 pixels become 24. Nothing here checks for
  // room: the caller's array must hold the two header words and the pixels from `k` on.
  array[k] = static_cast<std::int16_t>(8 * w);
  array[k + 1] = static_cast<std::int16_t>(h);
  // Word `k` begins at byte 2 * k and the header takes 4 more bytes. Copying bytes instead of
  // words also lets the pixel count be odd.
  std::memcpy(reinterpret_cast<std::uint8_t*>(array.data()) + 2 * k + 4, pixels.data(), pixels.size());
}

std::vector<std::uint8_t> Ramp(int count, int first = 1) {
  std::vector<std::uint8_t> v(count);
  // Values wrap after 255, so a long ramp repeats every 256 bytes, and expected values need the
  // same cast.
  for (int i = 0; i < count; ++i) v[i] = static_cast<std::uint8_t>(first + i);
  return v;
}

class Drawing : public testing::Test {
 protected:
  Drawing() {
    display_.SetScreenMode(DisplayMode::GraphicsMode256);
    // A busy screen, so that every action shows what it did with what was there.
    auto pixels = display_.Pixels256();
    // Neighbours in a row differ by 7 and neighbours in a column by 192 (7 * 320 modulo 256), so a
    // pixel written one place off is likely to show.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + 3);
  }
  // Returns a copy, not a view, so that a picture taken before a draw does not change with it.
  std::vector<std::uint8_t> Screen() const {
    auto p = display_.Pixels256();
    return {p.begin(), p.end()};
  }

  Display display_;
  // 400 bytes, enough for a 16 x 10 record at word 1 (2 + 4 + 160 bytes). Larger records go into a
  // PictureBuffer.
  std::array<std::int16_t, 200> store_{};
};

TEST_F(Drawing, CopyPutsTheBytesRowByRowAtTheCorner) {
  PutRecord(store_, 3, 3, 2, {10, 11, 12, 20, 21, 0});
  const auto before = Screen();
  DrawSprite(display_, 5, 7, store_, 3, DrawAction::Copy);
  EXPECT_EQ(display_.Pixel(5, 7), 10);
  EXPECT_EQ(display_.Pixel(7, 7), 12);
  EXPECT_EQ(display_.Pixel(5, 8), 20);
  EXPECT_EQ(display_.Pixel(7, 8), 0);  // index 0 is a colour, not transparent
  // The pixels just right of, below and left of the 3 x 2 rectangle must keep their old values.
  EXPECT_EQ(display_.Pixel(8, 7), before[7 * 320 + 8]);
  EXPECT_EQ(display_.Pixel(5, 9), before[9 * 320 + 5]);
  EXPECT_EQ(display_.Pixel(4, 7), before[7 * 320 + 4]);
}

TEST_F(Drawing, CopyIsExactForEveryRowLength) {
  std::vector<int> widths;
  // Every length up to 40, then lengths around 64 and near the full row, so that a copy working in
  // blocks is also tried with many sizes of leftover.
  for (int w = 1; w <= 40; ++w) widths.push_back(w);
  for (int w : {63, 64, 65, 92, 319, 320}) widths.push_back(w);
  auto picture = std::make_unique<PictureBuffer>();
  for (int w : widths) {
    // Starting at column 1 leaves a column on the left to watch. A 320-pixel row fits only at
    // column 0, and 319 pixels from column 1 end exactly at the right edge, so those two have no
    // right-hand neighbour to check.
    const int x = w == 320 ? 0 : 1;
    PutRecord(*picture, 1, w, 3, Ramp(3 * w, 7));
    // Taken anew for each width, because earlier records stay on the screen.
    const auto before = Screen();
    DrawSprite(display_, x, 20, *picture, 1, DrawAction::Copy);
    for (int r = 0; r < 3; ++r) {
      for (int j = 0; j < w; ++j)
        ASSERT_EQ(display_.Pixel(x + j, 20 + r), static_cast<std::uint8_t>(7 + r * w + j)) << w;
      if (x + w < 320) {
        ASSERT_EQ(display_.Pixel(x + w, 20 + r), before[(20 + r) * 320 + x + w]) << w;
      }
      if (x > 0) {
        ASSERT_EQ(display_.Pixel(x - 1, 20 + r), before[(20 + r) * 320 + x - 1]) << w;
      }
    }
  }
}

TEST_F(Drawing, PixelsAreTheWordsLowByteFirst) {
  store_[10] = 8 * 4;
  store_[11] = 1;
  store_[12] = 0x0201;
  // 0x8403 does not fit a positive 16-bit value, hence the cast. Its high byte must still arrive
  // as 0x84, without any effect of the sign.
  store_[13] = static_cast<std::int16_t>(0x8403);
  DrawSprite(display_, 0, 0, store_, 10, DrawAction::Copy);
  EXPECT_EQ(display_.Pixel(0, 0), 0x01);
  EXPECT_EQ(display_.Pixel(1, 0), 0x02);
  EXPECT_EQ(display_.Pixel(2, 0), 0x03);
  EXPECT_EQ(display_.Pixel(3, 0), 0x84);
}

TEST_F(Drawing, CopyThenXorLeavesColourZero) {
  PutRecord(store_, 1, 16, 10, Ramp(160, 90));
  DrawSprite(display_, 100, 50, store_, 1, DrawAction::Copy);
  // A value combined with itself by Xor is 0, so whatever the screen held before the Copy cannot
  // matter.
  DrawSprite(display_, 100, 50, store_, 1, DrawAction::Xor);
  for (int y = 50; y < 60; ++y) {
    for (int x = 100; x < 116; ++x) ASSERT_EQ(display_.Pixel(x, y), 0) << x << "," << y;
  }
}

TEST_F(Drawing, ActionsCombineWithTheScreen) {
  struct Case {
    DrawAction action;
    // `d` is the screen's byte and `s` the sprite's. The operators work on int, so results are
    // cast back to a byte: ~0x0F is negative as an int and 0xF0 after the cast.
    std::uint8_t (*combine)(std::uint8_t d, std::uint8_t s);
  };
  const Case cases[] = {
      {DrawAction::Or, [](std::uint8_t d, std::uint8_t s) { return static_cast<std::uint8_t>(d | s); }},
      {DrawAction::And, [](std::uint8_t d, std::uint8_t s) { return static_cast<std::uint8_t>(d & s); }},
      {DrawAction::InvertedCopy, [](std::uint8_t, std::uint8_t s) { return static_cast<std::uint8_t>(~s); }},
      {DrawAction::Copy, [](std::uint8_t, std::uint8_t s) { return s; }},
      {DrawAction::Xor, [](std::uint8_t d, std::uint8_t s) { return static_cast<std::uint8_t>(d ^ s); }},
  };
  const std::vector<std::uint8_t> bytes = {0x00, 0xFF, 0x0F, 0xA5, 0x3C, 0x81};
  PutRecord(store_, 1, 3, 2, bytes);
  for (const Case& c : cases) {
    // All cases draw at the same place, so each starts from what the last one left. Xor follows
    // Copy of the same bytes and therefore has to produce zeros.
    const auto before = Screen();
    DrawSprite(display_, 200, 100, store_, 1, c.action);
    for (int r = 0; r < 2; ++r) {
      for (int j = 0; j < 3; ++j) {
        const std::uint8_t d = before[(100 + r) * 320 + 200 + j];
        EXPECT_EQ(display_.Pixel(200 + j, 100 + r), c.combine(d, bytes[r * 3 + j])) << static_cast<int>(c.action);
      }
    }
  }
}

TEST_F(Drawing, XorWithZeroLeavesTheScreen) {
  PutRecord(store_, 1, 8, 8, std::vector<std::uint8_t>(64, 0));
  const auto before = Screen();
  DrawSprite(display_, 40, 40, store_, 1, DrawAction::Xor);
  EXPECT_EQ(Screen(), before);
}

TEST_F(Drawing, WidthWordIsBitsWithTheRemainderDropped) {
  store_[1] = 12;  // 1.5 pixels: one pixel per row
  store_[2] = 3;
  // Word 1 starts at byte 2, so the pixels start at byte 6. Rows are packed by the whole-pixel
  // width, 12 / 8 = 1 byte: row 1 shows 8, where rows of two bytes would show 9.
  std::memcpy(reinterpret_cast<std::uint8_t*>(store_.data()) + 6, "\x07\x08\x09\x0A", 4);
  const auto before = Screen();
  DrawSprite(display_, 0, 0, store_, 1, DrawAction::Copy);
  EXPECT_EQ(display_.Pixel(0, 0), 7);
  EXPECT_EQ(display_.Pixel(0, 1), 8);
  EXPECT_EQ(display_.Pixel(0, 2), 9);
  EXPECT_EQ(display_.Pixel(1, 0), before[1]);
}

TEST_F(Drawing, ExactFitAtTheBottomRightCorner) {
  PutRecord(store_, 1, 16, 10, Ramp(160));
  // 304 + 16 = 320 and 190 + 10 = 200, so the last of the 160 ramp bytes lands on pixel (319,
  // 199).
  DrawSprite(display_, 304, 190, store_, 1, DrawAction::Copy);
  EXPECT_EQ(display_.Pixel(319, 199), 160);
  EXPECT_EQ(display_.Pixel(304, 190), 1);
}

TEST_F(Drawing, AnythingOffTheScreenIsRefusedAndNothingDrawn) {
  struct Case {
    const char* name;
    int x, y;
    int widthWord, height;
  };
  // The width word 128 means 16 pixels, so x = 305 would end at 321. The oversized records still
  // fit the array, with 321 and 201 pixel bytes in a 400-byte store, so it is the screen's limits
  // that refuse them.
  const Case cases[] = {
      {"one past the right edge", 305, 190, 128, 10},
      {"one past the bottom", 304, 191, 128, 10},
      {"left of the screen", -1, 0, 128, 10},
      {"above the screen", 0, -1, 128, 10},
      {"far right", 1000000, 0, 128, 10},
      {"far down", 0, 1000000, 128, 10},
      {"width 0", 10, 10, 0, 10},
      {"width word 7 is 0 pixels", 10, 10, 7, 10},
      {"negative width", 10, 10, -128, 10},
      {"height 0", 10, 10, 128, 0},
      {"negative height", 10, 10, 128, -3},
      {"wider than the screen", 0, 0, 8 * 321, 1},
      {"taller than the screen", 0, 0, 8, 201},
  };
  const auto before = Screen();
  for (const Case& c : cases) {
    store_[1] = static_cast<std::int16_t>(c.widthWord);
    store_[2] = static_cast<std::int16_t>(c.height);
    for (DrawAction action : {DrawAction::Copy, DrawAction::Xor}) {
      EXPECT_EQ(ErrorOf([&] { DrawSprite(display_, c.x, c.y, store_, 1, action); }), error::kIllegalFunctionCall)
          << c.name;
    }
  }
  EXPECT_EQ(Screen(), before);
}

TEST_F(Drawing, RecordsRunningPastTheArrayAreRefused) {
  const auto before = Screen();
  std::array<std::int16_t, 10> small{};
  // At index 2 a 4 x 4 record needs pixel bytes 8 to 23 of a 20-byte array.
  small[2] = 8 * 4;
  small[3] = 4;
  EXPECT_EQ(ErrorOf([&] { DrawSprite(display_, 0, 0, small, 2, DrawAction::Copy); }), error::kIllegalFunctionCall);
  // 4 x 3 ends exactly at the array's end. Drawn twice with Xor: the screen is back.
  small[3] = 3;
  EXPECT_NO_THROW(DrawSprite(display_, 0, 0, small, 2, DrawAction::Xor));
  DrawSprite(display_, 0, 0, small, 2, DrawAction::Xor);
  // No room for the two header words, or an index outside the array.
  for (int index : {9, 10, 11, -1}) {
    // At index 9 the width word is the last of the ten and the height would lie outside, so the
    // index has to be tested before the header is read.
    EXPECT_EQ(ErrorOf([&] { DrawSprite(display_, 0, 0, small, index, DrawAction::Copy); }), error::kIllegalFunctionCall)
        << index;
  }
  EXPECT_EQ(Screen(), before);
}

TEST_F(Drawing, PictureBufferStripDrawnWithXorOntoClearedScreenShowsItsBytes) {
  auto picture = std::make_unique<PictureBuffer>();
  PutRecord(*picture, 1, 320, 50, Ramp(16000, 0));
  // On a screen of zeros Xor leaves the sprite's own bytes, which makes them directly comparable.
  display_.ClearScreen();
  DrawSprite(display_, 0, 150, *picture, 1, DrawAction::Xor);
  EXPECT_EQ(display_.Pixel(0, 150), 0);
  // The strip's last byte is number 15999, which wraps to 127.
  EXPECT_EQ(display_.Pixel(319, 199), static_cast<std::uint8_t>(15999));
  EXPECT_EQ(display_.Pixel(5, 149), 0);
}

TEST_F(Drawing, MarksTheDisplayChanged) {
  PutRecord(store_, 1, 1, 1, {4});
  const auto version = display_.Version();
  DrawSprite(display_, 0, 0, store_, 1, DrawAction::Copy);
  // Only a difference is required; how far the version moves is left open.
  EXPECT_NE(display_.Version(), version);
}

}  // namespace
}  // namespace vostek
