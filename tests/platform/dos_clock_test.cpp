// The DOS clock model: time-of-day values and texts, the timer's ticks, and
// setting the time without touching the computer's own clock.
#include "platform/dos_clock.h"

#include <gtest/gtest.h>

#include "tests/support/ticks.h"

namespace vostek {
namespace {

using test::kTickMicros;

TEST(TimeOfDayValue, HundredthsToNearestSingle) {
  EXPECT_EQ(TimeOfDayValue({0, 0, 1, 50}), 1.5f);
  // Between 65536 and 131072 neighbouring single-precision values lie 1/128 apart, so 86399.99
  // rounds to 86400 - 1/128 = 86399.9921875 and stays below a full day.
  EXPECT_EQ(TimeOfDayValue({23, 59, 59, 99}), 86399.9921875f);
  EXPECT_EQ(TimeOfDayValue({0, 0, 0, 0}), 0.0f);
}

TEST(ParseTimeText, AcceptedAndRefused) {
  struct Case {
    const char* text;
    bool ok;
    int h, m, s;
  };
  // Dots separate fields as well as colons, absent trailing fields read as 0, and text after the
  // seconds is ignored. An empty middle field, a hyphen or a three-digit hour is refused.
  const Case cases[] = {
      {"00:00:00", true, 0, 0, 0},     {"12:03:21", true, 12, 3, 21}, {"23:59:59", true, 23, 59, 59},
      {"1.2.3", true, 1, 2, 3},        {"7", true, 7, 0, 0},          {"7:30", true, 7, 30, 0},
      {"10:00:00xyz", true, 10, 0, 0}, {"", false, 0, 0, 0},          {"24:00:00", false, 0, 0, 0},
      {"12:60:00", false, 0, 0, 0},    {"12:00:60", false, 0, 0, 0},  {"a1:00:00", false, 0, 0, 0},
      {"12-00-00", false, 0, 0, 0},    {"12::00", false, 0, 0, 0},    {"123:00:00", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The nines expose a field the parser leaves unwritten: "7" has to set minutes, seconds and
    // hundredths to 0 itself.
    ClockReading r{9, 9, 9, 9};
    EXPECT_EQ(ParseTimeText(c.text, r), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(r.hours, c.h) << c.text;
      EXPECT_EQ(r.minutes, c.m) << c.text;
      EXPECT_EQ(r.seconds, c.s) << c.text;
      EXPECT_EQ(r.hundredths, 0) << c.text;
    }
  }
}

TEST(DateText, MonthDayYear) {
  EXPECT_EQ(DateTextOf({1997, 3, 5}), "03-05-1997");
  EXPECT_EQ(DateTextOf({2000, 1, 1}), "01-01-2000");
  EXPECT_EQ(NextDay({1999, 12, 31}), (CivilDate{2000, 1, 1}));
  // 2000 is a leap year because 400 divides it; 1900 is not, being divisible by 100 but not by
  // 400.
  EXPECT_EQ(NextDay({2000, 2, 28}), (CivilDate{2000, 2, 29}));
  EXPECT_EQ(NextDay({1900, 2, 28}), (CivilDate{1900, 3, 1}));
}

TEST(DosClock, TicksAtTheTimerRate) {
  DosClock clock(LocalTime{{1997, 3, 5}, 0, 0});
  EXPECT_EQ(clock.Ticks(0), 0u);
  // One tick is 65536 / 1193182 s, 0.4 us longer than kTickMicros.
  EXPECT_EQ(clock.Ticks(kTickMicros), 0u);
  EXPECT_EQ(clock.Ticks(kTickMicros + 1), 1u);
  EXPECT_EQ(clock.NextTickMicros(0), kTickMicros + 1);
  EXPECT_EQ(clock.Ticks(3600LL * 1000000), 65543u);  // 18.2065 per second
  // A time of day maps onto the tick day: 10:00:00 is tick 655433.
  DosClock ten(LocalTime{{1997, 3, 5}, 36000LL * 1000000, 0});
  // Counting 36000 s at the timer rate would give 655434. The expected value is one lower because
  // it is a share of the BIOS day of 1573040 ticks: 10/24 of that is 655433.3.
  EXPECT_EQ(ten.Ticks(0), 655433u);
}

TEST(DosClock, HundredthsStepWithTheTicks) {
  DosClock clock(LocalTime{{1997, 3, 5}, 0, 0});
  const ClockReading r = clock.Reading(kTickMicros + 1);
  EXPECT_EQ(r.seconds, 0);
  EXPECT_EQ(r.hundredths, 5);  // a tick is about 5.5 hundredths
  // Two ticks are 10.98 hundredths, so a reading of 10 means the fraction is dropped, not rounded.
  const ClockReading r2 = clock.Reading(2 * (kTickMicros + 1));
  EXPECT_EQ(r2.hundredths, 10);
}

TEST(DosClock, SetTimeMovesOnlyTheModel) {
  DosClock clock(LocalTime{{1997, 3, 5}, 36000LL * 1000000, 1000});
  clock.Set({0, 0, 0, 0}, 5000000);
  EXPECT_EQ(clock.Ticks(5000000), 0u);
  const ClockReading r = clock.Reading(5000000 + 1000000);
  EXPECT_EQ(r.hours, 0);
  EXPECT_EQ(r.seconds, 0);  // 18 ticks = 0.989 s
  EXPECT_GE(TimeOfDayValue(r), 0.9f);

  clock.Set({12, 3, 21, 0}, 0);
  const ClockReading back = clock.Reading(0);
  EXPECT_EQ(back.hours, 12);
  EXPECT_EQ(back.minutes, 3);
  EXPECT_EQ(back.seconds, 21);
  // The clock can stand only on whole ticks. Reading 21 seconds with under 6 hundredths means the
  // tick chosen lies at or just after the time set; the tick before it would read 20 seconds.
  EXPECT_LT(back.hundredths, 6);
}

TEST(DosClock, MidnightWrapsCountAndDate) {
  // 23:59:59.90 on the last day of 1999.
  DosClock clock(LocalTime{{1999, 12, 31}, 86399900000LL, 0});
  EXPECT_GT(clock.Ticks(0), 1573000u);
  EXPECT_EQ(clock.Date(0), (CivilDate{1999, 12, 31}));
  // The start is 0.1 s before midnight, so 200000 us later is 0.1 s past it, about two ticks into
  // the new count.
  EXPECT_LT(clock.Ticks(200000), 10u);
  EXPECT_EQ(clock.Date(200000), (CivilDate{2000, 1, 1}));
}

}  // namespace
}  // namespace vostek
