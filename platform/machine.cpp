// The machine services: keys, the tick count, the time of day and presenting frames.
#include "platform/machine.h"

#include <algorithm>

#include "platform/display.h"
#include "platform/fatal_error.h"
#include "platform/key_codes.h"
#include "platform/key_repeat_routine.h"

namespace vostek {

namespace {
constexpr std::int64_t kRefreshMicros = 1000000 / 70;  // the VGA's 70 Hz
// Polling calls in a row without a key or a tick change before the host idles.
constexpr int kSpinsBeforeIdle = 2;
}  // namespace

Machine::Machine(Host& host, Display& display) : host_(host), display_(display), clock_(host.LocalNow()) {
  lastTicks_ = clock_.Ticks(host_.NowMicros());
  lastTick_ = static_cast<std::uint16_t>(lastTicks_);
}

void Machine::Pump() {
  const std::int64_t now = host_.NowMicros();
  HostEvent event;
  while (host_.NextEvent(event)) {
    if (event.type == HostEvent::Type::Quit) throw ProgramEnd{0, true};
    keyboard_.Feed(event, now);
  }
  keyboard_.Repeat(now);
  MaybePresent(now);
}

void Machine::MaybePresent(std::int64_t now) {
  if (display_.Version() == presentedVersion_ || now < nextRefresh_) return;
  host_.Present(display_.View());
  presentedVersion_ = display_.Version();
  nextRefresh_ = now + kRefreshMicros;
}

void Machine::Present() {
  host_.Present(display_.View());
  presentedVersion_ = display_.Version();
  nextRefresh_ = host_.NowMicros() + kRefreshMicros;
}

void Machine::Idle() {
  const std::int64_t now = host_.NowMicros();
  std::int64_t until = std::min(clock_.NextTickMicros(now), keyboard_.NextRepeatMicros());
  if (display_.Version() != presentedVersion_) until = std::min(until, std::max(now, nextRefresh_));
  host_.IdleUntil(until);
}

void Machine::PauseUntil(std::int64_t untilMicros) {
  Pump();
  for (std::int64_t now = host_.NowMicros(); now < untilMicros; now = host_.NowMicros()) {
    std::int64_t until = std::min(untilMicros, keyboard_.NextRepeatMicros());
    if (display_.Version() != presentedVersion_) until = std::min(until, std::max(now, nextRefresh_));
    host_.IdleUntil(until);
    Pump();
  }
  tickDue_ = 0;  // a tick that passed during the pause is no measure of promptness
}

void Machine::NoteProgress(bool progressed) { spins_ = progressed ? 0 : spins_ + 1; }

bool Machine::TickMoved() {
  const std::uint32_t ticks = clock_.Ticks(host_.NowMicros());
  const auto tick = static_cast<std::uint16_t>(ticks);
  if (tick == lastTick_) return false;
  // Measured only while the game was waiting for the tick, not while it worked.
  const std::int64_t late = host_.NowMicros() - tickDue_;
  if (tickDue_ > 0 && late >= 0 && spins_ > 0) {
    timing_.ticks++;
    timing_.maxLateMicros = std::max(timing_.maxLateMicros, late);
    if (late > 2000) timing_.lateOver2ms++;
  }
  lastTick_ = tick;
  lastTicks_ = ticks;
  tickDue_ = clock_.NextTickMicros(host_.NowMicros());
  return true;
}

// The idle comes at the start of a call that follows calls which found nothing:
// idling after a read but before returning it would let the tick that a new
// frame is about to read pass by unseen.
KeyText Machine::PollKey() {
  if (spins_ >= kSpinsBeforeIdle && keyboard_.Empty()) Idle();
  Pump();
  if (!keyboard_.Empty()) {
    TickMoved();
    NoteProgress(true);
    KeyText key = keyboard_.Take();
    if (watcher_ != nullptr) watcher_->KeyTaken(key);
    return key;
  }
  NoteProgress(TickMoved());
  if (watcher_ != nullptr) watcher_->KeyTaken({});
  return {};
}

std::uint16_t Machine::ReadTickCount() {
  if (spins_ >= kSpinsBeforeIdle) Idle();
  Pump();
  NoteProgress(TickMoved());
  if (watcher_ != nullptr) watcher_->ClockReadAt(MachineWatcher::ClockRead::TickCount, lastTicks_);
  return lastTick_;
}

void Machine::WaitOneTick() {
  const std::uint16_t start = ReadTickCount();
  while (TicksSince(start) == 0) {
  }
}

void Machine::SetFastKeyRepeat(std::span<const std::uint8_t> routine) {
  // The stored routine is read, never run: its BIOS call is applied to the
  // emulated keyboard. The host's own repeat setting is left alone.
  if (const auto typematic = RecogniseKeyRepeatRoutine(routine)) keyboard_.SetTypematic(*typematic);
}

float Machine::TimeOfDay() {
  const std::int64_t now = host_.NowMicros();
  const ClockReading reading = clock_.Reading(now);
  // The same moment read again: the count the reading came from.
  if (watcher_ != nullptr) watcher_->ClockReadAt(MachineWatcher::ClockRead::TimeOfDay, clock_.Ticks(now));
  return TimeOfDayValue(reading);
}

void Machine::SetTimeOfDay(std::string_view text) {
  ClockReading reading;
  if (!ParseTimeText(text, reading)) RaiseFatalError(error::kIllegalFunctionCall);
  clock_.Set(reading, host_.NowMicros());
  tickDue_ = 0;  // the count jumped: the next change is no measure of promptness
}

std::string Machine::DateText() { return DateTextOf(clock_.Date(host_.NowMicros())); }

void WaitForEnter(Machine& machine, bool hostCue) {
  // The host is told, so that it may show that the game waits (and stops
  // showing it however the wait ends); the game's own loop is unchanged.
  struct Waiting {
    Host* host;
    explicit Waiting(Host* h) : host(h) {
      if (host != nullptr) host->SetWaitingForEnter(true);
    }
    ~Waiting() {
      if (host != nullptr) host->SetWaitingForEnter(false);
    }
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;
  } waiting(hostCue ? &machine.GetHost() : nullptr);
  while (machine.PollKey() != key::kEnterText) {
  }
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  }
  return out;
}

}  // namespace vostek
