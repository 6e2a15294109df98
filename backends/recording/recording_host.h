#pragma once
// A host in front of another that passes every call on and logs every answer the
// game sees (clock, local time, events, console state). Since the game's only
// outside inputs are these answers and its folder's files, the log and the score
// file it started with make the run again exactly. It also hashes every frame
// presented, and keeps the frames themselves when asked.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "backends/pixels/screen_copy.h"
#include "backends/recording/frame_log.h"
#include "backends/recording/recording.h"
#include "platform/host/host_decorator.h"

namespace vostek {

// Where a run may be cut and still be proven: at the first frame presented
// after a name entry ended (a round's result has been entered by then), with
// what the recording holds up to there.
struct RunCut {
  std::size_t number = 0;     // 1 for the first name entry's
  std::size_t callBytes = 0;  // of the call log
  std::size_t frames = 0;     // presented, that frame the last
  std::size_t cues = 0;       // given before it
  std::uint64_t consoleHash = kFnvOffset;
  std::uint64_t screenHash = 0;  // ScreenCopy::Hash of that frame
};

class RecordingHost : public HostDecorator {
 public:
  // `keepFrames`: keep every frame whole (for the pictures of a replay that differs).
  explicit RecordingHost(Host& inner, bool keepFrames = false);

  // The running hash after each frame presented.
  const std::vector<std::uint64_t>& FrameHashes() const { return frameHashes_; }
  // The kept frames (FrameLogWriter); empty when not kept. Ends the frame log.
  std::vector<std::uint8_t> TakeFrames();

  const CallLogWriter& Log() const { return log_; }
  // The game's cues so far, each with the number of frames presented before it.
  const std::vector<CueMark>& Cues() const { return cues_; }
  const ScreenCopy& LastFrame() const { return hasher_.Last(); }
  std::uint64_t ConsoleHash() const { return consoleHash_; }
  // The latest place the run may be cut at; none before the first name entry's end.
  const std::optional<RunCut>& LastCut() const { return lastCut_; }
  // Called at each new place to cut, once the frame is presented.
  void OnCut(std::function<void()> cut) { onCut_ = std::move(cut); }

  std::int64_t NowMicros() override;
  LocalTime LocalNow() override;
  bool NextEvent(HostEvent& event) override;
  void Present(const FrameView& frame) override;
  void WriteConsole(std::string_view text) override;
  bool ConsoleInteractive() override;
  bool TakeConsoleKey() override;
  void Cue(const GameEvent& event) override;
  void SetTextEntry(bool typing) override;

 private:
  CallLogWriter log_;
  FrameHasher hasher_;
  std::uint64_t consoleHash_ = kFnvOffset;
  std::uint64_t running_ = kFrameChainStart;
  std::vector<std::uint64_t> frameHashes_;
  std::vector<CueMark> cues_;
  std::unique_ptr<FrameLogWriter> frames_;
  bool typing_ = false;
  bool cutDue_ = false;  // a name entry has ended since the last frame
  std::optional<RunCut> lastCut_;
  std::function<void()> onCut_;
};

}  // namespace vostek
