#pragma once
// The numbers of the round's rules that the scripted player aims by, written out
// here from the rules rather than read from the game's tables: a wrong table in
// the game then makes the player's expectations fail instead of being followed.

#include <array>

#include "round/round_state.h"

namespace vostek::rules {

// What a shot at each gun position (1 to 7) can hit: positions 2 to 6 the first
// upper target (kinds 1 and 2) whose x lies from `left` to left + 64, with the
// points of its kind; positions 1 and 7 the nearest ground target of their side.
struct ShotWindow {
  int left;
  int pointsKind1, pointsKind2;
};
inline constexpr std::array<ShotWindow, 8> kShotWindows = {{
    {0, 0, 0},
    {0, 0, 0},  // 1: the kind-3 target with the greatest x
    {-14, 9, 2},
    {49, 7, 4},
    {113, 5, 5},
    {177, 4, 7},
    {241, 2, 9},
    {0, 0, 0},  // 7: the kind-4 target with the smallest x
}};
inline constexpr int kWindowWidth = 64;
inline constexpr int kGroundHitPoints = 5;

// Where a ground target has reached the gun at each position: kind 3 when its x
// is greater than kKind3Limit, kind 4 when less than kKind4Limit.
inline constexpr std::array<int, 8> kKind3Limit = {0, 121, 138, 138, 136, 141, 141, 145};
inline constexpr std::array<int, 8> kKind4Limit = {0, 163, 167, 165, 167, 167, 171, 186};

// The middle marks of the upper rows and the escape bounds.
inline constexpr int kTopRowMiddle = 176;     // kind 1 has passed it when x > 176
inline constexpr int kSecondRowMiddle = 110;  // kind 2 when x < 110
inline constexpr int kEscapeRight = 285;      // moving right: escapes at x >= 285
inline constexpr int kEscapeLeft = 1;         // moving left: escapes at x <= 1

// remainingSeconds when the round's time is up.
inline constexpr int kTimeUp = -1;

// The slot (1 to 10) a shot at `position` hits, 0 for a miss, by the rules.
inline int ShotTarget(const RoundState& s, int position) {
  if (position == 1 || position == 7) {
    const int kind = position == 1 ? 3 : 4;
    int found = 0;
    for (int i = 1; i <= 10; ++i) {
      const TargetSlot& t = s.slots[static_cast<std::size_t>(i)];
      if (t.kind != kind || t.hitState != 0) continue;
      const int bestX = found == 0 ? 0 : s.slots[static_cast<std::size_t>(found)].x;
      if (found == 0 || (kind == 3 ? t.x > bestX : t.x < bestX)) found = i;
    }
    return found;
  }
  const ShotWindow& w = kShotWindows[static_cast<std::size_t>(position)];
  for (int i = 1; i <= 10; ++i) {
    const TargetSlot& t = s.slots[static_cast<std::size_t>(i)];
    if ((t.kind == 1 || t.kind == 2) && t.hitState == 0 && t.x >= w.left && t.x <= w.left + kWindowWidth) return i;
  }
  return 0;
}

}  // namespace vostek::rules
