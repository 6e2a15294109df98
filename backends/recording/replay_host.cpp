// The replay host: a recorded run's answers given back in order, any departure
// reported; watched, at the recorded pace and where the viewer seeks.
#include "backends/recording/replay_host.h"

namespace vostek {

std::int64_t ReplayHost::NowMicros() {
  const std::int64_t now = log_.Now();
  if (!started_) {
    started_ = true;
    firstRecorded_ = now;
  }
  lastRecorded_ = now;
  if (viewer_ != nullptr && watch_ != nullptr) Steer();
  if (watch_ != nullptr && !paced_ && !skipping_) {
    paced_ = true;
    recordedStart_ = now;
    watchStart_ = watch_->NowMicros();
  }
  return now;
}

bool ReplayHost::NextEvent(HostEvent& event) {
  const bool taken = log_.Event(event);
  if (taken && viewer_ != nullptr) viewer_->PlayerEvent(event);
  return taken;
}

void ReplayHost::Steer() {
  if (const std::optional<std::int64_t> seek = viewer_->TakeSeek()) {
    if (*seek < Elapsed()) throw ReplaySeekBack{*seek};
    skipping_ = true;
    skipUntil_ = *seek;
    reached_ = false;
  }
  if (skipping_ && Elapsed() >= skipUntil_) reached_ = true;
}

void ReplayHost::IdleUntil(std::int64_t /*micros*/) {
  // The game has taken in the moment sought and drawn what it draws for it.
  if (skipping_ && reached_) EndSkip();
}

void ReplayHost::EndSkip() {
  skipping_ = false;
  reached_ = false;
  paced_ = true;
  // Paced on from here a slack later, so that no frame drawn after this moment
  // is shown before the window's clock has moved on (a paused viewer sees the
  // moment sought and nothing after it).
  recordedStart_ = lastRecorded_ - kPaceSlackMicros;
  watchStart_ = watch_->NowMicros();
  ShowSkipped();
}

void ReplayHost::ShowSkipped() {
  // The copy of the frame presented last: the game's display may hold more
  // drawn since. The window missed the changes made meanwhile, so it draws
  // the frame whole.
  if (!hasher_.Last().Empty()) {
    FrameView whole = hasher_.Last().View();
    whole.changes = nullptr;
    watch_->Present(whole);
  }
  viewer_->Showing(Elapsed());
}

void ReplayHost::KeepPace() {
  if (watch_ == nullptr || !paced_ || skipping_) return;
  const std::int64_t due = watchStart_ + (lastRecorded_ - recordedStart_);
  DropWatchInput();
  while (watch_->NowMicros() < due - kPaceSlackMicros) {
    watch_->IdleUntil(due);
    DropWatchInput();
    if (viewer_ == nullptr) continue;
    // A seek while waiting (the viewer paused, say) moves on at once.
    Steer();
    if (skipping_) return;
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
    if (!skipping_) {
      watch_->Present(frame);
      if (viewer_ != nullptr) viewer_->Showing(Elapsed());
    }
  }
  running_ = ChainFrameHash(running_, hasher_.Add(frame));
  const std::size_t number = presented_++;
  if (checking_ && (number >= expected_.size() || expected_[number] != running_)) throw FrameMismatch{number};
  // A seek past the end shows the end, the run's last frame, and runs on
  // unseen to the run's end unless the moment comes first.
  if (skipping_ && checking_ && number + 1 == expected_.size()) ShowSkipped();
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
  KeepPace();
  // What happens unseen is not heard either.
  if (!skipping_) Inner().Cue(event);
}

}  // namespace vostek
