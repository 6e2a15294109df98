// The replays' turns: tickets drawn in order, each served when it is first in
// line and a slot is free.
#include "hall/replay_turns.h"

namespace vostek::hall {

void ReplayTurns::Take() {
  std::unique_lock lock(mutex_);
  const std::uint64_t ticket = next_++;
  changed_.wait(lock, [&] { return ticket == serving_ && free_ > 0; });
  ++serving_;
  --free_;
  // The next in line may find a slot free too.
  changed_.notify_all();
}

void ReplayTurns::Give() {
  {
    const std::lock_guard lock(mutex_);
    ++free_;
  }
  changed_.notify_all();
}

std::uint64_t ReplayTurns::Waiting() {
  const std::lock_guard lock(mutex_);
  return next_ - serving_;
}

}  // namespace vostek::hall
