#pragma once
// SDL's events as host events: the queue they wait in, the pumping of the window
// system's news, and the translation of keys, text, gamepads and the window's
// own events; what an event asks of the host itself is handed back.

#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "backends/sdl/sdl_gamepad.h"
#include "platform/host/host.h"

namespace vostek {

// Host events waiting to be taken, oldest first.
class EventQueue {
 public:
  // One text event gives at most 32 code points, and the queue is drained
  // before the next SDL event is read, so it cannot overflow.
  static constexpr std::size_t kSize = 64;
  void Push(const HostEvent& event);
  bool Pop(HostEvent& event);
  bool Empty() const { return count_ == 0; }
  void Clear() { count_ = 0; }

 private:
  std::array<HostEvent, kSize> events_{};
  std::size_t head_ = 0, count_ = 0;
};

// The game asks for events several times on each wake-up, microseconds apart;
// taking in the window system's news costs system calls each time, so it is
// taken in once on waking and then at most once a millisecond. Idling takes it
// all in before it waits, so no news is left waiting by this. Plugged-in pads
// are still read on every call: idling waits on the window system alone.
class EventPump {
 public:
  void PumpIfDue(std::int64_t now, bool gamepads);
  // After idling: whatever came meanwhile is taken in by the next pump.
  void SetDue() { due_ = true; }

 private:
  static constexpr std::int64_t kPumpMicros = 1000;
  bool due_ = true;
  std::int64_t lastMicros_ = 0;
};

// What an event asks of the host beside the host events it gives.
enum class HostAction { None, Redraw, ShowAgain, TargetsReset, DeviceReset, ToggleFullScreen, Screenshot };

class EventTranslator {
 public:
  // Puts what `e` means for the game into `queue`. Alt+Enter and Print Screen
  // are the host's own keys, never passed on; pads are translated where
  // `gamepads` is given.
  HostAction Translate(const SDL_Event& e, Gamepads* gamepads, EventQueue& queue);

 private:
  int swallowedScancode_ = -1;  // the Enter of an Alt+Enter, until it is released
  // SDL's text events carry no repeat flag; they follow the key-down that made
  // them, so they take its flag.
  bool keyDownRepeated_ = false;
};

}  // namespace vostek
