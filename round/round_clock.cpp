// The round's three minutes on the time of day, and the clock shown on screen.
#include "round/round_clock.h"

#include <algorithm>
#include <cmath>

namespace vostek {

std::int32_t RoundHalfEven(float value) {
  // Exact in double for every float; the tie test needs no rounding mode.
  const double v = value;
  const double down = std::floor(v);
  const double fraction = v - down;
  double result = down;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(down, 2.0) != 0.0)) result = down + 1.0;
  return static_cast<std::int32_t>(result);
}

std::int32_t WholeSeconds(float timeOfDay) { return static_cast<std::int32_t>(std::floor(timeOfDay)); }

std::int32_t RestoredSecond(std::int32_t savedClock, float secondsSinceMidnight) {
  // The sum is taken in single precision, as the game adds a long and a single;
  // with a clock of hundredths it rounds to the same second as exact arithmetic.
  const float sum = static_cast<float>(savedClock) + secondsSinceMidnight;
  return std::min(RoundHalfEven(sum), 86399);
}

std::string ClockText(std::int32_t secondOfDay) {
  const std::int32_t hours = secondOfDay / 3600;
  const std::int32_t minutes = (secondOfDay - 3600 * hours) / 60;
  const std::int32_t seconds = secondOfDay - 3600 * hours - 60 * minutes;
  std::string text = "00:00:00";
  auto put = [&text](std::size_t at, std::int32_t v) {
    text[at] = static_cast<char>('0' + v / 10);
    text[at + 1] = static_cast<char>('0' + v % 10);
  };
  put(0, hours);
  put(3, minutes);
  put(6, seconds);
  return text;
}

void SaveClock(Machine& machine, RoundState& state) {
  // 23:59:59.50 and later give 86400; RestoreClock caps what it sets.
  state.savedClock = RoundHalfEven(machine.TimeOfDay());
  machine.SetTimeOfDay("00:00:00");
}

void StartCountdown(Platform& platform, RoundState& state) {
  state.roundStartSecond = WholeSeconds(platform.machine.TimeOfDay());
  platform.display.LocateCursor(1, 22);
  platform.display.PrintText("Tid:  3:00", true);
}

std::int16_t UpdateStatus(Platform& platform, RoundState& state) {
  Display& display = platform.display;
  display.LocateCursor(1, 6);
  display.PrintText("Point : ", false);
  display.PrintInteger(state.score, true);

  const std::int32_t elapsed = WholeSeconds(platform.machine.TimeOfDay()) - state.roundStartSecond;
  // A count that jumps past -1 (a frame stalled for over a second at the very end)
  // is held at -1, so that the round still ends and the results see "time up".
  const auto remaining = static_cast<std::int16_t>(std::max<std::int32_t>(kRoundSeconds - elapsed, kTimeUp));
  state.remainingSeconds = remaining;

  // The display deliberately shows the previous frame's count.
  const std::int16_t shown = state.lastShownSeconds;
  const auto minutes = static_cast<std::int16_t>(shown / 60 - (shown % 60 < 0 ? 1 : 0));  // rounded down
  const auto seconds = static_cast<std::int16_t>(shown - 60 * minutes);
  if (remaining < shown) {
    display.LocateCursor(1, 22);
    display.PrintText("Tid: ", false);
    display.PrintInteger(minutes, true);
    const char twoDigits[] = {static_cast<char>('0' + seconds / 10), static_cast<char>('0' + seconds % 10), ' '};
    display.LocateCursor(1, 30);
    display.PrintText(std::string_view(twoDigits, 3), true);
    // The minutes' trailing blank has covered column 29.
    display.LocateCursor(1, 29);
    display.PrintText(":", true);
  }
  state.lastShownSeconds = remaining;

  for (const ScheduleStep& step : kDifficultySchedule) {
    if (remaining == step.remaining) {
      state.topSpawnThreshold = step.topThreshold;
      state.groundSpawnThreshold = step.groundThreshold;
    }
  }
  return remaining;
}

void RestoreClock(Machine& machine, const RoundState& state) {
  machine.SetTimeOfDay(ClockText(RestoredSecond(state.savedClock, machine.TimeOfDay())));
}

}  // namespace vostek
