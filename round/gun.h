#pragma once
// The player's side of a round: the arrow keys turn the gun through its seven
// aims, the space bar fires a shot that costs points, flashes for one tick and
// marks the target that the aim reaches as hit.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/assets.h"
#include "platform/platform.h"
#include "round/round_state.h"
#include "round/sprites.h"

namespace vostek {

// Per GunPosition (1 to 7; row 0 unused): the muzzle flash and what a shot there
// can hit. Positions 2 to 6 hit upper targets whose x lies from windowLeft to
// windowLeft + kShotWindowWidth, both ends included; positions 1 and 7 hit the
// nearest ground target of their side.
struct ShotRow {
  std::int16_t flashX;
  std::int16_t flashY;
  std::int16_t flashSprite;
  std::int16_t windowLeft;   // positions 2 to 6
  std::int16_t pointsKind1;  // positions 2 to 6
  std::int16_t pointsKind2;  // positions 2 to 6
};
inline constexpr std::array<ShotRow, 8> kShotTable = {{
    {0, 0, 0, 0, 0, 0},
    {132, 173, sprite::kFlash[1], 0, 0, 0},
    {139, 158, sprite::kFlash[2], -14, 9, 2},
    {148, 158, sprite::kFlash[3], 49, 7, 4},
    {155, 158, sprite::kFlash[4], 113, 5, 5},
    {167, 158, sprite::kFlash[5], 177, 4, 7},
    {177, 158, sprite::kFlash[6], 241, 2, 9},
    {186, 173, sprite::kFlash[7], 0, 0, 0},
}};
inline constexpr std::int16_t kShotWindowWidth = 64;
inline constexpr std::int16_t kShotCost = 2;         // points, every shot
inline constexpr std::int16_t kGroundHitPoints = 5;  // positions 1 and 7

// The slot (1 to 10) that a shot at `gunPosition` would hit now, or 0 for a miss.
// Only walking targets (hitState 0) qualify; ties go to the lower-numbered slot.
int ShotTarget(const RoundState& state, int gunPosition);

// Handles one key text read during a frame: the left arrow, the right arrow or
// the space bar (their KeyTexts are in platform/key_codes.h); every other key is
// ignored.
void HandleGunKey(Platform& platform, const SpriteStore& sprites, const GunTable& gun, std::string_view keyText,
                  RoundState& state);

}  // namespace vostek
