// The performance counter as microseconds, the local time, and the idle wait.

#include "backends/sdl/sdl_clock.h"

#include <SDL.h>
#include <poll.h>
#include <sys/prctl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <limits>

// Last: Xlib's macros (None, Bool) would clash with names above.
#include <SDL_syswm.h>

namespace vostek {

namespace {

constexpr unsigned long kSlackNanos = 50000;

void SleepMicros(std::int64_t micros) {
  timespec rest{static_cast<std::time_t>(micros / 1000000), static_cast<long>(micros % 1000000) * 1000};
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

}  // namespace

SdlClock::SdlClock() : origin_(SDL_GetPerformanceCounter()), hz_(SDL_GetPerformanceFrequency()) {}

std::int64_t SdlClock::Now() const {
  const std::uint64_t ticks = SDL_GetPerformanceCounter() - origin_;
  const std::uint64_t seconds = ticks / hz_;
  const std::uint64_t rest = ticks % hz_;
  return static_cast<std::int64_t>(seconds * 1000000u + rest * 1000000u / hz_);
}

LocalTime SdlClock::LocalNow() const {
  using namespace std::chrono;
  const auto wall = system_clock::now();
  LocalTime result;
  result.atMicros = Now();
  const auto wholeSeconds = floor<seconds>(wall);
  const std::time_t t = system_clock::to_time_t(wholeSeconds);
  std::tm local{};
  localtime_r(&t, &local);
  const auto subsecond = duration_cast<microseconds>(wall - wholeSeconds).count();
  const int second = std::min(local.tm_sec, 59);  // a leap second counts as the last one
  result.date = CivilDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  result.microsSinceMidnight =
      ((static_cast<std::int64_t>(local.tm_hour) * 60 + local.tm_min) * 60 + second) * 1000000 + subsecond;
  return result;
}

TimerSlack::TimerSlack() : saved_(prctl(PR_GET_TIMERSLACK, 0UL, 0UL, 0UL, 0UL)) {
  prctl(PR_SET_TIMERSLACK, kSlackNanos, 0UL, 0UL, 0UL);
}

TimerSlack::~TimerSlack() {
  if (saved_ > 0) {
    prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(saved_), 0UL, 0UL, 0UL);
  }
}

void IdleUntil(std::int64_t micros, const SdlClock& clock, void* x11Display) {
  if (micros <= clock.Now()) {
    return;
  }
  if (x11Display == nullptr) {
    // Everything the window system holds is taken in first, so that news
    // already there ends the idling at once; the time left is reckoned only
    // after that, as taking it in may itself take a while.
    SDL_PumpEvents();
  }
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE) {
    return;
  }
#if defined(SDL_VIDEO_DRIVER_X11)
  if (x11Display != nullptr && XEventsQueued(static_cast<::Display*>(x11Display), QueuedAlready) > 0) {
    return;  // read by Xlib (with a reply) since the pump: the next pump takes it
  }
#endif
  const std::int64_t remaining = micros - clock.Now();
  if (remaining <= 0) {
    return;
  }
  if (x11Display == nullptr) {
    // SDL waits in whole milliseconds: it takes those, a precise sleep the rest.
    const std::int64_t wholeMs = std::min<std::int64_t>(remaining / 1000, std::numeric_limits<int>::max());
    if (wholeMs > 0 && SDL_WaitEventTimeout(nullptr, static_cast<int>(wholeMs)) == 1) {
      return;
    }
    const std::int64_t rest = micros - clock.Now();
    if (rest > 0) {
      SleepMicros(rest);
    }
    return;
  }
  // The connection's news is all taken in, so a readable socket is the only
  // news there can be. To the microsecond: the kernel ends the wait at most the
  // timer slack late.
  const timespec timeout{static_cast<std::time_t>(remaining / 1000000), static_cast<long>(remaining % 1000000) * 1000};
  int fd = -1;
#if defined(SDL_VIDEO_DRIVER_X11)
  fd = ConnectionNumber(static_cast<::Display*>(x11Display));
#endif
  pollfd connection{fd, POLLIN, 0};
  ppoll(&connection, 1, &timeout, nullptr);
}

}  // namespace vostek
