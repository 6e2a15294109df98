#pragma once
// The machine services the game polls: keyboard, the 16-bit tick count, the time of
// day and date, random numbers. Every polling call is a yield point: host events are
// pumped there, the screen is presented when it changed and a refresh is due, and
// when the game is spinning the host idles until the next tick or input.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos_clock.h"
#include "platform/host/host.h"
#include "platform/keyboard.h"
#include "platform/random.h"

namespace vostek {

class Display;

// Thrown when the player closes the window or the program ends normally: unwinds
// the game to the entry point, which exits with `code`.
struct ProgramEnd {
  int code = 0;
  // The player closed the window (rather than the farewell ending the run): the
  // program ends at once, without holding the last screen.
  bool windowClosed = false;
};

// What the game reads from the machine, told to whoever watches a run from
// outside (a replay working out what was played). The game cannot see it: the
// machine answers the same with or without one, and asks its host nothing more.
class MachineWatcher {
 public:
  enum class ClockRead : std::uint8_t { TickCount, TimeOfDay };
  virtual ~MachineWatcher() = default;
  // Every PollKey's answer, the empty text included.
  virtual void KeyTaken(const KeyText& key) = 0;
  // Every reading of the clock, as the count of ticks since midnight that its
  // answer comes from (the tick word is its low half, the time of day its
  // hundredths).
  virtual void ClockReadAt(ClockRead read, std::uint32_t ticks) = 0;
};

// How promptly the game saw each new tick (measured at yield points).
struct TickTiming {
  std::int64_t ticks = 0;
  std::int64_t maxLateMicros = 0;
  std::int64_t lateOver2ms = 0;
};

class Machine {
 public:
  Machine(Host& host, Display& display);

  // One KeyText, or the empty text when no key is waiting. Never waits.
  KeyText PollKey();
  // Applies the typematic setting that the stored key-repeat routine asks for.
  void SetFastKeyRepeat(std::span<const std::uint8_t> routine);
  std::uint16_t ReadTickCount();
  std::uint16_t TicksSince(std::uint16_t earlier) { return static_cast<std::uint16_t>(ReadTickCount() - earlier); }
  // Waits until the tick count changes, polling nothing.
  void WaitOneTick();
  float TimeOfDay();
  void SetTimeOfDay(std::string_view text);
  std::string DateText();
  float NextRandom() { return random_.NextRandom(); }
  void Randomize(float seed) { random_.Randomize(seed); }

  // A yield point for work that polls nothing but that the player watches (the
  // palette loading): pumps the host's events, so keys wait in the buffer for the
  // next PollKey and a closed window ends the run; presents the screen when it
  // changed and a refresh is due; idles until `untilMicros` on the host's clock.
  void PauseUntil(std::int64_t untilMicros);
  // Presents the screen now if it changed (used before blocking ends).
  void Present();
  void WriteConsole(std::string_view text) { host_.WriteConsole(text); }
  // Tells the host that a typed line is being read (see Host::SetTextEntry).
  void SetTextEntry(bool on) { host_.SetTextEntry(on); }
  // Tells the host what just happened (see Host::Cue); the game reads nothing back.
  void Cue(GameCue cue, std::uint8_t kind = 0) { host_.Cue(GameEvent{cue, kind}); }
  Host& GetHost() { return host_; }
  Keyboard& GetKeyboard() { return keyboard_; }
  RandomGenerator& Random() { return random_; }
  DosClock& Clock() { return clock_; }
  const TickTiming& Timing() const { return timing_; }
  // The tick count the game read last (no yield point).
  std::uint16_t LastTickRead() const { return lastTick_; }
  // Tells `watcher` (none: nobody) what the game reads from now on.
  void Watch(MachineWatcher* watcher) { watcher_ = watcher; }

 private:
  void Pump();
  void MaybePresent(std::int64_t now);
  void Idle();
  void NoteProgress(bool progressed);
  bool TickMoved();

  Host& host_;
  Display& display_;
  Keyboard keyboard_;
  DosClock clock_;
  RandomGenerator random_;
  std::uint16_t lastTick_ = 0;
  std::uint32_t lastTicks_ = 0;  // the whole count lastTick_ is the low half of
  MachineWatcher* watcher_ = nullptr;
  int spins_ = 0;
  std::int64_t tickDue_ = 0;
  TickTiming timing_;
  std::uint64_t presentedVersion_ = 0;
  std::int64_t nextRefresh_ = 0;
};

std::string UpperCase(std::string_view text);

// Polls until Enter (the one-byte KeyText 13, from either keyboard); every other
// key read meanwhile is dropped. With `hostCue` the host is told of the wait
// and may show a cue (Host::SetWaitingForEnter); the game sees no difference.
void WaitForEnter(Machine& machine, bool hostCue = true);

}  // namespace vostek
