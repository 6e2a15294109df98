// The SDL backend: key translation, UTF-8 decoding, and the event path of a real
// SdlHost on SDL's dummy video driver (no display needed).

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host/sdl_host.h"

namespace vostek {
namespace {

struct KeyCase {
  const char* name;
  SDL_Scancode scancode;
  SDL_Keycode keycode;
  bool numLock, shift;
  HostKey key;
};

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

TEST(SharpScaler, ReducingKeepsTheCorners) {
  const auto src = Numbered(640, 400);
  std::vector<std::uint32_t> out(320 * 240);
  SharpScaler scaler;
  scaler.Scale(src.data(), 640, 400, out.data(), 320, 240, 320);
  EXPECT_EQ(out.front() >> 12, 0u);
  EXPECT_LE(out.back() >> 12, 399u);
  EXPECT_GE(out.back() >> 12, 397u);
}

// A real SdlHost on the dummy driver (software drawing, no GL); SDL events are pushed as the window
// system would deliver them.
class SdlHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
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

TEST_F(SdlHostTest, ClockAndLocalTimeAreConsistent) {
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
