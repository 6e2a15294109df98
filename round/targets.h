#pragma once
// One frame of one target: a walking step with its escape, gun and middle tests,
// or a step of the hit animation that ends by freeing the slot.

#include <array>
#include <cstdint>

#include "platform/assets.h"
#include "platform/platform.h"
#include "round/round_state.h"

namespace vostek {

// Per GunPosition (1 to 7; row 0 unused): a kind-3 target has reached the gun when
// its x is above kind3Above, a kind-4 target when its x is below kind4Below.
struct CatchLimit {
  std::int16_t kind3Above;
  std::int16_t kind4Below;
};
inline constexpr std::array<CatchLimit, 8> kCatchLimits = {{
    {0, 0},
    {121, 163},
    {138, 167},
    {138, 165},
    {136, 167},
    {141, 167},
    {141, 171},
    {145, 186},
}};

// An upper target has passed the middle of its row beyond these x (pixels).
inline constexpr std::int16_t kTopRowMiddle = 176;     // kind 1 when x > 176
inline constexpr std::int16_t kSecondRowMiddle = 110;  // kind 2 when x < 110
// A target moving right escapes at x >= 285, one moving left at x <= 1.
inline constexpr std::int16_t kEscapeRight = 285;
inline constexpr std::int16_t kEscapeLeft = 1;
inline constexpr std::int16_t kEscapeCost = 10;  // points
// hitState 1 to 4 show the hit sprite; 5 removes it and frees the slot.
inline constexpr std::int16_t kLastHitState = 5;

// Advances `slot` by one frame. `info` is the row of the slot's kind (1 to 4).
// A ground target that reaches the gun waits here for Enter, then sets `caught`.
void UpdateTarget(Platform& platform, const SpriteStore& sprites, TargetSlot& slot, const TargetKindInfo& info,
                  RoundState& state);

}  // namespace vostek
