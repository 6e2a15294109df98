// The round's state and tables: target slots, lanes, scores and the shot table.
#include "round/round_state.h"

namespace vostek {

void ResetRoundState(RoundState& state) {
  state.gunPosition = 4;
  state.decorationPhase = 1;
  state.topSpawnThreshold = 60;
  state.groundSpawnThreshold = 10;
  state.caught = 0;
  state.score = 0;
  state.hits = 0;
  state.shots = 0;
  state.runRating = kClean;
  // Slot 0 is never used and stays as it is.
  for (std::size_t i = 1; i < state.slots.size(); ++i) state.slots[i] = TargetSlot{};
  // decorationCounter, lastShownSeconds and the clock fields carry over on purpose:
  // the decoration's first phase of a later round may be short, and savedClock has
  // already been taken for this round when the reset runs.
}

}  // namespace vostek
