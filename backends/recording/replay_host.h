#pragma once
// A host that gives the game the answers of a recorded run, in order: the game
// makes the same calls and so plays the same run. Headless it runs as fast as the
// game computes (the recorded clock is the only clock); with a window to watch in,
// it shows each frame and cue there once as much of the window's time has passed
// as had in the recorded run. What the game only tells its host (a typed line,
// the wait for Enter) goes on to the window it is watched in. A viewer may steer
// a watched replay: it seeks, and learns the moment on view and the player's keys.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "backends/pixels/screen_copy.h"
#include "backends/recording/frame_log.h"
#include "backends/recording/recording.h"
#include "platform/host/host_decorator.h"

namespace vostek {

// Thrown when the watcher closes the window during a replay.
struct ReplayStopped {};

// Thrown when the game gives a cue that the recorded run did not give there (the
// cue of that number, 0 for the first, or one more than the recording holds), or
// when the run ends without a cue the recording holds.
struct CueMismatch {
  std::size_t cue = 0;
};

// Thrown, when the recording is of a run that goes on, at the frame it was cut
// at (see RunCut): the first frame after a name entry, the recording's last,
// with every recorded call made.
struct ReachedCut {};

// Thrown when a frame presented differs from the recorded run's frame of that
// number (0 for the first), or the game presents a frame the recording lacks.
struct FrameMismatch {
  std::size_t frame = 0;
};

// Thrown when the viewer seeks back to `micros` (of the recorded clock since its
// first answer): a replay cannot go back, so it starts again from the beginning
// and runs unseen up to there.
struct ReplaySeekBack {
  std::int64_t micros = 0;
};

// Who watches a replay and steers it. Moments are microseconds of the recorded
// clock since the run's first clock answer. The window's clock is the viewer's
// to run: paused it stands still, at twice the speed it runs twice as fast.
class ReplayViewer {
 public:
  virtual ~ReplayViewer() = default;
  // A moment to go to, given once for each time the viewer asks; none
  // otherwise. A moment ahead is reached by running on unseen until the game
  // has read a clock answer at or past it and next idles, having drawn what it
  // draws for that moment: its picture is the last frame presented by then,
  // shown whole. One behind is reached by ReplaySeekBack; one past the end
  // shows the run's last frame.
  virtual std::optional<std::int64_t> TakeSeek() = 0;
  // The moment of the picture on view, after each frame shown.
  virtual void Showing(std::int64_t micros) = 0;
  // A key of the recorded player's as the game takes it, also while unseen.
  virtual void PlayerEvent(const HostEvent& event) = 0;
};

// Headless, what would go on to a window goes nowhere.
class NoWatcher : public Host {
 public:
  std::int64_t NowMicros() override { return 0; }
  LocalTime LocalNow() override { return {}; }
  bool NextEvent(HostEvent& /*event*/) override { return false; }
  void IdleUntil(std::int64_t /*micros*/) override {}
  void Present(const FrameView& /*frame*/) override {}
  void WriteConsole(std::string_view /*text*/) override {}
  bool ConsoleInteractive() override { return false; }
  bool TakeConsoleKey() override { return false; }
  void HoldLastScreen() override {}
};

// Made before the decorator that stands in front of it (a base listed first is).
struct NoWatcherHolder {
  NoWatcher nobody;
};

class ReplayHost : private NoWatcherHolder, public HostDecorator {
 public:
  // `calls` must outlive the host. `watch`, when given, shows the replay at the
  // recorded pace: each frame, and each cue the game gives it, waits until as
  // much time has passed as had by then in the recorded run (or a millisecond
  // less, so that a cue and the frame that follows it at once are shown in one
  // wake-up). Between them the replay runs as fast as the game computes, so the
  // watching window wakes once for each frame and not for every clock answer.
  // Its own input is dropped, except that closing it stops the replay.
  explicit ReplayHost(std::span<const std::uint8_t> calls, Host* watch = nullptr)
      : HostDecorator(watch != nullptr ? *watch : nobody), log_(calls), watch_(watch) {}

  // From now on `viewer` (which must outlive the host) steers the watched replay.
  void SetViewer(ReplayViewer* viewer) { viewer_ = viewer; }

  // From now on every frame presented must follow `runningHashes` (the recorded
  // run's, see RecordingHost::FrameHashes), which must outlive the host.
  void CheckFrames(std::span<const std::uint64_t> runningHashes) {
    expected_ = runningHashes;
    checking_ = true;
  }
  std::size_t FramesPresented() const { return presented_; }
  // From now on every cue must be the recorded run's next one, after as many
  // frames (see RecordingHost::Cues); `cues` must outlive the host.
  void CheckCues(std::span<const CueMark> cues) {
    expectedCues_ = cues;
    checkingCues_ = true;
  }
  std::size_t CuesGiven() const { return cuesGiven_; }
  // The recorded run went on past its recording's end: the replay ends with
  // ReachedCut where it was cut.
  void EndAtCut() { endsAtCut_ = true; }
  // Every recorded call was made.
  bool Finished() const { return log_.AtEnd(); }
  const ScreenCopy& LastFrame() const { return hasher_.Last(); }
  const std::string& Console() const { return console_; }

  // These throw CallLogMismatch when the game asks for something the recording
  // does not hold at this point.
  std::int64_t NowMicros() override;
  LocalTime LocalNow() override { return log_.Local(); }
  bool NextEvent(HostEvent& event) override;
  // Headless a replay never waits; a moment sought is shown here.
  void IdleUntil(std::int64_t micros) override;
  void Present(const FrameView& frame) override;
  void WriteConsole(std::string_view text) override { console_.append(text); }
  bool ConsoleInteractive() override { return log_.Interactive(); }
  bool TakeConsoleKey() override { return log_.ConsoleKey(); }
  // A replay ends with its run; nothing is held, also when watched.
  void HoldLastScreen() override {}
  void SetWaitingForEnter(bool on) override {
    KeepPace();
    HostDecorator::SetWaitingForEnter(on);
  }
  void ShowOverlay(const HostOverlay& overlay) override {
    KeepPace();
    HostDecorator::ShowOverlay(overlay);
  }
  // The files a replay writes are its scratch folder's, never the watcher's to store.
  void FilesChanged() override {}
  // Checked against the recording, then passed on to the window watching.
  void Cue(const GameEvent& event) override;
  // Noted for the cut, then passed on to the window watching.
  void SetTextEntry(bool typing) override;

 private:
  // With a watcher: waits until the recorded moment of the last clock answer.
  void KeepPace();
  static constexpr std::int64_t kPaceSlackMicros = 1000;
  void DropWatchInput();
  std::int64_t Elapsed() const { return lastRecorded_ - firstRecorded_; }
  // Takes the viewer's seek, if any, and notes when a run unseen reaches its moment.
  void Steer();
  // The moment sought is reached: the last frame is shown whole, and the pace
  // is kept from here.
  void EndSkip();
  // The last frame presented shown whole, and its moment told.
  void ShowSkipped();

  CallLogReader log_;
  Host* watch_;
  FrameHasher hasher_;
  std::string console_;
  std::span<const std::uint64_t> expected_;
  bool checking_ = false;
  std::span<const CueMark> expectedCues_;
  bool checkingCues_ = false;
  std::size_t cuesGiven_ = 0;
  std::size_t presented_ = 0;
  std::uint64_t running_ = kFrameChainStart;
  bool endsAtCut_ = false;
  bool typing_ = false;
  bool cutDue_ = false;  // a name entry has ended since the last frame
  bool paced_ = false;
  std::int64_t recordedStart_ = 0, watchStart_ = 0;
  std::int64_t lastRecorded_ = 0;  // the last clock answer given
  bool started_ = false;
  std::int64_t firstRecorded_ = 0;  // the first clock answer given
  ReplayViewer* viewer_ = nullptr;
  bool skipping_ = false;       // running on unseen to the moment sought
  std::int64_t skipUntil_ = 0;  // that moment
  bool reached_ = false;        // the game has read a clock answer at or past it
};

}  // namespace vostek
