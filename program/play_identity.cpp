// A round's consumed keys and clock readings, encoded canonically and digested.
#include "program/play_identity.h"

#include <span>

namespace vostek {

namespace {
// The encoding's tags; the first bytes name its version.
constexpr std::uint8_t kVersion[] = {'V', 'P', 'L', 'A', 'Y', 1};
constexpr std::uint8_t kTimeOfDay = 'T';
constexpr std::uint8_t kTickCount = 'C';
constexpr std::uint8_t kKey = 'K';
}  // namespace

void PlayIdentity::Start(std::uint32_t randomState) {
  used_ = 0;
  digest_.HexDigest();  // nothing of an earlier round stays in it
  for (const std::uint8_t b : kVersion) Put(b);
  Put32(randomState);
  clockRead_ = false;
  lastTicks_ = 0;
}

std::string PlayIdentity::Finish() {
  Flush();
  return digest_.HexDigest();
}

void PlayIdentity::KeyTaken(const KeyText& key) {
  if (key.empty()) return;
  Put(kKey);
  Put(static_cast<std::uint8_t>(key.size()));
  for (const char c : key) Put(static_cast<std::uint8_t>(c));
  Put32(lastTicks_);
}

void PlayIdentity::ClockReadAt(ClockRead read, std::uint32_t ticks) {
  const bool same = clockRead_ && ticks == lastTicks_;
  clockRead_ = true;
  lastTicks_ = ticks;
  if (read == ClockRead::TickCount && same) return;
  Put(read == ClockRead::TimeOfDay ? kTimeOfDay : kTickCount);
  Put32(ticks);
}

void PlayIdentity::Put(std::uint8_t byte) {
  if (used_ == pending_.size()) Flush();
  pending_[used_++] = byte;
}

void PlayIdentity::Put32(std::uint32_t value) {
  for (int i = 0; i < 4; ++i) Put(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PlayIdentity::Flush() {
  digest_.Add(std::span(pending_).first(used_));
  used_ = 0;
}

}  // namespace vostek
