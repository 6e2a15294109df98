#pragma once
// A host in front of another that can suspend the machine, as a laptop is
// suspended: the Pause key, F1 (which also shows the help card) and, unless
// turned off, the window losing the keyboard stop the clock that the game sees
// and hold back every event until a key is pressed; that key goes to nobody.
// The game cannot tell: a round loses no time, and a recording made in front of
// this host replays exactly. It also shows the cue that the game waits for
// Enter a moment after the wait begins. What it shows, it hands to the inner
// host as a HostOverlay.

#include <array>
#include <cstdint>

#include "platform/host/host_decorator.h"

namespace vostek {

struct PauseOptions {
  bool pauseOnFocusLoss = true;
  // The help card from the start (a first start, before the score file exists).
  bool helpAtStart = false;
  // How long the game waits for Enter before the cue shows, in game time.
  std::int64_t enterCueDelayMicros = 2000000;
};

class PausingHost : public HostDecorator {
 public:
  PausingHost(Host& inner, PauseOptions options);

  bool Suspended() const { return suspended_; }
  const HostOverlay& Overlay() const { return overlay_; }
  // Host time the machine has spent suspended so far.
  std::int64_t SuspendedMicros() const { return suspendedTotal_; }

  // The game's clock: the inner host's, less the time spent suspended, and
  // standing still while suspended.
  std::int64_t NowMicros() override;
  LocalTime LocalNow() override;
  // The inner host's events, less those the pause takes for itself: F1, Pause,
  // focus changes, and everything while suspended. Keys held when the machine is
  // suspended are let go first.
  bool NextEvent(HostEvent& event) override;
  // While suspended, waits for the inner host's news alone.
  void IdleUntil(std::int64_t micros) override;
  // The game writes while suspended only where it never polls on the way, as a
  // report of a failure at the start: the card then makes way for it.
  void WriteConsole(std::string_view text) override;
  void HoldLastScreen() override;
  void SetWaitingForEnter(bool on) override;

 private:
  enum class Why { Help, Pause, Focus };
  void Suspend(Why why);
  void Resume();
  void UpdateCue();
  void Show();
  // The event is the pause's own (or comes while suspended) and is kept back.
  bool TakeForPause(const HostEvent& event);
  void NoteHeld(const HostEvent& event);
  void Swallow(int physical);

  PauseOptions options_;
  bool suspended_ = false;
  std::int64_t suspendedAt_ = 0;     // inner time the suspension began
  std::int64_t suspendedTotal_ = 0;  // inner time of the suspensions that ended
  HostOverlay overlay_;
  bool waitingForEnter_ = false;
  std::int64_t cueAt_ = 0;  // game time the cue is due
  // Physical keys held down as the game saw them; let go at a suspension.
  static constexpr std::size_t kMaxKeys = 16;
  std::array<int, kMaxKeys> held_{};
  std::size_t heldCount_ = 0;
  // Physical keys whose release the game must not see (their press it did not).
  std::array<int, kMaxKeys> swallowed_{};
  std::size_t swallowedCount_ = 0;
  bool swallowText_ = false;  // the text of a key press kept back follows it
  // Key releases made up at a suspension, handed out before any other event.
  std::array<HostEvent, kMaxKeys> releases_{};
  std::size_t releaseCount_ = 0;
};

}  // namespace vostek
