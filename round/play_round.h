#pragma once
// One round of the shooting gallery: set-up, loading screen, scene, and the frame
// loop paced by the timer tick until a ground target reaches the gun or time is up.

#include "platform/assets.h"
#include "platform/platform.h"
#include "round/round_state.h"

namespace vostek {

void PlayRound(Platform& platform, SpriteStore& sprites, const GunTable& gun, RoundState& state);

}  // namespace vostek
