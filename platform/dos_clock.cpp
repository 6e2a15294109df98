// The DOS time of day: ticks since midnight, hundredths, the date and setting the time.
#include "platform/dos_clock.h"

#include <cstdio>

namespace vostek {

namespace {

constexpr std::int64_t kMicrosPerSecond = 1000000;
constexpr std::int64_t kCyclesPerDay = kTicksPerDay * kTimerHz_Den;

constexpr std::int64_t kCentisPerDay = 8640000;

// Host microseconds to timer cycles (1193182 per second), rounded down.
std::int64_t CyclesOf(std::int64_t micros) { return micros * kTimerHz_Num / kMicrosPerSecond; }

// DOS maps the day of 86400 s onto the 1573040 ticks of the count, so a time of
// day and its tick convert by that ratio, not by the timer's rate.
std::int64_t TicksOfCentis(std::int64_t centis) { return (centis * kTicksPerDay + kCentisPerDay - 1) / kCentisPerDay; }
std::int64_t CentisOfTicks(std::int64_t ticks) { return ticks * kCentisPerDay / kTicksPerDay; }

// The cycle count of a local time of day, by the same day ratio (split to stay in 64 bits).
std::int64_t CyclesOfDayMicros(std::int64_t micros) {
  constexpr std::int64_t kMicrosPerDay = kCentisPerDay * 10000;
  const std::int64_t scaled = micros * kTicksPerDay;
  return scaled / kMicrosPerDay * kTimerHz_Den + scaled % kMicrosPerDay * kTimerHz_Den / kMicrosPerDay;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysIn(int year, int month) {
  constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

}  // namespace

float TimeOfDayValue(const ClockReading& r) {
  const std::int64_t centis = ((r.hours * 60LL + r.minutes) * 60 + r.seconds) * 100 + r.hundredths;
  return static_cast<float>(static_cast<double>(centis) / 100.0);
}

bool ParseTimeText(std::string_view text, ClockReading& out) {
  int fields[3] = {0, 0, 0};
  std::size_t pos = 0;
  for (int f = 0; f < 3; ++f) {
    if (pos >= text.size()) {
      if (f == 0) return false;  // an empty text
      break;                     // fields left off at the end count as 0
    }
    if (text[pos] < '0' || text[pos] > '9') return false;
    int value = text[pos++] - '0';
    if (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') value = value * 10 + (text[pos++] - '0');
    fields[f] = value;
    if (f == 2 || pos >= text.size()) continue;  // anything after the seconds is ignored
    if (text[pos] != ':' && text[pos] != '.') return false;
    ++pos;
  }
  if (fields[0] > 23 || fields[1] > 59 || fields[2] > 59) return false;
  out = ClockReading{fields[0], fields[1], fields[2], 0};
  return true;
}

std::string DateTextOf(const CivilDate& date) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", date.month % 100, date.day % 100, date.year % 10000);
  return buf;
}

CivilDate NextDay(const CivilDate& d) {
  CivilDate n = d;
  if (++n.day > DaysIn(n.year, n.month)) {
    n.day = 1;
    if (++n.month > 12) n.month = 1, ++n.year;
  }
  return n;
}

DosClock::DosClock(const LocalTime& start)
    : base_(CyclesOfDayMicros(start.microsSinceMidnight)), hostBase_(start.atMicros), date_(start.date) {}

void DosClock::Advance(std::int64_t nowMicros) {
  // Past midnight the count starts again from 0 and the date moves on.
  while (base_ + CyclesOf(nowMicros - hostBase_) >= kCyclesPerDay) {
    base_ -= kCyclesPerDay;
    date_ = NextDay(date_);
  }
}

std::uint32_t DosClock::Ticks(std::int64_t nowMicros) {
  Advance(nowMicros);
  return static_cast<std::uint32_t>((base_ + CyclesOf(nowMicros - hostBase_)) / kTimerHz_Den);
}

ClockReading DosClock::Reading(std::int64_t nowMicros) {
  const std::int64_t ticks = Ticks(nowMicros);
  const std::int64_t centis = CentisOfTicks(ticks);  // steps of about 5.5
  ClockReading r;
  r.hours = static_cast<int>(centis / 360000);
  r.minutes = static_cast<int>(centis / 6000 % 60);
  r.seconds = static_cast<int>(centis / 100 % 60);
  r.hundredths = static_cast<int>(centis % 100);
  return r;
}

CivilDate DosClock::Date(std::int64_t nowMicros) {
  Advance(nowMicros);
  return date_;
}

void DosClock::Set(const ClockReading& t, std::int64_t nowMicros) {
  Advance(nowMicros);
  const std::int64_t centis = ((t.hours * 60LL + t.minutes) * 60 + t.seconds) * 100 + t.hundredths;
  // The first tick at or after that moment, so the time read back is never earlier.
  base_ = TicksOfCentis(centis) * kTimerHz_Den;
  hostBase_ = nowMicros;
}

std::int64_t DosClock::NextTickMicros(std::int64_t nowMicros) {
  const std::int64_t next = (static_cast<std::int64_t>(Ticks(nowMicros)) + 1) * kTimerHz_Den;
  // Smallest host moment m with base_ + CyclesOf(m - hostBase_) >= next.
  const std::int64_t need = next - base_;
  std::int64_t m = hostBase_ + (need * kMicrosPerSecond + kTimerHz_Num - 1) / kTimerHz_Num;
  while (base_ + CyclesOf(m - hostBase_) < next) ++m;
  return m;
}

}  // namespace vostek
