// The game's start-up (the key-repeat code, the order of the first stages, the
// empty tables, the gun table) and its failures: any exception ends with the
// numbered report, an abandoned script does not.
#include "flow/game_cycle.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <regex>
#include <stdexcept>
#include <string>
#include <system_error>

#include "backends/scripted/scripted_host.h"
#include "platform/key_repeat_routine.h"
#include "tests/support/files.h"

namespace vostek {
namespace {

// A title palette file of 233 zeros: every entry black.
void WriteBlackTitlePalette(const std::filesystem::path& folder) {
  std::string zeros;
  for (int i = 0; i < 233; ++i) zeros += "0\r\n";
  test::WriteText(folder / "VUTTRO0.PIC", zeros);
}

TEST(StartUp, KeyRepeatCodeConvertedExactly) {
  std::array<std::uint8_t, 22> buffer{};
  InstallKeyRepeatCode(kKeyRepeatCode, buffer);
  const std::array<std::uint8_t, 22> expected = {0x55, 0x16, 0x1E, 0x06, 0xB8, 0x05, 0x03, 0xB3, 0x00, 0xB7, 0x00,
                                                 0xCD, 0x16, 0x07, 0x1F, 0x17, 0x5D, 0xCA, 0x00, 0x00, 0,    0};
  EXPECT_EQ(buffer, expected);
  EXPECT_EQ(buffer[11], 205);
  // The converted bytes are what the keyboard set-up recognises: 250 ms, 30 per second.
  const auto t = RecogniseKeyRepeatRoutine(std::span<const std::uint8_t>(buffer.data(), 20));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->DelayMicros(), 250000);
  EXPECT_EQ(t->PeriodMicros(), 33333);
}

// Start-up in a folder whose title palette file is missing: the key repeat is set
// first, then the title runs (and fails) before the score table is ever opened.
TEST(StartUp, FastRepeatFirstThenTheTitleBeforeTheScoreTable) {
  test::TempFolder folder;
  ScriptedHost host(CivilDate{1997, 12, 24}, 20, 0, 0);
  Game game(host, folder.Path());
  EXPECT_EQ(game.Run(), 255);
  EXPECT_NE(host.Console().find("File not found"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "vut.HIG")) << "the score table loads after the title";
  // A key held from now on repeats after 250 ms, then 30 times a second.
  Keyboard& k = game.GetMachine().GetKeyboard();
  k.Feed(HostEvent{HostEvent::Type::KeyDown, HostKey::Left, 1, false, 0}, 0);
  std::vector<std::int64_t> moments;
  for (std::int64_t t = 0; t <= 400000; t += 1000) {
    k.Repeat(t);
    while (!k.Empty()) k.Take(), moments.push_back(t);
  }
  const std::vector<std::int64_t> expected = {0, 250000, 284000, 317000, 350000, 384000};
  EXPECT_EQ(moments, expected);
}

TEST(StartUp, TablesStartEmpty) {
  auto t = std::make_unique<GameTables>();
  for (std::int16_t w : t->spriteStore) ASSERT_EQ(w, 0);
  for (std::int16_t w : t->pictureBuffer) ASSERT_EQ(w, 0);
  for (const TargetSlot& s : t->round.slots) {
    EXPECT_EQ(s.kind, 0);
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.hitState, 0);
  }
  for (std::int16_t lane : t->round.laneBusy) EXPECT_EQ(lane, 0);
  for (const std::string& line : t->highScoreTable) EXPECT_TRUE(line.empty());
  EXPECT_EQ(t->round.decorationCounter, 0);
  EXPECT_EQ(t->round.lastShownSeconds, 0);
}

TEST(StartUp, GunTable) {
  GunTable g;
  FillGunTable(g);
  const std::int16_t expected[8][3] = {{0, 0, 0},      {137, 171, 1505}, {143, 162, 1933}, {150, 162, 2383},
                                       {150, 163, 71}, {150, 162, 321},  {150, 162, 627},  {148, 171, 1077}};
  for (std::size_t p = 0; p < 8; ++p) {
    EXPECT_EQ(g.x[p], expected[p][0]) << p;
    EXPECT_EQ(g.y[p], expected[p][1]) << p;
    EXPECT_EQ(g.sprite[p], expected[p][2]) << p;
  }
}

// A host that throws, at its first input event check, what a library might.
class ThrowingHost : public ScriptedHost {
 public:
  explicit ThrowingHost(std::function<void()> thrower)
      : ScriptedHost(CivilDate{1997, 12, 24}, 12, 0, 0), thrower_(std::move(thrower)) {}
  bool NextEvent(HostEvent& event) override {
    if (thrower_) std::exchange(thrower_, nullptr)();
    return ScriptedHost::NextEvent(event);
  }

 private:
  std::function<void()> thrower_;
};

// Whatever escapes the game ends it with a numbered report and 255, in the
// start mode, never with an exception out of Run.
TEST(Failure, AnyExceptionEndsWithTheReport) {
  struct Case {
    const char* name;
    std::function<void()> thrower;
    const char* message;
  };
  const Case cases[] = {
      {"allocation failure", [] { throw std::bad_alloc(); }, "Out of memory"},
      {"library error", [] { throw std::runtime_error("library"); }, "Illegal function call"},
      {"system error", [] { throw std::system_error(EIO, std::generic_category()); }, "Device I/O error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder folder;
    WriteBlackTitlePalette(folder.Path());
    ThrowingHost host(c.thrower);
    Game game(host, folder.Path());
    EXPECT_EQ(game.Run(), 255);
    const std::regex report(std::string("\r\n") + c.message +
                            " in module VUTS22   at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
    EXPECT_TRUE(std::regex_match(host.Console(), report)) << host.Console();
    EXPECT_EQ(game.GetDisplay().Mode(), DisplayMode::TextMode);
  }
}

// The scripted host's own way of abandoning a run is no failure of the game.
TEST(Failure, AnAbandonedScriptIsNotReported) {
  test::TempFolder folder;
  WriteBlackTitlePalette(folder.Path());
  ScriptedHost host(CivilDate{1997, 12, 24}, 12, 0, 0);
  host.SetTimeLimit(100000);
  Game game(host, folder.Path());
  EXPECT_THROW(game.Run(), ScriptExhausted);
  EXPECT_EQ(host.Console(), "");
}

}  // namespace
}  // namespace vostek
