// The gun: turning through the seven aims, firing, and what each shot hits.
#include "round/gun.h"

#include <cassert>

#include "platform/key_codes.h"
#include "platform/one_based.h"

namespace vostek {

namespace {

void DrawGun(Display& display, const SpriteStore& sprites, const GunTable& gun, int position, DrawAction action) {
  DrawSprite(display, Row(gun.x, position), Row(gun.y, position), sprites, Row(gun.sprite, position), action);
}

void Turn(Platform& platform, const SpriteStore& sprites, const GunTable& gun, RoundState& state, int direction) {
  const int next = state.gunPosition + direction;
  if (next < 1 || next > 7) return;  // already at the end: nothing is redrawn
  DrawGun(platform.display, sprites, gun, state.gunPosition, DrawAction::Xor);
  state.gunPosition = static_cast<std::int16_t>(next);
  DrawGun(platform.display, sprites, gun, state.gunPosition, DrawAction::Copy);
}

std::int16_t PointsFor(int gunPosition, std::int16_t kind) {
  if (gunPosition == 1 || gunPosition == 7) return kGroundHitPoints;
  const ShotRow& row = Row(kShotTable, gunPosition);
  return kind == NumberOf(TargetKind::TopRow) ? row.pointsKind1 : row.pointsKind2;
}

void Fire(Platform& platform, const SpriteStore& sprites, RoundState& state) {
  state.score = static_cast<std::int16_t>(state.score - kShotCost);
  ++state.shots;

  const ShotRow& row = Row(kShotTable, state.gunPosition);
  DrawSprite(platform.display, row.flashX, row.flashY, sprites, row.flashSprite, DrawAction::Copy);
  platform.machine.Cue(GameCue::Shot);
  // One tick with the flash on screen, polling nothing; this also ends the frame.
  platform.machine.WaitOneTick();
  DrawSprite(platform.display, row.flashX, row.flashY, sprites, row.flashSprite, DrawAction::Xor);

  const int hit = ShotTarget(state, state.gunPosition);
  if (hit == 0) return;
  TargetSlot& slot = Row(state.slots, hit);
  slot.hitState = 1;
  state.score = static_cast<std::int16_t>(state.score + PointsFor(state.gunPosition, slot.kind));
  ++state.hits;
}

}  // namespace

int ShotTarget(const RoundState& state, int gunPosition) {
  assert(gunPosition >= 1 && gunPosition <= 7);
  int found = 0;
  if (gunPosition == 1 || gunPosition == 7) {
    // The ground target nearest the gun on that side: greatest x from the left,
    // smallest x from the right; strict comparisons keep the lower slot on ties.
    const TargetKind kind = gunPosition == 1 ? TargetKind::GroundFromLeft : TargetKind::GroundFromRight;
    for (int i = 1; i <= 10; ++i) {
      const TargetSlot& s = Row(state.slots, i);
      if (s.kind != NumberOf(kind) || s.hitState != 0) continue;
      const TargetSlot* best = found ? &Row(state.slots, found) : nullptr;
      if (!best || (kind == TargetKind::GroundFromLeft ? s.x > best->x : s.x < best->x)) found = i;
    }
    return found;
  }
  const ShotRow& row = Row(kShotTable, gunPosition);
  for (int i = 1; i <= 10; ++i) {
    const TargetSlot& s = Row(state.slots, i);
    const auto kind = KindOf(s.kind);
    if (kind && InfoOf(*kind).upper && s.hitState == 0 && s.x >= row.windowLeft &&
        s.x <= row.windowLeft + kShotWindowWidth)
      return i;
  }
  return 0;
}

void HandleGunKey(Platform& platform, const SpriteStore& sprites, const GunTable& gun, std::string_view keyText,
                  RoundState& state) {
  if (keyText == key::kLeftArrowText) {
    Turn(platform, sprites, gun, state, -1);
  } else if (keyText == key::kRightArrowText) {
    Turn(platform, sprites, gun, state, +1);
  } else if (keyText == key::kSpaceText) {
    Fire(platform, sprites, state);
  }
  // Every other key is read and has no effect.
}

}  // namespace vostek
