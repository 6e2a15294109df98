// Targets frame by frame: walking, crossing, escapes, hits and catches.
#include "round/targets.h"

#include <cassert>

#include "platform/one_based.h"

namespace vostek {

namespace {

bool MovesRight(const TargetKindInfo& info) { return info.step > 0; }

// The walking frame on screen at x: frame A on even x, frame B on odd x.
std::int16_t WalkingFrame(const TargetKindInfo& info, std::int16_t x) {
  return (x % 2 == 0) ? info.frameA : info.frameB;
}

bool ReachedGun(const TargetKindInfo& info, std::int16_t x, std::int16_t gunPosition) {
  const CatchLimit& limit = Row(kCatchLimits, gunPosition);
  if (info.kind == TargetKind::GroundFromLeft) return x > limit.kind3Above;
  if (info.kind == TargetKind::GroundFromRight) return x < limit.kind4Below;
  return false;
}

bool PassedMiddle(const TargetKindInfo& info, std::int16_t x) {
  if (info.kind == TargetKind::TopRow) return x > kTopRowMiddle;
  if (info.kind == TargetKind::SecondRow) return x < kSecondRowMiddle;
  return false;
}

}  // namespace

void UpdateTarget(Platform& platform, const SpriteStore& sprites, TargetSlot& slot, const TargetKindInfo& info,
                  RoundState& state) {
  assert(KindOf(slot.kind) == info.kind);
  assert(state.gunPosition >= 1 && state.gunPosition <= 7);
  Display& display = platform.display;

  if (slot.hitState >= 1 && slot.hitState < kLastHitState) {
    // Drawn over the walking frame that was on screen when the shot hit; the
    // frame is deliberately not erased first (the hit sprite covers it).
    DrawSprite(display, slot.x, info.rowY, sprites, info.hitSprite, DrawAction::Copy);
    if (slot.hitState == 1) platform.machine.Cue(GameCue::Hit, static_cast<std::uint8_t>(slot.kind));
    ++slot.hitState;
    return;
  }
  if (slot.hitState == kLastHitState) {
    DrawSprite(display, slot.x, info.rowY, sprites, info.hitSprite, DrawAction::Xor);
    slot = TargetSlot{};
    return;
  }

  const std::int16_t oldX = slot.x;
  DrawSprite(display, oldX, info.rowY, sprites, WalkingFrame(info, oldX), DrawAction::Xor);
  const auto newX = static_cast<std::int16_t>(oldX + info.step);

  const bool escaped = MovesRight(info) ? newX >= kEscapeRight : newX <= kEscapeLeft;
  if (escaped) {
    slot.x = 0;
    slot.kind = 0;
    state.score = static_cast<std::int16_t>(state.score - kEscapeCost);
    state.runRating = kEscaped;
    platform.machine.Cue(GameCue::Escape, static_cast<std::uint8_t>(NumberOf(info.kind)));
    return;
  }

  slot.x = newX;
  // The step of 3 flips the parity of x, so the other frame is the one for newX.
  const std::int16_t otherFrame = (oldX % 2 == 0) ? info.frameB : info.frameA;
  DrawSprite(display, newX, info.rowY, sprites, otherFrame, DrawAction::Copy);

  if (ReachedGun(info, newX, state.gunPosition)) {
    // The whole game stands still until Enter; the target stays drawn at the gun
    // and this update's middle test is skipped.
    platform.machine.Cue(GameCue::Caught);
    WaitForEnter(platform.machine);
    state.caught = 1;
    return;
  }

  if (PassedMiddle(info, newX) && state.runRating != kEscaped) state.runRating = kPassedMiddle;
}

}  // namespace vostek
