// The recording decorator: each host call passed on and its answer logged.
#include "backends/recording/recording_host.h"

namespace vostek {

RecordingHost::RecordingHost(Host& inner, bool keepFrames) : HostDecorator(inner) {
  frameHashes_.reserve(1 << 14);
  cues_.reserve(1 << 12);
  if (keepFrames) frames_ = std::make_unique<FrameLogWriter>();
}

std::vector<std::uint8_t> RecordingHost::TakeFrames() {
  if (!frames_) return {};
  return frames_->Finish();
}

std::int64_t RecordingHost::NowMicros() {
  const std::int64_t now = Inner().NowMicros();
  log_.Now(now);
  return now;
}

LocalTime RecordingHost::LocalNow() {
  const LocalTime t = Inner().LocalNow();
  log_.Local(t);
  return t;
}

bool RecordingHost::NextEvent(HostEvent& event) {
  const bool taken = Inner().NextEvent(event);
  // A false answer is logged too: the replay reads one entry for each call, so a missing one would
  // put the later answers out of step.
  log_.Event(taken, event);
  return taken;
}

void RecordingHost::Present(const FrameView& frame) {
  Inner().Present(frame);
  running_ = ChainFrameHash(running_, hasher_.Add(frame));
  frameHashes_.push_back(running_);
  if (frames_) frames_->Add(hasher_.Last());
  if (cutDue_) {
    cutDue_ = false;
    const std::size_t number = lastCut_ ? lastCut_->number + 1 : 1;
    // Built after this frame's hash is stored, so the frame counts: a name entry ending after 40
    // frames gives a cut at 41.
    lastCut_ =
        RunCut{number, log_.Bytes().size(), frameHashes_.size(), cues_.size(), consoleHash_, hasher_.Last().Hash()};
    // Called last, so that the callback finds the new cut in LastCut.
    if (onCut_) onCut_();
  }
}

void RecordingHost::SetTextEntry(bool typing) {
  // Compared before `typing_` is overwritten: only a change from true to false makes a cut due,
  // and a repeated false does nothing.
  if (typing_ && !typing) cutDue_ = true;
  typing_ = typing;
  Inner().SetTextEntry(typing);
}

void RecordingHost::WriteConsole(std::string_view text) {
  Inner().WriteConsole(text);
  // Seeded with the hash so far, which carries it on across calls.
  consoleHash_ = Fnv1a(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), consoleHash_);
}

bool RecordingHost::ConsoleInteractive() {
  const bool interactive = Inner().ConsoleInteractive();
  log_.Interactive(interactive);
  return interactive;
}

bool RecordingHost::TakeConsoleKey() {
  const bool taken = Inner().TakeConsoleKey();
  log_.ConsoleKey(taken);
  return taken;
}

void RecordingHost::Cue(const GameEvent& event) {
  // A cue after three frames is marked 3, the count ReplayHost::Cue compares with its own.
  cues_.push_back({static_cast<std::uint32_t>(frameHashes_.size()), event});
  Inner().Cue(event);
}

}  // namespace vostek
