#pragma once
// One round of the shooting gallery: set-up, loading screen, scene, and the frame
// loop paced by the timer tick until a ground target reaches the gun or time is up.

#include <string_view>

#include "platform/assets.h"
#include "platform/platform.h"
#include "round/round_state.h"

namespace vostek {

// The second line of the round's loading screen: 37 characters ending in "...".
inline constexpr std::string_view kCreditsLine = "Vostek (c) 1997 TZR Products, vent...";

void PlayRound(Platform& platform, SpriteStore& sprites, const GunTable& gun, RoundState& state);

// One frame of the loop: entry, update pass, decoration, status line and the
// frame wait with the gun keys. False when the round has ended (a catch, or the
// time is up and Enter has been pressed).
bool PlayFrame(Platform& platform, const SpriteStore& sprites, const GunTable& gun, RoundState& state);

// Steps of one frame, also used on their own by tests.
// The lane test and the spawn draw: at most one new target, into the
// highest-numbered free slot; no random number is drawn when every slot is taken.
void LetOneTargetEnter(Platform& platform, const SpriteStore& sprites, RoundState& state);
// Draws the decoration of the current phase and moves the phase on every ten frames.
void AnimateDecoration(Display& display, const SpriteStore& sprites, RoundState& state);

}  // namespace vostek
