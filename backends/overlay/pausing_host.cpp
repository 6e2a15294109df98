// The suspended machine: a clock that stands still, events held back, held keys
// let go, and the overlay that says so handed to the inner host.

#include "backends/overlay/pausing_host.h"

#include <algorithm>

namespace vostek {

namespace {
// While suspended the game still polls; it is woken this often at the most,
// and at once by any news of the inner host.
constexpr std::int64_t kSuspendedWaitMicros = 100000;
}  // namespace

PausingHost::PausingHost(Host& inner, PauseOptions options) : HostDecorator(inner), options_(options) {
  if (options_.helpAtStart) Suspend(Why::Help);
}

std::int64_t PausingHost::NowMicros() { return (suspended_ ? suspendedAt_ : Inner().NowMicros()) - suspendedTotal_; }

LocalTime PausingHost::LocalNow() {
  LocalTime t = Inner().LocalNow();
  t.atMicros = (suspended_ ? std::min(t.atMicros, suspendedAt_) : t.atMicros) - suspendedTotal_;
  return t;
}

bool PausingHost::NextEvent(HostEvent& event) {
  for (;;) {
    if (releaseCount_ > 0) {
      event = releases_[--releaseCount_];
      return true;
    }
    if (!Inner().NextEvent(event)) break;
    if (event.type == HostEvent::Type::Quit) return true;  // closing the window ends even a suspended run
    if (TakeForPause(event)) continue;
    NoteHeld(event);
    UpdateCue();
    return true;
  }
  UpdateCue();
  return false;
}

bool PausingHost::TakeForPause(const HostEvent& event) {
  switch (event.type) {
    case HostEvent::Type::FocusLost:
      if (options_.pauseOnFocusLoss && !suspended_) Suspend(Why::Focus);
      return true;
    case HostEvent::Type::FocusGained:
      return true;  // a key goes on, so that the click that brought the focus back is no key
    case HostEvent::Type::KeyUp: {
      auto* const end = swallowed_.begin() + static_cast<std::ptrdiff_t>(swallowedCount_);
      auto* const found = std::find(swallowed_.begin(), end, event.physical);
      if (found != end) {
        *found = swallowed_[--swallowedCount_];
        return true;
      }
      return suspended_;
    }
    case HostEvent::Type::Text:
      if (swallowText_) {
        swallowText_ = false;
        return true;
      }
      return suspended_;
    case HostEvent::Type::KeyDown: {
      swallowText_ = false;
      const bool own = event.key == HostKey::F1 || event.key == HostKey::Pause;
      if (event.repeat) return suspended_ || own;
      if (suspended_) {
        Resume();
      } else if (event.key == HostKey::F1) {
        Suspend(Why::Help);
      } else if (event.key == HostKey::Pause) {
        Suspend(Why::Pause);
      } else {
        return false;
      }
      Swallow(event.physical);
      swallowText_ = event.key == HostKey::Character;
      return true;
    }
    case HostEvent::Type::Quit:
      break;
  }
  return false;
}

void PausingHost::NoteHeld(const HostEvent& event) {
  auto* const end = held_.begin() + static_cast<std::ptrdiff_t>(heldCount_);
  auto* const found = std::find(held_.begin(), end, event.physical);
  if (event.type == HostEvent::Type::KeyDown && !event.repeat && found == end && heldCount_ < kMaxKeys) {
    held_[heldCount_++] = event.physical;
  } else if (event.type == HostEvent::Type::KeyUp && found != end) {
    *found = held_[--heldCount_];
  }
}

void PausingHost::Swallow(int physical) {
  auto* const end = swallowed_.begin() + static_cast<std::ptrdiff_t>(swallowedCount_);
  if (std::find(swallowed_.begin(), end, physical) == end && swallowedCount_ < kMaxKeys) {
    swallowed_[swallowedCount_++] = physical;
  }
}

void PausingHost::Suspend(Why why) {
  if (!suspended_) {
    suspended_ = true;
    suspendedAt_ = Inner().NowMicros();
    // The keys held now are let go at the moment the machine stops, so that none
    // repeats after it goes on; their real release then goes to nobody.
    for (std::size_t i = 0; i < heldCount_; ++i) {
      HostEvent release;
      release.type = HostEvent::Type::KeyUp;
      release.physical = held_[i];
      releases_[releaseCount_++] = release;
      Swallow(held_[i]);
    }
    heldCount_ = 0;
  }
  overlay_.helpCard = why == Why::Help;
  overlay_.paused = why != Why::Help;
  Show();
}

void PausingHost::Resume() {
  suspendedTotal_ += Inner().NowMicros() - suspendedAt_;
  suspended_ = false;
  overlay_.helpCard = false;
  overlay_.paused = false;
  Show();
}

void PausingHost::UpdateCue() {
  const bool due = waitingForEnter_ && NowMicros() >= cueAt_;
  if (due != overlay_.enterCue) {
    overlay_.enterCue = due;
    Show();
  }
}

void PausingHost::Show() { Inner().ShowOverlay(overlay_); }

void PausingHost::SetWaitingForEnter(bool on) {
  waitingForEnter_ = on;
  cueAt_ = NowMicros() + options_.enterCueDelayMicros;
  UpdateCue();
  Inner().SetWaitingForEnter(on);
}

void PausingHost::IdleUntil(std::int64_t micros) {
  if (suspended_) {
    Inner().IdleUntil(Inner().NowMicros() + kSuspendedWaitMicros);
    return;
  }
  std::int64_t until = micros;
  if (waitingForEnter_ && !overlay_.enterCue) until = std::min(until, cueAt_);
  Inner().IdleUntil(until + suspendedTotal_);
  UpdateCue();
}

void PausingHost::WriteConsole(std::string_view text) {
  if (suspended_) Resume();
  Inner().WriteConsole(text);
}

void PausingHost::HoldLastScreen() {
  if (suspended_) Resume();
  waitingForEnter_ = false;
  UpdateCue();
  Inner().HoldLastScreen();
}

}  // namespace vostek
