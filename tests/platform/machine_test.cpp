// The machine services on the scripted host: keys and ticks as the script gives
// them, the idle jump from tick to tick, the one-tick wait, the time of day.
#include "platform/machine.h"

#include <gtest/gtest.h>

#include "platform/fatal_error.h"
#include "tests/support/rig.h"

namespace vostek {
namespace {

using test::Rig;

// 5 March 1997, at 10:00:00 unless a test says another time.
constexpr test::RigStart At(int h = 10, int m = 0, int s = 0, int c = 0) { return test::kRoundStart.At(h, m, s, c); }

TEST(Machine, KeysAndTicksFollowTheScript) {
  Rig rig(At());
  rig.host.Press(500000, HostKey::Left);
  rig.host.Press(1000000, HostKey::Character, U' ');
  std::vector<std::pair<std::int64_t, KeyText>> got;
  while (rig.host.Now() < 2000000) {
    KeyText k = rig.machine.PollKey();
    if (!k.empty()) got.emplace_back(rig.host.Now(), k);
  }
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], (std::pair<std::int64_t, KeyText>{500000, KeyText("\0\x4B", 2)}));
  EXPECT_EQ(got[1], (std::pair<std::int64_t, KeyText>{1000000, " "}));
  // 10:00:00.00 is tick 655433.3 since midnight; two seconds later 36.4 more.
  const std::uint32_t ticks = rig.machine.Clock().Ticks(rig.host.Now());
  EXPECT_GE(ticks, 655469u);
  EXPECT_LE(ticks, 655470u);
}

TEST(Machine, IdleSpinJumpsFromTickToTick) {
  Rig rig(At());
  const std::uint16_t start = rig.machine.ReadTickCount();
  std::vector<std::int64_t> changes;
  std::uint16_t last = start;
  int calls = 0;
  while (changes.size() < 5) {
    const std::uint16_t t = rig.machine.ReadTickCount();
    ++calls;
    if (t != last) {
      EXPECT_EQ(static_cast<std::uint16_t>(t - last), 1);
      changes.push_back(rig.host.Now());
      last = t;
    }
  }
  // A spinning loop costs a few calls per tick, not thousands.
  EXPECT_LE(calls, 20);
  for (std::size_t i = 1; i < changes.size(); ++i) {
    EXPECT_NEAR(static_cast<double>(changes[i] - changes[i - 1]), test::kTickMicros + 0.4, 1.0);
  }
}

TEST(Machine, OneTickWaitAcrossTheWrap) {
  // 00:59:59.55 is tick 65535, the last before the low word wraps.
  Rig rig(At(0, 59, 59, 55));
  EXPECT_EQ(rig.machine.Clock().Ticks(0), 65535u);
  rig.machine.WaitOneTick();
  EXPECT_EQ(rig.machine.Clock().Ticks(rig.host.Now()), 65536u);
  EXPECT_EQ(static_cast<std::uint16_t>(rig.machine.Clock().Ticks(rig.host.Now()) - 65535u), 1);
}

TEST(Machine, TimeOfDayAndSetting) {
  Rig rig(At(0, 0, 1, 50));
  EXPECT_NEAR(rig.machine.TimeOfDay(), 1.5f, 0.06f);
  rig.machine.SetTimeOfDay("00:00:00");
  EXPECT_EQ(rig.machine.TimeOfDay(), 0.0f);
  while (rig.host.Now() < 100000) rig.machine.PollKey();
  EXPECT_GT(rig.machine.TimeOfDay(), 0.0f);
  EXPECT_LT(rig.machine.TimeOfDay(), 0.2f);
  for (const char* bad : {"", "25:00:00", "x", "12;00;00"}) {
    try {
      rig.machine.SetTimeOfDay(bad);
      ADD_FAILURE() << bad;
    } catch (const FatalError& e) {
      EXPECT_EQ(e.number, 5) << bad;
    }
  }
  EXPECT_EQ(rig.machine.DateText(), "03-05-1997");
}

TEST(Machine, FastRepeatFromTheStoredRoutine) {
  Rig rig(At());
  const std::uint8_t code[20] = {0x55, 0x16, 0x1E, 0x06, 0xB8, 0x05, 0x03, 0xB3, 0x00, 0xB7,
                                 0x00, 0xCD, 0x16, 0x07, 0x1F, 0x17, 0x5D, 0xCA, 0x00, 0x00};
  rig.machine.SetFastKeyRepeat(code);
  rig.host.Press(0, HostKey::Right, 0, 1000000);  // held for a second
  std::vector<std::int64_t> moments;
  while (rig.host.Now() < 1500000) {
    if (!rig.machine.PollKey().empty()) moments.push_back(rig.host.Now());
  }
  // The press, then 250 ms, then 30 per second until the release.
  ASSERT_EQ(moments.size(), 1u + 1u + 22u);
  EXPECT_EQ(moments[0], 0);
  EXPECT_EQ(moments[1], 250000);
  EXPECT_NEAR(static_cast<double>(moments[2] - moments[1]), 33333, 1);
  EXPECT_LE(moments.back(), 1000000);
}

TEST(Machine, ClosingTheWindowEndsTheProgram) {
  Rig rig(At());
  rig.host.Quit(300000);
  EXPECT_THROW(for (;;) rig.machine.PollKey(), ProgramEnd);
  EXPECT_EQ(rig.host.Now(), 300000);
}

TEST(Machine, PresentsOnlyChangedFrames) {
  Rig rig(At());
  for (int i = 0; i < 50; ++i) rig.machine.PollKey();
  const int before = rig.host.Presents();
  EXPECT_LE(before, 1);
  rig.display.PrintText("x", false);
  for (int i = 0; i < 50; ++i) rig.machine.PollKey();
  EXPECT_EQ(rig.host.Presents(), before + 1);
}

TEST(Machine, SameScriptSameRun) {
  auto run = [] {
    Rig rig(At());
    rig.host.Type(100000, "abc\r");
    std::string trace;
    while (rig.host.Now() < 1000000) {
      const KeyText k = rig.machine.PollKey();
      trace += k;
      trace += std::to_string(rig.machine.ReadTickCount()) + ",";
    }
    return trace;
  };
  EXPECT_EQ(run(), run());
}

TEST(UpperCase, OnlyAsciiLetters) {
  EXPECT_EQ(UpperCase("n"), "N");
  EXPECT_EQ(UpperCase("N1 z"), "N1 Z");
  EXPECT_EQ(UpperCase("\x91\x9B\x86"), "\x91\x9B\x86");  // æ ø å stay
  EXPECT_EQ(UpperCase(""), "");
}

}  // namespace
}  // namespace vostek
