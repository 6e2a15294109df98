// A round's course of play, tick by tick, encoded canonically and digested.
#include "program/play_identity.h"

#include <span>

namespace vostek {

namespace {
// The encoding's tags; the first bytes name its version.
constexpr std::uint8_t kVersion[] = {'V', 'P', 'L', 'A', 'Y', 3};
constexpr std::uint8_t kTick = 'T';
constexpr std::uint8_t kEnd = 'E';
}  // namespace

void PlayIdentity::Start() {
  used_ = 0;
  digest_.HexDigest();  // nothing of an earlier round stays in it
  for (const std::uint8_t b : kVersion) Put(b);
  ticksRead_ = false;
  lastTicks_ = 0;
}

std::string PlayIdentity::Finish() {
  Put(kEnd);
  PutState(lastTicks_);
  Flush();
  return digest_.HexDigest();
}

void PlayIdentity::ClockReadAt(ClockRead read, std::uint32_t ticks) {
  // The time of day is read to save the clock and to seed the spawn draws: what
  // it decides shows in the state.
  if (read != ClockRead::TickCount || (ticksRead_ && ticks == lastTicks_)) return;
  ticksRead_ = true;
  lastTicks_ = ticks;
  Put(kTick);
  PutState(ticks);
}

void PlayIdentity::PutState(std::uint32_t ticks) {
  const RoundState& s = state_;
  Put32(ticks);
  for (const std::int16_t v : {s.gunPosition, s.score, s.hits, s.shots, s.runRating, s.caught, s.topSpawnThreshold,
                               s.groundSpawnThreshold, s.remainingSeconds})
    Put16(v);
  for (std::size_t i = 1; i < s.slots.size(); ++i) {
    Put16(s.slots[i].kind);
    Put16(s.slots[i].x);
    Put16(s.slots[i].hitState);
  }
}

void PlayIdentity::Put(std::uint8_t byte) {
  if (used_ == pending_.size()) Flush();
  pending_[used_++] = byte;
}

void PlayIdentity::Put16(std::int16_t value) {
  const auto v = static_cast<std::uint16_t>(value);
  Put(static_cast<std::uint8_t>(v));
  Put(static_cast<std::uint8_t>(v >> 8));
}

void PlayIdentity::Put32(std::uint32_t value) {
  for (int i = 0; i < 4; ++i) Put(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PlayIdentity::Flush() {
  digest_.Add(std::span(pending_).first(used_));
  used_ = 0;
}

}  // namespace vostek
