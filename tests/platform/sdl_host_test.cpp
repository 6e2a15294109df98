// The SDL backend: key translation, UTF-8 decoding, the scaler and its redrawing
// of changed parts, and a real SdlHost on SDL's dummy video driver (no display
// needed) and, under Xvfb, in an X window.

#include <SDL.h>
#include <gtest/gtest.h>
// After gtest: Xlib defines macros (None, Bool) that gtest uses as names.
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#endif

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/render.h"
#include "platform/host/sdl_host.h"

namespace vostek {
namespace {

// Tests the SDL host from its separate helpers up to whole windows. Tables drive key translation,
// UTF-8 decoding and ChangedBands, and most scaler tests use sources whose pixel values name their
// position. SdlHostTest pushes SDL events and reads them back through Drain; SetUp empties the
// queue first, so the event counts are exact. For the window itself, PresentChangingFrames
// presents one frame after another and hands the picture it reads back to ExpectFreshScale, which
// builds the expected one with RenderFrame and an unused SharpScaler. The dummy driver and X11
// tests share that sequence.
struct KeyCase {
  const char* name;
  SDL_Scancode scancode;
  SDL_Keycode keycode;
  bool numLock, shift;
  HostKey key;
};

// A keypad digit key types its character when exactly one of NumLock and Shift is on, and
// navigates otherwise: keypad 6 gives Right with neither or with both. The left arrow case has
// NumLock on to show that the separate keys ignore it. 0xE5 shows that a keycode past ASCII also
// counts as a character, while 127 must come out as Delete.
TEST(HostKeyOfSdlKey, TranslatesEveryKindOfKey) {
  const KeyCase cases[] = {
      {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, false, false, HostKey::Enter},
      {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, true, false, HostKey::KeypadEnter},
      {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, false, false, HostKey::Backspace},
      {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false, false, HostKey::Escape},
      {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, false, false, HostKey::Tab},
      {"F1", SDL_SCANCODE_F1, SDLK_F1, false, false, HostKey::F1},
      {"F10", SDL_SCANCODE_F10, SDLK_F10, false, false, HostKey::F10},
      {"F12", SDL_SCANCODE_F12, SDLK_F12, false, false, HostKey::F12},
      // The separate navigation keys and the keypad without NumLock read alike.
      {"left arrow", SDL_SCANCODE_LEFT, SDLK_LEFT, true, false, HostKey::Left},
      {"keypad 4", SDL_SCANCODE_KP_4, SDLK_KP_4, false, false, HostKey::Left},
      {"right arrow", SDL_SCANCODE_RIGHT, SDLK_RIGHT, false, false, HostKey::Right},
      {"keypad 6", SDL_SCANCODE_KP_6, SDLK_KP_6, false, false, HostKey::Right},
      {"keypad 8", SDL_SCANCODE_KP_8, SDLK_KP_8, false, false, HostKey::Up},
      {"keypad 2", SDL_SCANCODE_KP_2, SDLK_KP_2, false, false, HostKey::Down},
      {"Home", SDL_SCANCODE_HOME, SDLK_HOME, false, false, HostKey::Home},
      {"keypad 7", SDL_SCANCODE_KP_7, SDLK_KP_7, false, false, HostKey::Home},
      {"keypad 1", SDL_SCANCODE_KP_1, SDLK_KP_1, false, false, HostKey::End},
      {"keypad 9", SDL_SCANCODE_KP_9, SDLK_KP_9, false, false, HostKey::PageUp},
      {"keypad 3", SDL_SCANCODE_KP_3, SDLK_KP_3, false, false, HostKey::PageDown},
      {"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, false, false, HostKey::Insert},
      {"keypad 0", SDL_SCANCODE_KP_0, SDLK_KP_0, false, false, HostKey::Insert},
      {"Delete (keycode 127 is no character)", SDL_SCANCODE_DELETE, SDLK_DELETE, false, false, HostKey::Delete},
      {"keypad point", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, false, false, HostKey::Delete},
      {"keypad 5", SDL_SCANCODE_KP_5, SDLK_KP_5, false, false, HostKey::Keypad5},
      // With NumLock on, or Shift held without it, the keypad types digits.
      {"keypad 4 with NumLock", SDL_SCANCODE_KP_4, SDLK_KP_4, true, false, HostKey::Character},
      {"keypad 5 with NumLock", SDL_SCANCODE_KP_5, SDLK_KP_5, true, false, HostKey::Character},
      {"Shift+keypad 6", SDL_SCANCODE_KP_6, SDLK_KP_6, false, true, HostKey::Character},
      {"Shift+keypad 6 with NumLock", SDL_SCANCODE_KP_6, SDLK_KP_6, true, true, HostKey::Right},
      {"keypad plus", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, false, false, HostKey::Character},
      // Characters, whatever the layout puts on the key.
      {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, false, false, HostKey::Character},
      {"letter n", SDL_SCANCODE_N, SDLK_n, false, false, HostKey::Character},
      {"digit 7", SDL_SCANCODE_7, SDLK_7, false, false, HostKey::Character},
      {"comma", SDL_SCANCODE_COMMA, SDLK_COMMA, false, false, HostKey::Character},
      {"Danish a-ring key", SDL_SCANCODE_LEFTBRACKET, 0xE5, false, false, HostKey::Character},
      // Keys the game has no use for.
      {"left Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false, false, HostKey::Unknown},
      {"Caps Lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, false, false, HostKey::Unknown},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(HostKeyOfSdlKey(c.scancode, c.keycode, c.numLock, c.shift), c.key) << c.name;
  }
}

struct Utf8Case {
  const char* name;
  std::string text;
  std::vector<char32_t> code;
};

TEST(DecodeUtf8, GivesCodePointsAndReplacesMalformedBytes) {
  // A malformed sequence gives one U+FFFD however many bytes it has: the three bytes of the
  // surrogate become one, and E2 82 before z become one, with z decoded normally. The \x80 literal
  // is split from its letter because a hex escape runs on through every hex digit, and a is one.
  const Utf8Case cases[] = {
      {"ASCII", "Nn 1", {U'N', U'n', U' ', U'1'}},
      {"two bytes (a-ring)", "\xC3\xA5", {0xE5}},
      {"three bytes (euro)", "\xE2\x82\xAC", {0x20AC}},
      {"four bytes", "\xF0\x9F\x8E\xAF", {0x1F3AF}},
      {"lone continuation", "\x80" "a", {0xFFFD, U'a'}},
      {"truncated at the end", "a\xC3", {U'a', 0xFFFD}},
      {"truncated before ASCII", "\xE2\x82z", {0xFFFD, U'z'}},
      {"overlong", "\xC0\x80", {0xFFFD}},
      {"surrogate", "\xED\xA0\x80", {0xFFFD}},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD}},
      {"invalid lead byte", "\xFF", {0xFFFD}},
  };
  for (const Utf8Case& c : cases) {
    std::array<char32_t, 8> out{};
    const std::size_t n = DecodeUtf8(c.text, out);
    EXPECT_EQ(std::vector<char32_t>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n)), c.code) << c.name;
  }
}

TEST(DecodeUtf8, StopsWhenTheOutputIsFull) {
  std::array<char32_t, 2> out{};
  EXPECT_EQ(DecodeUtf8("abc", out), 2u);
  EXPECT_EQ(out[1], U'b');
}

// --- SharpScaler ---

// A source whose pixels are all different, so every output pixel tells where it came from.
std::vector<std::uint32_t> Numbered(int w, int h) {
  // The row sits in bits 12 and up and the column below, so values are unique for widths up to
  // 4096: x 5, y 3 gives 0x3005. At 480 rows the largest row part is 0x1DF000, which still fits
  // the 24 colour bits.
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
  // Alternating black and white rows make any blended output row visible as a grey one, while
  // equal columns make each output row a single colour.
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
      // Colour tells only odd from even, so a change of parity is taken as the next source row:
      // after row 4, a white row is row 5. If the scaler skipped a pair, the count would lag and
      // the last source rows would end with no output, which the check at the end catches.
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

TEST(SharpScaler, ReducingKeepsTheCorners) {
  const auto src = Numbered(640, 400);
  std::vector<std::uint32_t> out(320 * 240);
  SharpScaler scaler;
  scaler.Scale(src.data(), 640, 400, out.data(), 320, 240, 320);
  // Blending may alter the column part, so just the row part is compared. The last output row
  // starts at 239 * 400 / 240 = 398.3, near source row 399, and the range leaves room for a mix
  // with the rows before it.
  EXPECT_EQ(out.front() >> 12, 0u);
  EXPECT_LE(out.back() >> 12, 399u);
  EXPECT_GE(out.back() >> 12, 397u);
}

// --- Redrawing only what changed ---

std::uint32_t At(const std::vector<std::uint32_t>& image, int width, int x, int y) {
  return image[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
}

struct BandCase {
  const char* name;
  std::vector<PixelRect> changes;  // pixels inverted in the second frame
  std::size_t room;                // bands the list has room for
  std::vector<PixelRect> bands;
};

// Consecutive changed rows form one band, spanning from the leftmost to the rightmost change:
// columns 10 to 13 and 30 to 31 give x 10 and width 22. With room for two, the last band starts at
// row 3 and grows to take in rows 5 and 9 as well, so it ends up 8 wide and 7 high. No change is
// lost; the band just covers more than it must.
TEST(ChangedBands, GroupsChangedRowsWithTheirChangedColumns) {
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
  };
  constexpr int kWidth = 320, kHeight = 200;
  const auto before = Numbered(kWidth, kHeight);
  for (const BandCase& c : cases) {
    auto after = before;
    for (const PixelRect& r : c.changes) {
      for (int y = r.y; y < r.y + r.h; ++y) {
        for (int x = r.x; x < r.x + r.w; ++x) after[static_cast<std::size_t>(y * kWidth + x)] ^= 0xFFFFFFu;
      }
    }
    std::vector<PixelRect> out(c.room);
    const std::size_t n = ChangedBands(before.data(), after.data(), kWidth, kHeight, out);
    out.resize(n);
    EXPECT_EQ(out, c.bands) << c.name;
  }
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
  };
  for (const RescaleCase& size : sizes) {
    // The first row and the last pixel lie where there is no further source pixel to blend with,
    // and the block ends at column 76 and row 83, inside the smallest source.
    const std::pair<const char*, PixelRect> changes[] = {
        {"one pixel", {size.srcWidth / 2, size.srcHeight / 3, 1, 1}},
        {"one row", {0, size.srcHeight / 2, size.srcWidth, 1}},
        {"the first row", {0, 0, size.srcWidth, 1}},
        {"the last row's last pixel", {size.srcWidth - 1, size.srcHeight - 1, 1, 1}},
        {"a block", {37, 61, 40, 23}},
        {"everything", {0, 0, size.srcWidth, size.srcHeight}},
    };
    for (const auto& [what, change] : changes) {
      SCOPED_TRACE(std::string(size.name) + ", " + what);
      const auto before = Numbered(size.srcWidth, size.srcHeight);
      auto after = before;
      for (int y = change.y; y < change.y + change.h; ++y) {
        for (int x = change.x; x < change.x + change.w; ++x) {
          // Bits 21 to 23 are clear in the numbered source, whose largest row part is 0x1DF000, so
          // the OR alters every pixel it touches. A changed pixel that kept its value would be
          // missing from the comparison below.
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
      // The bounds are inclusive, hence the + 1. The reported rectangle must match them on all
      // four sides, so reporting too much fails here even though the picture itself would be
      // right.
      EXPECT_EQ(written, (PixelRect{left, top, right - left + 1, bottom - top + 1}));
    }
  }
}

TEST(SharpScaler, RescaleAtNewSizesScalesEverything) {
  const auto src = Numbered(320, 200);
  std::vector<std::uint32_t> picture(1000 * 750), fresh(1000 * 750);
  SharpScaler scaler;
  std::vector<std::uint32_t> small(640 * 480);
  // Uses the scaler at 640x480 first, so the next call meets an output size it was not last used
  // with. It must then ignore the one-pixel change and write all of 1000x750.
  scaler.Scale(src.data(), 320, 200, small.data(), 640, 480, 640);
  EXPECT_EQ(scaler.Rescale(src.data(), 320, 200, picture.data(), 1000, 750, 1000, PixelRect{5, 5, 1, 1}),
            (PixelRect{0, 0, 1000, 750}));
  SharpScaler().Scale(src.data(), 320, 200, fresh.data(), 1000, 750, 1000);
  EXPECT_TRUE(picture == fresh);
  // The sizes now match the previous call, so only the change counts: an empty one, or one that
  // starts at column 400 of a 320-wide source, must give an empty rectangle.
  EXPECT_TRUE(scaler.Rescale(src.data(), 320, 200, picture.data(), 1000, 750, 1000, PixelRect{}).Empty());
  EXPECT_TRUE(scaler.Rescale(src.data(), 320, 200, picture.data(), 1000, 750, 1000, PixelRect{400, 0, 9, 9}).Empty())
      << "outside the source";
}

// A real SdlHost on the dummy driver (software drawing, no GL); SDL events are pushed as the window
// system would deliver them.
class SdlHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL reads the hint when it starts video, so it must be set before SdlHost is constructed.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    try {
      host_ = std::make_unique<SdlHost>();
    } catch (const std::runtime_error& e) {
      GTEST_SKIP() << "no dummy video: " << e.what();
    }
    HostEvent drain;
    while (host_->NextEvent(drain)) {
    }
  }

  // Pushing an event does not change SDL's own keyboard state, so a held Alt or NumLock has to
  // travel in `mod`.
  static void PushKey(bool down, SDL_Scancode scancode, SDL_Keycode keycode, Uint16 mod, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = keycode;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
  static void PushText(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // Copies at most one byte less than the array, which e{} has zeroed, so the text stays
    // terminated. Longer text would be cut.
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
  }
  std::vector<HostEvent> Drain() {
    std::vector<HostEvent> events;
    HostEvent e;
    while (host_->NextEvent(e)) {
      events.push_back(e);
    }
    return events;
  }

  std::unique_ptr<SdlHost> host_;
};

// Six results from five pushed events: four keys, then one Text event for each code point of the
// string. The release carries the same physical code as the press, so the two can be paired
// whatever key they translate to. The string is split before its 1, which the \xA5 escape would
// otherwise absorb as another hex digit.
TEST_F(SdlHostTest, KeysAndTextBecomeHostEvents) {
  PushKey(true, SDL_SCANCODE_KP_6, SDLK_KP_6, KMOD_NONE);
  PushKey(true, SDL_SCANCODE_KP_6, SDLK_KP_6, KMOD_NONE, true);
  PushKey(false, SDL_SCANCODE_KP_6, SDLK_KP_6, KMOD_NONE);
  PushKey(true, SDL_SCANCODE_LEFTBRACKET, 0xE5, KMOD_NONE);
  PushText("\xC3\xA5" "1");
  const auto events = Drain();
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[0].type, HostEvent::Type::KeyDown);
  EXPECT_EQ(events[0].key, HostKey::Right);
  EXPECT_EQ(events[0].physical, SDL_SCANCODE_KP_6);
  EXPECT_FALSE(events[0].repeat);
  EXPECT_TRUE(events[1].repeat);
  EXPECT_EQ(events[2].type, HostEvent::Type::KeyUp);
  EXPECT_EQ(events[2].physical, SDL_SCANCODE_KP_6);
  EXPECT_EQ(events[3].key, HostKey::Character);
  EXPECT_EQ(events[4].type, HostEvent::Type::Text);
  EXPECT_EQ(events[4].character, U'\u00E5');
  EXPECT_EQ(events[5].character, U'1');
}

// Alt itself arrives as an Unknown key, but the Enter pressed with it must vanish, release
// included. The final Enter is never released here, so any Enter release in the list belongs to
// the swallowed press.
TEST_F(SdlHostTest, AltEnterIsKeptFromTheGame) {
  PushKey(true, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
  PushKey(true, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
  PushKey(false, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
  PushKey(false, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE);
  PushKey(true, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE);
  std::vector<HostKey> downs;
  for (const HostEvent& e : Drain()) {
    if (e.type == HostEvent::Type::KeyDown || e.type == HostEvent::Type::KeyUp) {
      EXPECT_NE(e.key == HostKey::Enter && e.type == HostEvent::Type::KeyUp, true) << "the swallowed release";
      if (e.type == HostEvent::Type::KeyDown) downs.push_back(e.key);
    }
  }
  EXPECT_EQ(downs, (std::vector<HostKey>{HostKey::Unknown, HostKey::Enter})) << "only the plain Enter";
}

TEST_F(SdlHostTest, QuitBecomesQuit) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  const auto events = Drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, HostEvent::Type::Quit);
}

// Presents each frame twice, once new and once unchanged. The one pixel buffer serves both
// graphics modes because it is as large as the bigger, 640 by 480, and the cells likewise cover 80
// by 30. The colours are not looked at; the calls have to run through without failing.
TEST_F(SdlHostTest, PresentsEveryModeAndItsChanges) {
  std::vector<std::uint8_t> pixels(640 * 480, 3);
  std::array<Rgb6, 256> palette{};
  std::vector<TextCell> cells(80 * 30, TextCell{'x', 0x1E});
  const FrameView frames[] = {
      {DisplayMode::GraphicsMode256, 320, 200, 40, 25, pixels.data(), palette.data(), nullptr},
      {DisplayMode::TextMode, 0, 0, 80, 25, nullptr, palette.data(), cells.data()},
      {DisplayMode::GraphicsMode16, 640, 480, 80, 30, pixels.data(), palette.data(), nullptr},
      {DisplayMode::TextMode, 0, 0, 40, 25, nullptr, palette.data(), cells.data()},
      {DisplayMode::GraphicsMode256, 320, 200, 40, 25, pixels.data(), palette.data(), nullptr},
  };
  for (const FrameView& f : frames) {
    host_->Present(f);
    host_->Present(f);
  }
  SDL_Event resize{};
  resize.type = SDL_WINDOWEVENT;
  resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  SDL_PushEvent(&resize);
  EXPECT_TRUE(Drain().empty()) << "window events are the host's own";
}

// --- The picture in the window ---

// A window's picture: 0xRRGGBB pixels, row after row.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

// Looks for the window by its title among ids 1 to 999. Returns null when none matches; callers
// assert on that before using it.
SDL_Window* HostWindow() {
  for (Uint32 id = 1; id < 1000; ++id) {
    SDL_Window* w = SDL_GetWindowFromID(id);
    if (w != nullptr && std::string(SDL_GetWindowTitle(w)) == "Vostek") return w;
  }
  return nullptr;
}

// Fails unless `got` is what a fresh full scale of `frame` gives: the largest
// centred 4:3 picture between black bars.
void ExpectFreshScale(const Picture& got, const FrameView& frame) {
  const RenderSize size = FrameSize(frame);
  std::vector<std::uint32_t> native(static_cast<std::size_t>(size.width * size.height));
  RenderFrame(frame, native);
  int pw = got.width, ph = got.height;
  // A window wider than 4:3 limits the picture by its height, any other by its width. 1000x600
  // gives 800x600 with bars of 100 at the sides; 700x900 gives 700x525 with 187 rows above and 188
  // below, as the odd row goes to the bottom. The rounding has to agree with the host's, or the
  // whole picture is off by a pixel.
  if (pw * 3 > ph * 4) {
    pw = ph * 4 / 3;
  } else {
    ph = pw * 3 / 4;
  }
  const int px = (got.width - pw) / 2, py = (got.height - ph) / 2;
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(pw * ph));
  SharpScaler().Scale(native.data(), size.width, size.height, picture.data(), pw, ph, pw);
  int wrong = 0;
  for (int y = 0; y < got.height; ++y) {
    for (int x = 0; x < got.width; ++x) {
      const bool inside = x >= px && x < px + pw && y >= py && y < py + ph;
      const std::uint32_t want = inside ? At(picture, pw, x - px, y - py) : 0u;
      // Counts every wrong pixel but describes just the first, since wrong++ runs only after a
      // mismatch and is 0 once.
      if (At(got.pixels, got.width, x, y) != want && wrong++ == 0) {
        ADD_FAILURE() << "first wrong pixel at " << x << "," << y << (inside ? " in the picture" : " in a bar");
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "in a picture of " << got.width << "x" << got.height;
}

// Frames of every kind of change the game makes, presented one after another,
// each checked against a fresh scale; the window changes shape on the way.
// `look` reads the window's picture, `resize` gives the window a new size (and
// leaves a new surface's memory dirty where it can).
template <typename Look, typename Resize>
void PresentChangingFrames(SdlHost& host, Look look, Resize resize) {
  std::vector<std::uint8_t> pixels(320 * 200);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 % 251);
  std::array<Rgb6, 256> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    // All 256 colours differ, as red and green together determine the index, and each channel
    // stays within 0 to 63: entry 70 is 6, 17, 57.
    palette[i] = Rgb6{static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>(i / 4),
                      static_cast<std::uint8_t>(63 - i % 64)};
  }
  std::vector<TextCell> cells(80 * 25, TextCell{'#', 0x1E});
  // Both views point at the arrays above, so the edits below reach the next show without building
  // a new view.
  const FrameView graphics{DisplayMode::GraphicsMode256, 320, 200, 40, 25, pixels.data(), palette.data(), nullptr};
  const FrameView text{DisplayMode::TextMode, 0, 0, 80, 25, nullptr, palette.data(), cells.data()};
  const auto show = [&](const FrameView& frame, const char* step) {
    SCOPED_TRACE(step);
    host.Present(frame);
    ExpectFreshScale(look(), frame);
  };
  const auto flipBlock = [&] {
    for (int y = 90; y < 110; ++y) {
      // XOR undoes itself, so a second flipBlock restores the 20 by 20 block exactly.
      for (int x = 150; x < 170; ++x) pixels[static_cast<std::size_t>(y * 320 + x)] ^= 0x5A;
    }
  };

  show(graphics, "first frame");
  flipBlock();
  // The first and last pixels lie far from the block, so three separate parts change at once and
  // both ends of the picture are covered.
  pixels[0] = 200;
  pixels[320 * 200 - 1] = 201;
  show(graphics, "a block and two corners changed");
  flipBlock();
  show(graphics, "the block changed back");
  // No index changes here, just a colour: every pixel using that entry must be redrawn, so a
  // comparison of indices alone would miss it.
  palette[pixels[320 * 100 + 5]] = Rgb6{63, 63, 0};
  show(graphics, "one palette entry changed");
  show(text, "the text screen");
  cells[80 * 12 + 40] = TextCell{'A', 0x4F};
  show(text, "one character changed");
  // The text frame stays the same while the window changes, so the picture and its bars must be
  // redrawn although nothing in the frame did change.
  resize(1000, 600);
  show(text, "letterboxed in a wide window");
  show(graphics, "back to graphics in the wide window");
  flipBlock();
  show(graphics, "a block changed in the wide window");
  resize(700, 900);
  pixels[320 * 50 + 50] ^= 1;
  show(graphics, "a pixel changed in a tall window");
  flipBlock();
  show(graphics, "a block changed in the tall window");
}

// On the dummy driver the window surface is plain memory: it is read directly.
TEST_F(SdlHostTest, EveryPresentedPictureIsAFreshScaleOfItsFrame) {
  SDL_Window* window = HostWindow();
  ASSERT_NE(window, nullptr);
  const auto look = [&] {
    Picture got;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr || surface->format->format != SDL_PIXELFORMAT_XRGB8888) {
      ADD_FAILURE() << "no XRGB8888 window surface";
      return got;
    }
    got.width = surface->w, got.height = surface->h;
    for (int y = 0; y < surface->h; ++y) {
      // pitch counts bytes and may include padding, so the row address is worked out on a byte
      // pointer before the cast.
      const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                               static_cast<std::ptrdiff_t>(y) * surface->pitch);
      for (int x = 0; x < surface->w; ++x) got.pixels.push_back(row[x] & 0xFFFFFFu);
    }
    return got;
  };
  // The new surface is filled with grey so that a bar left unpainted cannot pass for black by
  // chance. Drain afterwards lets the host handle the size event before the next Present and
  // checks that none of it reaches the game.
  const auto resize = [&](int w, int h) {
    SDL_SetWindowSize(window, w, h);
    // A new surface's memory may hold anything: the bars are painted, not assumed.
    if (SDL_Surface* fresh = SDL_GetWindowSurface(window)) SDL_FillRect(fresh, nullptr, 0x808080u);
    EXPECT_TRUE(Drain().empty());
  };
  PresentChangingFrames(*host_, look, resize);
}

#if defined(SDL_VIDEO_DRIVER_X11)
// A real X window (run under Xvfb; skipped without a display): the picture is
// read back from the X server, so the bands sent to it must be the right ones
// in the right places.
class SdlHostX11Test : public SdlHostTest {
 protected:
  // Replaces the base SetUp without calling it, as that would select the dummy driver. The host is
  // made the same way and the start-up events drained.
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) {
      GTEST_SKIP() << "no X display";
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    try {
      host_ = std::make_unique<SdlHost>();
    } catch (const std::runtime_error& e) {
      GTEST_SKIP() << "no X11 video: " << e.what();
    }
    Drain();
  }
};

TEST_F(SdlHostX11Test, TheWindowShowsAFreshScaleOfEveryFrame) {
  SDL_Window* window = HostWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(SDL_GetRenderer(window), nullptr) << "without a graphics driver the CPU draws into the window surface";
  SDL_SysWMinfo wm;
  // SDL_GetWindowWMInfo needs the version filled in beforehand, and the x11 part of the result is
  // meaningful just for the X11 subsystem.
  SDL_VERSION(&wm.version);
  ASSERT_EQ(SDL_GetWindowWMInfo(window, &wm), SDL_TRUE);
  ASSERT_EQ(wm.subsystem, SDL_SYSWM_X11);
  Display* display = wm.info.x11.display;
  const ::Window xwindow = wm.info.x11.window;
  const auto look = [&] {
    Picture got;
    // Waits until the server has carried out the drawing requests sent so far; without it the
    // image could show the picture before.
    XSync(display, 0);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, xwindow, &attributes);
    XImage* image = XGetImage(display, xwindow, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
      ADD_FAILURE() << "the window could not be read";
      return got;
    }
    got.width = attributes.width, got.height = attributes.height;
    for (int y = 0; y < got.height; ++y) {
      for (int x = 0; x < got.width; ++x) {
        got.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
      }
    }
    XDestroyImage(image);
    return got;
  };
  const auto resize = [&](int w, int h) {
    SDL_SetWindowSize(window, w, h);
    if (SDL_Surface* fresh = SDL_GetWindowSurface(window)) SDL_FillRect(fresh, nullptr, 0x808080u);
    XSync(display, 0);  // resized, and its events queued
    EXPECT_TRUE(Drain().empty());
  };
  PresentChangingFrames(*host_, look, resize);
}
#endif

TEST_F(SdlHostTest, ClockAndLocalTimeAreConsistent) {
  // LocalNow reports the moment it was taken on the same clock as NowMicros, so that value must
  // lie between the two readings. The time of day stays below 86400 seconds in microseconds, since
  // midnight starts again at 0.
  const std::int64_t before = host_->NowMicros();
  const LocalTime local = host_->LocalNow();
  const std::int64_t after = host_->NowMicros();
  EXPECT_LE(before, local.atMicros);
  EXPECT_LE(local.atMicros, after);
  EXPECT_GE(local.microsSinceMidnight, 0);
  EXPECT_LT(local.microsSinceMidnight, 86400LL * 1000000);
  EXPECT_GE(local.date.month, 1);
  EXPECT_LE(local.date.month, 12);
  host_->IdleUntil(before - 1);  // a moment already past returns at once
}

}  // namespace
}  // namespace vostek
