// Which effect answers which cue, and each effect's length, loudness and place.
#include <array>

#include "backends/sound/effects.h"

namespace vostek {

namespace {

// In the order of SoundEffect. The peaks keep the frequent effects (the shot,
// the bonus tick) soft and the rare ones that matter (a rat, the lost round)
// clear; a few overlapping stay under the mixer's limit.
constexpr std::array<SoundEffectInfo, kSoundEffectCount> kInfo = {{
    {"shot", 90, 0.26f, 0.0f},
    {"hit top row", 260, 0.30f, 0.0f},
    {"hit second row", 260, 0.30f, 0.0f},
    {"hit ground left", 200, 0.32f, -0.45f},
    {"hit ground right", 200, 0.32f, 0.45f},
    {"escape left", 300, 0.24f, -0.6f},
    {"escape right", 300, 0.24f, 0.6f},
    {"rat in left", 280, 0.36f, -0.9f},
    {"rat in right", 280, 0.36f, 0.9f},
    {"caught", 950, 0.36f, 0.0f},
    {"time up", 1400, 0.34f, 0.0f},
    {"bonus step", 40, 0.16f, 0.0f},
    {"farewell", 1000, 0.34f, 0.0f},
}};

// Kinds 1 and 2 walk the upper rows (the ducks right, the rabbits left); 3 and
// 4 are the ground targets from the left and from the right.
std::optional<SoundEffect> BySide(std::uint8_t kind, SoundEffect left, SoundEffect right) {
  if (kind == 3) return left;
  if (kind == 4) return right;
  return std::nullopt;
}

}  // namespace

const SoundEffectInfo& InfoOf(SoundEffect effect) { return kInfo.at(static_cast<std::size_t>(effect)); }

std::optional<SoundEffect> EffectOfCue(const GameEvent& event) {
  switch (event.cue) {
    case GameCue::Shot:
      return SoundEffect::Shot;
    case GameCue::Hit:
      if (event.kind == 1) return SoundEffect::HitTopRow;
      if (event.kind == 2) return SoundEffect::HitSecondRow;
      return BySide(event.kind, SoundEffect::HitGroundLeft, SoundEffect::HitGroundRight);
    case GameCue::Escape:
      // The ducks leave on the right, the rabbits on the left.
      if (event.kind == 1) return SoundEffect::EscapeRight;
      if (event.kind == 2) return SoundEffect::EscapeLeft;
      return std::nullopt;
    case GameCue::GroundTargetIn:
      return BySide(event.kind, SoundEffect::RatInLeft, SoundEffect::RatInRight);
    case GameCue::Caught:
      return SoundEffect::Caught;
    case GameCue::TimeUp:
      return SoundEffect::TimeUp;
    case GameCue::BonusStep:
      return SoundEffect::BonusStep;
    case GameCue::Farewell:
      return SoundEffect::Farewell;
  }
  return std::nullopt;
}

}  // namespace vostek
