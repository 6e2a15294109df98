#pragma once
// The sound effects that answer the game's cues, each made by code from
// oscillators, noise, envelopes and filters (synth.h), never sampled: which
// effect answers which cue, how long each lasts and how loud it peaks.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/host/host.h"

namespace vostek {

enum class SoundEffect : std::uint8_t {
  Shot,            // a pop-gun crack
  HitTopRow,       // a bright "ting" of a tin duck
  HitSecondRow,    // the same a little lower, for the rabbits
  HitGroundLeft,   // a squeak and a thud, on the left
  HitGroundRight,  // the same on the right
  EscapeLeft,      // a falling whistle, where the rabbits leave
  EscapeRight,     // the same where the ducks leave
  RatInLeft,       // a scurry and two squeaks from the left
  RatInRight,      // the same from the right
  Caught,          // the round is lost: a drooping "wah-wah-wah-waah"
  TimeUp,          // a handbell rung twice
  BonusStep,       // a short rising tick; a bonus count is a run of them
  Farewell,        // a calliope's arpeggio and chord
};
inline constexpr int kSoundEffectCount = 13;

// The rate every effect is made at and the device is asked for, in frames a second.
inline constexpr int kSoundRate = 48000;

struct SoundEffectInfo {
  std::string_view name;
  int millis = 0;     // its length
  float peak = 0.0f;  // its loudest sample, on its louder side (full scale 1)
  float pan = 0.0f;   // where it stands: -1 left, 0 the middle, 1 right
};
const SoundEffectInfo& InfoOf(SoundEffect effect);

// The effect that answers a cue; none for a kind the cue cannot have.
std::optional<SoundEffect> EffectOfCue(const GameEvent& event);

// The effect made at `rate`: interleaved stereo frames (left, right), exactly
// its length, starting and ending in silence and peaking at its peak.
std::vector<float> RenderEffect(SoundEffect effect, int rate);

}  // namespace vostek
