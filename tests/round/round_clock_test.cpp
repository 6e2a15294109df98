// The round clock: saving and restoring the time of day, the countdown and the
// status line, and the difficulty schedule.
#include "round/round_clock.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos_clock.h"
#include "tests/round/round_fixture.h"

namespace vostek::test {
namespace {

// Checks the clock arithmetic on plain numbers, then runs the clock functions on a scripted
// machine where a test sets the time or waits for ticks. SaveClock keeps the time of day in
// RoundState and puts the machine at midnight; RestoreClock later adds the elapsed time back.
// StartCountdown has to run before UpdateStatus, which counts down from roundStartSecond, prints
// on row 1 and moves the spawn thresholds. Several tables reuse one state and screen from row to
// row, so the order of their rows matters.
TEST(RoundHalfEvenTest, HalvesGoToTheEvenNeighbour) {
  const struct {
    float value;
    std::int32_t rounded;
  } cases[] = {{0.0f, 0},         {0.5f, 0},          {1.5f, 2},          {2.5f, 2},     {59.5f, 60},
               {60.5f, 60},       {0.49999997f, 0},   {999.5f, 1000},     {998.5f, 998}, {36000.5f, 36000},
               {36001.5f, 36002}, {36000.51f, 36001}, {86399.99f, 86400}, {12.25f, 12},  {12.75f, 13}};
  // 0.49999997f is the float just below one half: adding 0.5 and truncating would give 1, because
  // the sum rounds up to 1.0f.
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}

TEST(RoundClockTextTest, SaveAndRestoreRoundAsTheExamplesSay) {
  EXPECT_EQ(RoundHalfEven(TimeOfDayValue({10, 0, 0, 50})), 36000);
  EXPECT_EQ(RoundHalfEven(TimeOfDayValue({10, 0, 0, 51})), 36001);
  // 43200 + 200.6 = 43400.6, which rounds to 43401.
  EXPECT_EQ(RestoredSecond(43200, 200.6f), 43401);
  EXPECT_EQ(ClockText(RestoredSecond(43200, 200.6f)), "12:03:21");
  // The sum 86460.4 lies past the end of the day; it is held at the last second, not wrapped to
  // the next morning.
  EXPECT_EQ(RestoredSecond(86340, 120.4f), 86399);
  EXPECT_EQ(ClockText(86399), "23:59:59");
  EXPECT_EQ(ClockText(0), "00:00:00");
  EXPECT_EQ(ClockText(3600 * 9 + 60 * 5 + 7), "09:05:07");
  EXPECT_EQ(RestoredSecond(86400, 0.0f), 86399) << "a save at 23:59:59.5 rounds up to 86400";
}

class RoundClockTest : public RoundFixture {
 protected:
  RoundClockTest() {
    host.SetTimeLimit(3600 * kSecond);
    EnterGraphics();
    display.SetForeground(120);
  }
  // Lets virtual time pass, as a game that waits.
  void Pass(std::int64_t micros) {
    // The wait ends on the first tick at or after this moment, so it can overshoot by part of a
    // tick; callers pick times that leave room for that. Zero waits for nothing.
    const std::int64_t until = Now() + micros;
    while (Now() < until) machine.WaitOneTick();
  }
  ClockReading Reading() { return machine.Clock().Reading(Now()); }
  // ClockText carries seconds into minutes, so 174 sets 00:02:54.
  void ClockAt(int second) { machine.SetTimeOfDay(ClockText(second)); }
  std::string TimeField() const { return display.RowText(1).substr(21, 11); }  // columns 22 to 32
};

TEST_F(RoundClockTest, SaveClockStoresTheRoundedTimeAndSetsMidnight) {
  SaveClock(machine, state);
  EXPECT_EQ(state.savedClock, 12 * 3600);
  const ClockReading r = Reading();
  // This sum ignores hundredths, so the next check narrows the clock to the first tenth of a
  // second.
  EXPECT_EQ(r.hours * 3600 + r.minutes * 60 + r.seconds, 0);
  EXPECT_LT(machine.TimeOfDay(), 0.1f);
}

TEST(SaveClockTest, RoundsTheTimeOfDayToTheNearestSecond) {
  const struct {
    int h, m, s, hundredths;
    std::int32_t saved;
  } cases[] = {{10, 0, 0, 0, 36000},  {10, 0, 0, 30, 36000},  {10, 0, 0, 45, 36000}, {10, 0, 0, 56, 36001},
               {10, 0, 0, 80, 36001}, {10, 0, 59, 70, 36060}, {0, 0, 0, 20, 0},      {23, 59, 59, 80, 86400}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << ":" << c.m << ":" << c.s << "." << c.hundredths);
    // Each case needs its own rig, since the start time is fixed at construction and SaveClock
    // moves the clock to midnight.
    Rig rig(kRoundStart.At(c.h, c.m, c.s, c.hundredths), ".");
    RoundState state;
    SaveClock(rig.machine, state);
    // The last case saves 86400, one past the last valid second; the limit is applied on
    // restoring, not here.
    EXPECT_EQ(state.savedClock, c.saved);
    EXPECT_LT(rig.machine.TimeOfDay(), 0.1f) << "and the clock is at midnight";
  }
}

// Rounding to nearest would turn 7.85 into 8 and 59.8 into 60; the start must stay at 7 and 59.
TEST_F(RoundClockTest, StartCountdownRoundsTheSecondDown) {
  const struct {
    int second;
    std::int64_t later;  // micros after the clock was set (the wait ends on a tick)
    std::int32_t start;
  } cases[] = {{7, 0, 7}, {7, 300000, 7}, {7, 600000, 7}, {7, 850000, 7}, {7, 1100000, 8}, {59, 800000, 59}};
  for (const auto& c : cases) {
    ClockAt(c.second);
    Pass(c.later);
    StartCountdown(platform, state);
    EXPECT_EQ(state.roundStartSecond, c.start) << c.second << " + " << c.later << " us";
  }
}

TEST_F(RoundClockTest, RestoreClockPutsBackTheSavedTimePlusTheTimePassed) {
  const struct {
    std::int32_t saved;
    const char* onTheClock;
    std::int64_t extraMicros;
    int expected;
  } cases[] = {{43200, "00:03:20", 600000, 43401}, {86340, "00:02:00", 400000, 86399}, {0, "00:00:00", 0, 0}};
  for (const auto& c : cases) {
    state.savedClock = c.saved;
    // The clock counts from midnight during a round, so its reading is the time passed: 3:20 plus
    // 0.6 s gives 200.6 to add to the saved time.
    machine.SetTimeOfDay(c.onTheClock);
    Pass(c.extraMicros);
    RestoreClock(machine, state);
    const ClockReading r = Reading();
    EXPECT_EQ(r.hours * 3600 + r.minutes * 60 + r.seconds, c.expected) << c.onTheClock;
  }
}

TEST_F(RoundClockTest, StartCountdownShowsTheFullTimeAlone) {
  ClockAt(7);
  StartCountdown(platform, state);
  EXPECT_EQ(state.roundStartSecond, 7);
  // The whole 40-column row is compared, so a score printed this early would fail.
  EXPECT_EQ(display.RowText(1), std::string(21, ' ') + "Tid:  3:00" + std::string(9, ' '));
  EXPECT_EQ(display.CursorRow(), 2) << "printed with a line end";
  EXPECT_EQ(display.CursorColumn(), 1);
}

TEST_F(RoundClockTest, TheTimeShowsThePreviousFramesCountWithTwoDigitSeconds) {
  ClockAt(0);
  StartCountdown(platform, state);
  // The first count, 179, differs from this 0, so redrawing on any change would replace 3:00 with
  // 0:00.
  state.lastShownSeconds = 0;  // as at program start
  const struct {
    int clockSecond;
    std::int16_t returned;
    const char* shown;  // columns 22 to 32
  } frames[] = {
      {0, 179, "Tid:  3:00 "},  // the first frame never redraws
      {0, 179, "Tid:  3:00 "},  {1, 178, "Tid:  2:59 "},  {1, 178, "Tid:  2:59 "},
      {49, 130, "Tid:  2:58 "},  // shows the count of the frame before
      {50, 129, "Tid:  2:10 "}, {51, 128, "Tid:  2:09 "}, {52, 127, "Tid:  2:08 "},
      {60, 119, "Tid:  2:07 "}, {62, 117, "Tid:  1:59 "},  // a drop of two skips 1:58
      {63, 116, "Tid:  1:57 "}, {174, 5, "Tid:  1:56 "},  {175, 4, "Tid:  0:05 "},
      {179, 0, "Tid:  0:04 "},  {180, -1, "Tid:  0:00 "},
  };
  // The count is 179 less the seconds since the start: at 49 it is 130. The screen then shows
  // 2:58, the 178 of the frame before, and 130 appears as 2:10 one change later.
  for (const auto& f : frames) {
    SCOPED_TRACE(f.clockSecond);
    ClockAt(f.clockSecond);
    EXPECT_EQ(UpdateStatus(platform, state), f.returned);
    EXPECT_EQ(state.remainingSeconds, f.returned);
    // The field holds the current count even though the screen still shows the earlier one.
    EXPECT_EQ(state.lastShownSeconds, f.returned);
    EXPECT_EQ(TimeField(), f.shown);
  }
}

TEST_F(RoundClockTest, TheScoreIsPrintedEveryFrame) {
  ClockAt(0);
  StartCountdown(platform, state);
  const struct {
    std::int16_t score;
    const char* shown;  // columns 6 to 21
  } cases[] = {{0, "Point :  0      "}, {-12, "Point : -12     "}, {137, "Point :  137    "}, {5, "Point :  5 7    "}};
  // The number is printed over the old one with a sign place and a trailing blank. After 137, the
  // 5 covers the 1 and the blank covers the 3, so the 7 stays.
  for (const auto& c : cases) {
    state.score = c.score;
    UpdateStatus(platform, state);
    EXPECT_EQ(display.RowText(1).substr(5, 16), c.shown);
    EXPECT_EQ(display.RowText(1).substr(0, 5), "     ");
    EXPECT_EQ(display.Cell(1, 6).ch, 'P');
  }
}

// The thresholds are written when the count equals 150, 120, 90, 60 or 30, that is at seconds 29,
// 59, 89, 119 and 149.
TEST_F(RoundClockTest, ThresholdsFollowTheScheduleInEveryFrameOfItsSecond) {
  ClockAt(0);
  StartCountdown(platform, state);
  const struct {
    int clockSecond;
    std::int16_t top, ground;
    bool spoilFirst;  // set other thresholds just before this frame
  } steps[] = {{0, 60, 10, false},   {28, 60, 10, false}, {29, 45, 25, false}, {29, 45, 25, true},
               {30, 45, 25, false},  {59, 35, 40, false}, {89, 30, 45, false}, {119, 15, 70, false},
               {120, 15, 70, false}, {149, 15, 70, true}, {150, 1, 2, true},   {180, 1, 2, true}};
  for (const auto& s : steps) {
    // Values outside the schedule show whether this frame writes: a second frame at 150 puts back
    // 45 and 25, while 29 leaves 1 and 2 alone.
    if (s.spoilFirst) {
      state.topSpawnThreshold = 1;
      state.groundSpawnThreshold = 2;
    }
    ClockAt(s.clockSecond);
    UpdateStatus(platform, state);
    EXPECT_EQ(state.topSpawnThreshold, s.top) << s.clockSecond;
    EXPECT_EQ(state.groundSpawnThreshold, s.ground) << s.clockSecond;
  }
}

// A mark is matched exactly, not as "at or below", so a frame gap that jumps over 150 keeps the
// old pair.
TEST_F(RoundClockTest, SkippingAMarkLeavesTheThresholds) {
  ClockAt(0);
  StartCountdown(platform, state);
  ClockAt(28);  // 151
  UpdateStatus(platform, state);
  ClockAt(30);  // 149: 150 never seen
  UpdateStatus(platform, state);
  EXPECT_EQ(state.topSpawnThreshold, 60);
  EXPECT_EQ(state.groundSpawnThreshold, 10);
}

TEST_F(RoundClockTest, ACountThatJumpsPastTheEndStillEndsTheRound) {
  ClockAt(0);
  StartCountdown(platform, state);
  ClockAt(179);
  EXPECT_EQ(UpdateStatus(platform, state), 0);
  ClockAt(183);
  // The plain count would be 179 - 183 = -4; it has to come back as kTimeUp.
  EXPECT_EQ(UpdateStatus(platform, state), kTimeUp);
  EXPECT_EQ(state.remainingSeconds, kTimeUp);
  EXPECT_EQ(TimeField(), "Tid:  0:00 ");
}

TEST_F(RoundClockTest, ALaterRoundDoesNotRedrawInItsFirstFrame) {
  for (std::int16_t carried : {std::int16_t{-1}, std::int16_t{150}, std::int16_t{179}}) {
    // Without clearing, the 3:00 of the previous pass could hide a StartCountdown that printed
    // nothing.
    display.ClearScreen();
    ClockAt(0);
    StartCountdown(platform, state);
    state.lastShownSeconds = carried;
    UpdateStatus(platform, state);
    EXPECT_EQ(TimeField(), "Tid:  3:00 ") << carried;
  }
}

}  // namespace
}  // namespace vostek::test
