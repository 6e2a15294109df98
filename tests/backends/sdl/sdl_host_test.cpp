// A real SdlHost on SDL's dummy video driver: keys and text as host events,
// held keys and their repeats, Alt+Enter, quitting, presenting every mode, the
// last screen held, and the clock.
#include "backends/sdl/sdl_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "tests/backends/sdl/sdl_host_fixture.h"

namespace vostek {
namespace {

TEST_F(SdlHostTest, KeysAndTextBecomeHostEvents) {
  PushKey(true, SDL_SCANCODE_KP_6, SDLK_KP_6, KMOD_NONE);
  PushKey(true, SDL_SCANCODE_KP_6, SDLK_KP_6, KMOD_NONE, true);
  PushKey(false, SDL_SCANCODE_KP_6, SDLK_KP_6, KMOD_NONE);
  PushKey(true, SDL_SCANCODE_LEFTBRACKET, 0xE5, KMOD_NONE);
  PushText(
      "\xC3\xA5"
      "1");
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

// A held Space as SDL delivers it: the first key-down and its text, then repeated
// key-downs (repeat 1), each followed by a text event that carries no flag of its
// own. The host marks those texts as repeats, and the keyboard makes one key of
// them all: only its own typematic repeats.
TEST_F(SdlHostTest, HostRepeatsOfACharacterKeyAreNoKeyPresses) {
  PushKey(true, SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE);
  PushText(" ");
  for (int i = 0; i < 5; ++i) {
    PushKey(true, SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, true);
    PushText(" ");
  }
  const auto held = Drain();
  ASSERT_EQ(held.size(), 12u);
  for (std::size_t i = 0; i < held.size(); ++i) {
    EXPECT_EQ(held[i].type, i % 2 == 0 ? HostEvent::Type::KeyDown : HostEvent::Type::Text) << i;
    EXPECT_EQ(held[i].repeat, i >= 2) << i;
  }
  Keyboard keyboard;
  keyboard.SetTypematic({0, 0});
  for (std::size_t i = 0; i < held.size(); ++i) keyboard.Feed(held[i], static_cast<std::int64_t>(i) * 30000);
  keyboard.Repeat(200000);  // before the typematic's first repeat at 250 ms
  EXPECT_EQ(keyboard.Take(), " ");
  EXPECT_TRUE(keyboard.Empty());
  // After the release, a new press is a key again and its text is no repeat.
  PushKey(false, SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE);
  PushKey(true, SDL_SCANCODE_A, SDLK_a, KMOD_NONE);
  PushText("a");
  const auto next = Drain();
  ASSERT_EQ(next.size(), 3u);
  EXPECT_FALSE(next[2].repeat);
}

TEST_F(SdlHostTest, HoldLastScreenReturnsAtOnceWhereNobodyWatches) {
  const auto start = std::chrono::steady_clock::now();
  host_->HoldLastScreen();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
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
