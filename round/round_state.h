#pragma once
// The data of a round: RoundState with its ten TargetSlots and four lane flags,
// the constant TargetKindInfo table, and the GunTable of the gun's place and
// sprite at each of its seven aims. Tables are indexed from 1; index 0 is unused.

#include <array>
#include <cstdint>
#include <optional>

#include "platform/one_based.h"
#include "round/sprites.h"

namespace vostek {

// The four kinds of target, by the numbers the rules give them: the upper kinds
// walk the top row to the right and the second row to the left; the ground kinds
// enter from the left and from the right.
enum class TargetKind : std::int16_t { TopRow = 1, SecondRow = 2, GroundFromLeft = 3, GroundFromRight = 4 };

constexpr std::int16_t NumberOf(TargetKind kind) { return static_cast<std::int16_t>(kind); }

// The kind that a TargetSlot's number stands for; none for 0 (a free slot) and
// for any number outside 1 to 4.
constexpr std::optional<TargetKind> KindOf(std::int16_t number) {
  if (number < 1 || number > 4) return std::nullopt;
  return static_cast<TargetKind>(number);
}

struct TargetSlot {
  std::int16_t x = 0;
  std::int16_t kind = 0;      // 0 free, 1-4 the number of its TargetKind
  std::int16_t hitState = 0;  // 0 walking, 1-5 hit animation
};

struct TargetKindInfo {
  TargetKind kind;
  std::int16_t rowY;
  std::int16_t startX;
  std::int16_t step;
  std::int16_t frameA;       // shown while x is even
  std::int16_t frameB;       // shown while x is odd
  std::int16_t spawnSprite;  // the frame of the start x
  std::int16_t hitSprite;
  std::int16_t laneLow;  // lane busy while laneLow <= x <= laneHigh
  std::int16_t laneHigh;
  bool upper;  // kinds 1 and 2 use topSpawnThreshold
};

// Rows 1 to 4; row 0 is unused.
inline constexpr std::array<TargetKindInfo, 5> kTargetKinds = {{
    {{}, 0, 0, 0, 0, 0, 0, 0, 0, 0, false},
    {TargetKind::TopRow, 10, 1, 3, sprite::kDuckEven, sprite::kDuckOdd, sprite::kDuckOdd, sprite::kUpperHit, 1, 39,
     true},
    {TargetKind::SecondRow, 33, 286, -3, sprite::kRabbitEven, sprite::kRabbitOdd, sprite::kRabbitEven,
     sprite::kUpperHit, 248, 320, true},
    {TargetKind::GroundFromLeft, 169, 1, 3, sprite::kRatRightEven, sprite::kRatRightOdd, sprite::kRatRightOdd,
     sprite::kGroundHit, 1, 24, false},
    {TargetKind::GroundFromRight, 169, 305, -3, sprite::kRatLeftEven, sprite::kRatLeftOdd, sprite::kRatLeftOdd,
     sprite::kGroundHit, 281, 320, false},
}};

// The row of `kind` in kTargetKinds.
constexpr const TargetKindInfo& InfoOf(TargetKind kind) { return Row(kTargetKinds, NumberOf(kind)); }

enum RunRating : std::int16_t { kClean = 0, kPassedMiddle = 1, kEscaped = 2 };

struct GunTable {
  std::array<std::int16_t, 8> x{};
  std::array<std::int16_t, 8> y{};
  std::array<std::int16_t, 8> sprite{};
};

struct RoundState {
  std::int16_t gunPosition = 4;
  std::int16_t score = 0;
  std::int16_t hits = 0;
  std::int16_t shots = 0;
  std::int16_t runRating = 0;
  std::int16_t caught = 0;
  std::int16_t topSpawnThreshold = 60;
  std::int16_t groundSpawnThreshold = 10;
  std::int16_t decorationPhase = 1;
  std::int16_t decorationCounter = 0;  // kept across rounds
  std::array<TargetSlot, 11> slots{};  // 1 to 10
  std::uint16_t frameStartTick = 0;
  std::array<std::int16_t, 5> laneBusy{};  // 1 to 4

  // The round clock.
  std::int32_t savedClock = 0;
  std::int32_t roundStartSecond = 0;
  std::int16_t remainingSeconds = 0;
  std::int16_t lastShownSeconds = 0;  // kept across rounds
};

// Puts every field back to its round-start value; decorationCounter, the clock
// fields and lastShownSeconds carry over.
void ResetRoundState(RoundState& state);

}  // namespace vostek
