#pragma once
// A round's identity: the course of its play, tick by tick, as canonical bytes
// digested with SHA-256. Two runs whose rounds went the same way are the same
// play, whatever their recordings' bytes: their packing, their frames, extra
// empty polls, clock answers that move within a tick, keys the round ignores
// (a turn past the last aim, a letter), the time of day they were played at, or
// the name typed after the round. The rounds are deterministic, so a round
// played again with the same keys at the same ticks is the same play.
//
// What it covers: at every tick count the round reads for the first time (the
// frame's start, the end of a frame's wait, the end of a shot's flash), that
// count and the state of play as it stands there: the gun's aim, the score,
// hits and shots, the run's rating, whether a ground target has the gun, the
// spawn thresholds, the seconds left, and every slot's kind, place and hit
// state; and the same once more at the round's end. Left out are what decides
// nothing in the round: the clock it saves to put back after its results, the
// decoration and the last second shown (both carried over from the round
// before), and the keys themselves, whose effects are in the state.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/machine.h"
#include "program/sha256.h"
#include "round/round_state.h"

namespace vostek {

class PlayIdentity : public MachineWatcher {
 public:
  // Watches the round's state `state`, which must outlive it.
  explicit PlayIdentity(const RoundState& state) : state_(state) {}

  // A round starts: what was seen so far is forgotten.
  void Start();
  // The round's identity (64 hexadecimal digits; empty in the web build).
  std::string Finish();

  void KeyTaken(const KeyText& /*key*/) override {}
  void ClockReadAt(ClockRead read, std::uint32_t ticks) override;

 private:
  void PutState(std::uint32_t ticks);
  void Put(std::uint8_t byte);
  void Put16(std::int16_t value);
  void Put32(std::uint32_t value);
  void Flush();

  const RoundState& state_;
  Sha256 digest_;
  std::array<std::uint8_t, 4096> pending_{};
  std::size_t used_ = 0;
  bool ticksRead_ = false;
  std::uint32_t lastTicks_ = 0;
};

}  // namespace vostek
