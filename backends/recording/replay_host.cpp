// The replay host: a recorded run's answers given back in order, any departure reported.
#include "backends/recording/replay_host.h"

namespace vostek {

std::int64_t ReplayHost::NowMicros() {
  const std::int64_t now = log_.Now();
  if (watch_ != nullptr && !paced_) {
    paced_ = true;
    recordedStart_ = now;
    watchStart_ = watch_->NowMicros();
  }
  lastRecorded_ = now;
  return now;
}

void ReplayHost::KeepPace() {
  if (watch_ == nullptr || !paced_) return;
  const std::int64_t due = watchStart_ + (lastRecorded_ - recordedStart_);
  DropWatchInput();
  while (watch_->NowMicros() < due - kPaceSlackMicros) {
    watch_->IdleUntil(due);
    DropWatchInput();
  }
}

void ReplayHost::DropWatchInput() {
  HostEvent event;
  while (watch_->NextEvent(event)) {
    if (event.type == HostEvent::Type::Quit) throw ReplayStopped{};
  }
}

void ReplayHost::Present(const FrameView& frame) {
  if (watch_ != nullptr) {
    KeepPace();
    watch_->Present(frame);
  }
  running_ = ChainFrameHash(running_, hasher_.Add(frame));
  const std::size_t number = presented_++;
  if (checking_ && (number >= expected_.size() || expected_[number] != running_)) throw FrameMismatch{number};
}

void ReplayHost::Cue(const GameEvent& event) {
  const std::size_t number = cuesGiven_++;
  if (checkingCues_ && (number >= expectedCues_.size() ||
                        expectedCues_[number] != CueMark{static_cast<std::uint32_t>(presented_), event}))
    throw CueMismatch{number};
  KeepPace();
  Inner().Cue(event);
}

}  // namespace vostek
