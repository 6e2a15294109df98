#pragma once
// The one door to the machine the game runs on. The backends stand behind it
// (backends/): SdlHost (a real window, keyboard and wall clock), ScriptedHost
// (virtual time, keys from a script, frames kept in memory), WebHost (a canvas
// on a web page), and the RecordingHost and ReplayHost that wrap another host.
// The platform services see only this.

#include <cstdint>
#include <string_view>

#include "platform/host/frame.h"

namespace vostek {

// Keys the platform tells apart. Keys that produce a character arrive as Character
// key events followed by a Text event with the character.
enum class HostKey : std::uint8_t {
  Unknown,
  Character,
  Enter,
  KeypadEnter,
  Backspace,
  Escape,
  Tab,
  Left,
  Right,
  Up,
  Down,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  Keypad5,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Pause,  // the host's own key (it pauses the machine); the game never sees it
};

struct HostEvent {
  // FocusLost and FocusGained: the window lost or regained the keyboard; only the
  // host's pause (backends/overlay/pausing_host.h) listens to them.
  enum class Type : std::uint8_t { KeyDown, KeyUp, Text, Quit, FocusLost, FocusGained };
  Type type = Type::KeyDown;
  HostKey key = HostKey::Unknown;  // KeyDown, KeyUp
  int physical = 0;                // host's id of the physical key, pairs KeyDown with KeyUp
  bool repeat = false;             // host auto-repeat; the platform ignores these
  char32_t character = 0;          // Text: one Unicode character
};

// What a host draws over or beside the game's picture, never into the game's
// display: the game cannot see it, and its pictures and recordings stay exact.
struct HostOverlay {
  bool helpCard = false;      // the help card over the dimmed picture
  bool paused = false;        // the small "paused" mark
  bool enterCue = false;      // the mark saying that the game waits for Enter
  bool ratFromLeft = false;   // the first rounds' cue: a rat comes in from the left
  bool ratFromRight = false;  // ... from the right
  bool closeHint = false;     // the hint that a key closes the last screen
  friend bool operator==(const HostOverlay&, const HostOverlay&) = default;
};

// What the game tells its host as it happens (Host::Cue), at the moments its
// steps already have. A host may answer with a sound or a drawn cue; the game
// reads nothing back.
enum class GameCue : std::uint8_t {
  Shot = 1,        // a shot is fired: its muzzle flash is on the screen
  Hit,             // a hit target shows its hit sprite
  Escape,          // a target got away
  GroundTargetIn,  // a ground target comes in
  Caught,          // a ground target reached the gun: the round is over
  TimeUp,          // the round's three minutes ran out
  BonusStep,       // one point of the bonus counted up
  Farewell,        // the farewell is on the screen and waits for its key
};
inline constexpr int kGameCueCount = 8;

struct GameEvent {
  GameCue cue = GameCue::Shot;
  // For Hit, Escape and GroundTargetIn the target's kind: 1 the top row, 2 the
  // second row, 3 a ground target from the left, 4 one from the right; else 0.
  std::uint8_t kind = 0;
  friend bool operator==(const GameEvent&, const GameEvent&) = default;
};

struct CivilDate {
  int year = 1997, month = 1, day = 1;
  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

// The local date and time of day at the host moment `atMicros`.
struct LocalTime {
  CivilDate date;
  std::int64_t microsSinceMidnight = 0;
  std::int64_t atMicros = 0;
};

class Host {
 public:
  virtual ~Host() = default;

  // Monotonic clock in microseconds from an arbitrary origin.
  virtual std::int64_t NowMicros() = 0;
  virtual LocalTime LocalNow() = 0;

  // Takes the next pending input event; false when there is none.
  virtual bool NextEvent(HostEvent& event) = 0;
  // Sleeps until `micros` on the monotonic clock or until input arrives.
  virtual void IdleUntil(std::int64_t micros) = 0;
  // Shows a whole frame. Never waits for the display.
  virtual void Present(const FrameView& frame) = 0;

  // Standard output, unbuffered.
  virtual void WriteConsole(std::string_view text) = 0;
  // True when neither standard input nor standard output is redirected.
  virtual bool ConsoleInteractive() = 0;
  // Takes one key pressed in the terminal, if any (for the fatal error key wait).
  virtual bool TakeConsoleKey() = 0;

  // The end of a run: keeps the last presented picture on view until a key is
  // newly pressed or the window is closed, as a DOS screen kept its text after
  // the program ended. Returns at once where nobody watches.
  virtual void HoldLastScreen() = 0;

  // The game has written files in its folder (the score file). A host that keeps
  // the folder somewhere else stores it now; the desktop hosts have nothing to do.
  virtual void FilesChanged() {}

  // The game reads a typed line from now on (true) or no longer (false): a host
  // keeps input that is not a keyboard's (a gamepad's buttons) from typing. The
  // game sees no answer.
  virtual void SetTextEntry(bool /*typing*/) {}

  // The game waits for Enter from now on (true) or no longer (false). A host may
  // show a cue; the game sees no answer.
  virtual void SetWaitingForEnter(bool /*on*/) {}

  // Draws `overlay` over the picture on view from now on, until the next call.
  virtual void ShowOverlay(const HostOverlay& /*overlay*/) {}

  // The game tells what just happened (see GameCue). The game sees no answer.
  virtual void Cue(const GameEvent& /*event*/) {}
};

}  // namespace vostek
