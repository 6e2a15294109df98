#pragma once
// The round's three minutes, counted on the computer's time of day: the clock is
// saved and set to midnight at the start of a round and put back afterwards; the
// status line shows score and time; the spawn thresholds follow a fixed schedule.

#include <array>
#include <cstdint>
#include <string>

#include "platform/machine.h"
#include "platform/platform.h"
#include "round/round_state.h"

namespace vostek {

// The nearest whole number, an exact half to the even neighbour, whatever the
// floating-point rounding mode is.
std::int32_t RoundHalfEven(float value);
// Whole seconds of a time of day, rounded down.
std::int32_t WholeSeconds(float timeOfDay);

// When remainingSeconds equals `remaining`, the spawn thresholds take this pair.
struct ScheduleStep {
  std::int16_t remaining;
  std::int16_t topThreshold;
  std::int16_t groundThreshold;
};
inline constexpr std::array<ScheduleStep, 5> kDifficultySchedule = {{
    {150, 45, 25}, {120, 35, 40}, {90, 30, 45}, {60, 15, 70}, {30, 15, 70},  // deliberately the pair already set at 60
}};

// remainingSeconds runs from this down to 0; -1 means the time is up.
inline constexpr std::int16_t kRoundSeconds = 179;
inline constexpr std::int16_t kTimeUp = -1;

// The time of day (seconds since midnight, 0 to 86399) put back after a round:
// savedClock plus the seconds on the clock since it was set to midnight, rounded
// half to even and capped at 23:59:59.
std::int32_t RestoredSecond(std::int32_t savedClock, float secondsSinceMidnight);
// "hh:mm:ss" of a second of the day (0 to 86399), every field two digits.
std::string ClockText(std::int32_t secondOfDay);

// First step of a round: savedClock := the time of day in whole seconds, and the
// clock is set to 00:00:00.
void SaveClock(Machine& machine, RoundState& state);
// Once the scene is drawn: roundStartSecond := the whole seconds on the clock, and
// the status line shows "Tid:  3:00".
void StartCountdown(Platform& platform, RoundState& state);
// Once per frame: prints the score, counts remainingSeconds, redraws the time when
// the count has dropped (showing the previous frame's count), applies the
// schedule, and returns remainingSeconds; kTimeUp when the time is up.
std::int16_t UpdateStatus(Platform& platform, RoundState& state);
// After a round (called by the results stage): sets the time of day back to
// savedClock plus the time that has passed.
void RestoreClock(Machine& machine, const RoundState& state);

}  // namespace vostek
