// The replay host: a recorded run's answers given back in order, any departure reported.
#include "backends/recording/replay_host.h"

namespace vostek {

std::int64_t ReplayHost::NowMicros() {
  const std::int64_t now = log_.Now();
  if (watch_ != nullptr) KeepPace(now);
  return now;
}

void ReplayHost::KeepPace(std::int64_t recorded) {
  if (!paced_) {
    paced_ = true;
    recordedStart_ = recorded;
    watchStart_ = watch_->NowMicros();
  }
  const std::int64_t due = watchStart_ + (recorded - recordedStart_);
  DropWatchInput();
  while (watch_->NowMicros() < due) {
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
  if (watch_ != nullptr) watch_->Present(frame);
  running_ = ChainFrameHash(running_, hasher_.Add(frame));
  const std::size_t number = presented_++;
  if (checking_ && (number >= expected_.size() || expected_[number] != running_)) throw FrameMismatch{number};
  const bool cutHere = cutDue_;
  cutDue_ = false;
  if (endsAtCut_ && cutHere && presented_ == expected_.size() && log_.AtEnd()) throw ReachedCut{};
}

void ReplayHost::SetTextEntry(bool typing) {
  if (typing_ && !typing) cutDue_ = true;
  typing_ = typing;
  Inner().SetTextEntry(typing);
}

void ReplayHost::Cue(const GameEvent& event) {
  const std::size_t number = cuesGiven_++;
  if (checkingCues_ && (number >= expectedCues_.size() ||
                        expectedCues_[number] != CueMark{static_cast<std::uint32_t>(presented_), event}))
    throw CueMismatch{number};
  Inner().Cue(event);
}

}  // namespace vostek
