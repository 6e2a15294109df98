#pragma once
// A round's identity: what the game consumed from its start to its result, as
// canonical bytes digested with SHA-256. The same play gives the same identity
// whatever the recording's bytes (its packing, its frames, extra empty polls,
// clock answers that move within a tick, the name typed after the round), and a
// round played again with the same keys at the same ticks is the same play.
//
// What it covers, in order:
//  - the random generator's state as the round starts;
//  - every reading of the time of day (the first is the round's start, whose
//    tick count the round saves), as the tick count it comes from;
//  - every reading of the tick word that finds a count other than the last one
//    the game read (a reading of the same count, like an empty PollKey, only
//    repeats a wait: the frame's wait for its next tick, the shot's one-tick
//    flash, the wait for Enter; dropping them drops exactly those repeats);
//  - every key text the game took, with the tick count it last read.
// The readings are there, not only the keys, because where a tick falls decides
// the round as much as the keys do: a frame that ends a tick late skips one, and
// a tick that passes during a frame's draws re-seeds its spawn draws.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/machine.h"
#include "program/sha256.h"

namespace vostek {

class PlayIdentity : public MachineWatcher {
 public:
  // A round starts: what it consumed so far is forgotten.
  void Start(std::uint32_t randomState);
  // The round's identity (64 hexadecimal digits; empty in the web build).
  std::string Finish();

  void KeyTaken(const KeyText& key) override;
  void ClockReadAt(ClockRead read, std::uint32_t ticks) override;

 private:
  void Put(std::uint8_t byte);
  void Put32(std::uint32_t value);
  void Flush();

  Sha256 digest_;
  std::array<std::uint8_t, 4096> pending_{};
  std::size_t used_ = 0;
  bool clockRead_ = false;
  std::uint32_t lastTicks_ = 0;
};

}  // namespace vostek
