#pragma once
// The DOS time of day, modelled: one count of timer ticks since midnight at
// 1193182 / 65536 Hz, driven by a monotonic clock. The time of day is derived from
// the count (so hundredths step by about 5.5) and setting the time moves only this
// count: the computer's real clock is never changed.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host/host.h"

namespace vostek {

inline constexpr std::int64_t kTimerHz_Num = 1193182;   // timer input clock
inline constexpr std::int64_t kTimerHz_Den = 65536;     // divisor: one tick per 65536 cycles
inline constexpr std::int64_t kTicksPerDay = 0x1800B0;  // DOS wraps the count here

struct ClockReading {
  int hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};

// (((h*60+m)*60+s)*100+c)/100 rounded to the nearest single-precision value.
float TimeOfDayValue(const ClockReading& reading);

// Parses "hh:mm:ss" as DOS TIME does (fields of one or two digits separated by ':'
// or '.', missing trailing fields 0). False when the text is refused.
bool ParseTimeText(std::string_view text, ClockReading& out);

// "mm-dd-yyyy".
std::string DateTextOf(const CivilDate& date);
CivilDate NextDay(const CivilDate& date);

class DosClock {
 public:
  // Starts with the local time `start`, observed at host moment start.atMicros.
  explicit DosClock(const LocalTime& start);

  // Ticks since midnight at host moment `nowMicros` (advances the date at midnight).
  std::uint32_t Ticks(std::int64_t nowMicros);
  ClockReading Reading(std::int64_t nowMicros);
  CivilDate Date(std::int64_t nowMicros);
  // Sets the count to the tick of the given time, as DOS does.
  void Set(const ClockReading& time, std::int64_t nowMicros);
  // Host moment at which the count next changes.
  std::int64_t NextTickMicros(std::int64_t nowMicros);

 private:
  void Advance(std::int64_t nowMicros);
  // Microseconds since midnight on the modelled clock = base_ + (now - hostBase_).
  std::int64_t base_ = 0;
  std::int64_t hostBase_ = 0;
  CivilDate date_;
};

}  // namespace vostek
