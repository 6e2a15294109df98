#pragma once
// A game recorded while it plays, whose run so far can be taken as a recording
// cut right after a round's result was entered, and proven as it stands.

#include <cstddef>
#include <functional>
#include <optional>

#include "backends/recording/recording.h"
#include "backends/recording/recording_host.h"
#include "platform/host/host.h"
#include "program/recorded_run.h"

namespace vostek {

// The recording of a run up to `cut`, from the start `start` (RecordingStart)
// and what `host` recorded so far: it goes on (Recording::goesOn), and its
// exit code and score file are those of no end.
Recording CutRecording(const Recording& start, const RecordingHost& host, const RunCut& cut);

// A whole game played on a host and recorded in memory, whose run so far can
// be taken while it plays (the web page sends a round as soon as its result is
// entered). A later cut of the same game, or the whole run, holds the same
// plays again and adds only its new rounds.
class RunRecorder {
 public:
  RunRecorder(Host& host, FolderFinder findFolder, bool holdLastScreen = true);
  RunRecorder(const RunRecorder&) = delete;
  RunRecorder& operator=(const RunRecorder&) = delete;

  // Plays the game to its end; gives its exit code. Whole() is then the run.
  // `watch`, when given, gets the game before it starts (a scripted player
  // reads its tables and its screen).
  int Play(const std::function<void(Game&)>& watch = {});
  // The run so far, cut at the first frame presented after the latest name
  // entry; none before the first one has ended. Safe between any two calls
  // the game makes of its host (the page's script runs there).
  std::optional<Recording> SoFar() const;
  // How many cuts there have been: a new one means a new result entered.
  std::size_t Cuts() const { return recorder_.LastCut() ? recorder_.LastCut()->number : 0; }
  // Called as soon as there is a new cut: the page may then send the run so far.
  void OnCut(std::function<void()> cut) { recorder_.OnCut(std::move(cut)); }
  const Recording& Whole() const { return whole_; }

 private:
  FolderFinder findFolder_;
  bool holdLastScreen_;
  RecordingHost recorder_;
  Recording start_;
  Recording whole_;
};

}  // namespace vostek
