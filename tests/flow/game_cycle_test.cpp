#include <gtest/gtest.h>

#include "flow/game_cycle.h"
#include "platform/host/scripted_host.h"
#include "platform/key_repeat_routine.h"
#include "tests/support/temp_folder.h"

namespace vostek {
namespace {

TEST(StartUp, KeyRepeatCodeConvertedExactly) {
  std::array<std::uint8_t, 22> buffer{};
  InstallKeyRepeatCode(kKeyRepeatCode, buffer);
  const std::array<std::uint8_t, 22> expected = {0x55, 0x16, 0x1E, 0x06, 0xB8, 0x05, 0x03, 0xB3, 0x00, 0xB7, 0x00,
                                                 0xCD, 0x16, 0x07, 0x1F, 0x17, 0x5D, 0xCA, 0x00, 0x00, 0, 0};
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
  const std::int16_t expected[8][3] = {{0, 0, 0},        {137, 171, 1505}, {143, 162, 1933}, {150, 162, 2383},
                                       {150, 163, 71},   {150, 162, 321},  {150, 162, 627},  {148, 171, 1077}};
  for (std::size_t p = 0; p < 8; ++p) {
    EXPECT_EQ(g.x[p], expected[p][0]) << p;
    EXPECT_EQ(g.y[p], expected[p][1]) << p;
    EXPECT_EQ(g.sprite[p], expected[p][2]) << p;
  }
}

}  // namespace
}  // namespace vostek
