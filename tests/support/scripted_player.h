#pragma once
// A player for scripted runs: whenever the game idles it looks at the round's
// targets and, at most once per frame, turns the gun and fires by scheduling key
// presses on the ScriptedHost; it presses Enter when a round ends. Its choices
// depend only on the RoundState, so the same start gives the same round. It aims
// by the rules' numbers as tests/support/round_rules.h writes them out, never by
// the game's own tables.

#include <cstdint>
#include <functional>

#include "backends/scripted/scripted_host.h"
#include "round/round_state.h"

namespace vostek {

struct ScriptedPlayerOptions {
  // Shoot ground targets; when false they walk on and end the round at the gun.
  bool shootGround = true;
  // Shoot upper targets.
  bool shootUpper = true;
  // When above 0, every n-th shot is fired where nothing can be hit.
  int missEvery = 0;
  // Press Enter when the game waits for it at the end of the round.
  bool pressEnterAtEnd = true;
  // Frames to leave untouched at the start of a round (a slower player).
  int firstFrameToAct = 0;
  // A person's pace: keys are sent in at most every n-th frame, and at most
  // this many steps of turning each time.
  int actEveryFrames = 1;
  int turnsPerAction = 7;
  // When above 0, a ground target is seen only once it is this few frames from
  // the gun (a newcomer watching the upper rows), unless `groundCued` says that
  // its kind (3 from the left, 4 from the right) is pointed out.
  int groundSeenFramesLeft = 0;
  std::function<bool(std::int16_t kind)> groundCued;
};

class ScriptedPlayer {
 public:
  // Becomes the host's agent; the player reads `state` and never writes it.
  ScriptedPlayer(ScriptedHost& host, const RoundState& state, ScriptedPlayerOptions options = {});
  ~ScriptedPlayer();
  ScriptedPlayer(const ScriptedPlayer&) = delete;
  ScriptedPlayer& operator=(const ScriptedPlayer&) = delete;

  // Called once per round, at the first idle after the Enter that ended it was
  // taken (at the latest when the next round has begun), e.g. to script the
  // results stage.
  void OnRoundOver(std::function<void(std::int64_t now)> callback) { onRoundOver_ = std::move(callback); }

  int ShotsFired() const { return shotsFired_; }
  int TurnsPressed() const { return turnsPressed_; }
  int EntersPressed() const { return entersPressed_; }
  int RoundsOver() const { return roundsOver_; }

  // The agent's work at one idle moment.
  void Act(std::int64_t now);

 private:
  bool Ended() const;
  void FinishRound(std::int64_t now);
  int EntersNeededForCatches() const;
  int ChooseAim(int& slot) const;
  void Press(std::int64_t& at, HostKey key, char32_t character = 0);

  ScriptedHost& host_;
  const RoundState& state_;
  ScriptedPlayerOptions options_;
  std::function<void(std::int64_t)> onRoundOver_;

  std::int64_t busyUntil_ = 0;  // keys scheduled up to here are not yet delivered
  bool haveFrame_ = false;
  std::uint16_t lastFrame_ = 0;   // frameStartTick of the frame last seen
  std::int64_t frameSeenAt_ = 0;  // when that frame was first seen
  bool frameActed_ = false;       // keys already sent in that frame
  int framesSeen_ = 0;            // frames seen in this round
  bool lastEnded_ = true;         // the state looked ended at the last idle
  bool over_ = true;              // between rounds (or before the first)
  int roundsBegun_ = 0;
  int catchEnters_ = 0;  // Enters pressed for catches in this round
  bool endEnterPressed_ = false;
  int shotsFired_ = 0, turnsPressed_ = 0, entersPressed_ = 0, roundsOver_ = 0;
};

}  // namespace vostek
