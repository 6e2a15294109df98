#pragma once
// The host's time: microseconds on SDL's performance counter since the host
// opened, the wall clock's local time, and idling until a time or the window
// system's news without spinning.

#include <cstdint>

#include "platform/host/host.h"

namespace vostek {

class SdlClock {
 public:
  SdlClock();
  // Microseconds since the clock was made.
  std::int64_t Now() const;
  // The local date and time of day now, stamped with Now().
  LocalTime LocalNow() const;

 private:
  std::uint64_t origin_, hz_;
};

// This thread's timer slack (how much later than asked the kernel may end a
// sleep) held at 50 us while it lives, so that idling wakes promptly even where
// a parent process set it higher. Affects this thread alone.
class TimerSlack {
 public:
  TimerSlack();
  ~TimerSlack();
  TimerSlack(const TimerSlack&) = delete;
  TimerSlack& operator=(const TimerSlack&) = delete;

 private:
  int saved_;
};

// Sleeps until `micros` on `clock` or until the window system has news. With
// `x11Display` (an Xlib Display*, not null) it waits on that display's
// connection directly: SDL's own event wait wakes itself by sending an X event
// to the window from a second connection, and one still on its way when the
// window is destroyed (as after a close) makes Xlib end the program with exit
// code 1. There the window system's news is not taken in first: the events
// pumped when the wake-up began were all taken, news that came since waits on
// the connection and ends the wait at once, and what Xlib read meanwhile is
// looked at without a system call; so one wake-up pumps once.
void IdleUntil(std::int64_t micros, const SdlClock& clock, void* x11Display);

}  // namespace vostek
