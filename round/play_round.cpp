// A round from set-up to its end: the loading screen, the scene and the frame loop.
#include "round/play_round.h"

#include <array>

#include "platform/data_files.h"
#include "platform/one_based.h"
#include "round/gun.h"
#include "round/round_clock.h"
#include "round/sprites.h"
#include "round/targets.h"

namespace vostek {

namespace {

constexpr int kRoundPaletteEntries = 256;
constexpr int kRoundTextColour = 120;
constexpr std::int16_t kDecorationFrames = 10;

void DrawScene(Display& display, const SpriteStore& sprites, const GunTable& gun, const RoundState& state) {
  DrawSprite(display, 44, 58, sprites, sprite::kSceneryPiece, DrawAction::Copy);
  DrawSprite(display, 189, 58, sprites, sprite::kSceneryPiece, DrawAction::Copy);
  DrawSprite(display, 0, 193, sprites, sprite::kGroundStrip, DrawAction::Copy);
  const int p = state.gunPosition;
  DrawSprite(display, Row(gun.x, p), Row(gun.y, p), sprites, Row(gun.sprite, p), DrawAction::Copy);
}

// The spawn draw of one lane: w = r * 1000 rounded half to even, 0 to 1000. The
// product is taken in single precision, as the game multiplies its single RND.
std::int32_t SpawnDraw(Machine& machine) {
  machine.Randomize(machine.TimeOfDay());  // re-seeded before every single draw
  const float r = machine.NextRandom();
  const float product = r * 1000.0f;
  return RoundHalfEven(product);
}

}  // namespace

bool PlayFrame(Platform& platform, const SpriteStore& sprites, const GunTable& gun, RoundState& state) {
  Machine& machine = platform.machine;
  state.frameStartTick = machine.ReadTickCount();

  LetOneTargetEnter(platform, sprites, state);

  for (std::size_t i = 1; i <= 10; ++i) {
    TargetSlot& slot = state.slots[i];
    if (const auto kind = KindOf(slot.kind)) UpdateTarget(platform, sprites, slot, InfoOf(*kind), state);
  }
  // Looked at only after the whole pass, so every other target still moves.
  if (state.caught == 1) return false;

  AnimateDecoration(platform.display, sprites, state);

  if (UpdateStatus(platform, state) == kTimeUp) {
    machine.Cue(GameCue::TimeUp);
    WaitForEnter(machine);
    return false;
  }

  do {
    const KeyText key = machine.PollKey();
    if (!key.empty()) HandleGunKey(platform, sprites, gun, key, state);
  } while (machine.TicksSince(state.frameStartTick) == 0);
  return true;
}

void LetOneTargetEnter(Platform& platform, const SpriteStore& sprites, RoundState& state) {
  state.laneBusy = {};
  int freeSlots = 0;
  std::size_t freeSlot = 0;
  for (std::size_t i = 1; i <= 10; ++i) {
    const TargetSlot& slot = state.slots[i];
    if (const auto kind = KindOf(slot.kind)) {
      const TargetKindInfo& info = InfoOf(*kind);
      // Also while its hit animation runs; lane k is kind k's.
      if (slot.x >= info.laneLow && slot.x <= info.laneHigh) Row(state.laneBusy, slot.kind) = 1;
    } else if (slot.kind == 0) {
      ++freeSlots;
      freeSlot = i;  // the last one found: the highest-numbered free slot
    }
  }
  if (freeSlots == 0) return;  // the random state stays untouched

  for (std::size_t lane = 1; lane <= 4; ++lane) {
    if (state.laneBusy[lane] != 0) continue;
    const TargetKindInfo& info = kTargetKinds[lane];
    const std::int16_t threshold = info.upper ? state.topSpawnThreshold : state.groundSpawnThreshold;
    if (SpawnDraw(platform.machine) < threshold) {
      TargetSlot& slot = state.slots[freeSlot];
      slot.kind = NumberOf(info.kind);
      slot.x = info.startX;
      DrawSprite(platform.display, info.startX, info.rowY, sprites, info.spawnSprite, DrawAction::Copy);
      if (!info.upper) platform.machine.Cue(GameCue::GroundTargetIn, static_cast<std::uint8_t>(slot.kind));
      return;  // at most one per frame; later lanes get no draw
    }
  }
}

void AnimateDecoration(Display& display, const SpriteStore& sprites, RoundState& state) {
  const std::int16_t frame = state.decorationPhase == 1 ? sprite::kDecorationPlus : sprite::kDecorationMinus;
  DrawSprite(display, 82, 87, sprites, frame, DrawAction::Copy);
  DrawSprite(display, 227, 87, sprites, frame, DrawAction::Copy);
  if (++state.decorationCounter == kDecorationFrames) {
    state.decorationPhase = static_cast<std::int16_t>(-state.decorationPhase);
    state.decorationCounter = 0;
  }
}

void PlayRound(Platform& platform, SpriteStore& sprites, const GunTable& gun, RoundState& state) {
  Display& display = platform.display;
  SaveClock(platform.machine, state);
  ResetRoundState(state);

  // In the first round the title has left this mode in force: nothing changes, so
  // the palette entries not yet loaded below still show the title's colours.
  display.SetScreenMode(DisplayMode::GraphicsMode256);
  display.ClearScreen();
  const std::array<LoadingLine, 2> lines = {{{11, 16, "Loading"}, {13, 2, kCreditsLine}}};
  ShowPaletteLoading(platform, platform.File(kRoundPaletteFile), kRoundPaletteEntries, lines);
  display.SetForeground(kRoundTextColour);
  LoadImageFile(platform.File(kRoundSpriteFile), sprites, 1);
  display.ClearScreen();
  DrawScene(display, sprites, gun, state);
  StartCountdown(platform, state);

  while (PlayFrame(platform, sprites, gun, state)) {
  }
}

}  // namespace vostek
