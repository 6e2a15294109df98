// The SDL2 backend: its parts put together (SDL itself, the window and its
// presenter, events, clock and idling, the terminal) behind the host door.

#include "backends/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>

#include "backends/overlay/help_text.h"
#include "backends/pixels/screen_copy.h"
#include "backends/sdl/console_terminal.h"
#include "backends/sdl/host_overlay.h"
#include "backends/sdl/presenter.h"
#include "backends/sdl/screenshot.h"
#include "backends/sdl/sdl_clock.h"
#include "backends/sdl/sdl_events.h"
#include "backends/sdl/sdl_gamepad.h"
#include "backends/sdl/sdl_handles.h"
#include "backends/sdl/sdl_library.h"
#include "backends/sdl/sdl_window.h"

namespace vostek {

namespace {

// How long the last screen waits before it hints that a key closes the window.
constexpr std::int64_t kCloseHintDelayMicros = 2000000;

}  // namespace

struct SdlHost::Impl {
  TimerSlack timerSlack;
  SdlLibrary library;
  PresentationChoice choice = ChoosePresentation();
  WindowPtr window = OpenWindow(choice);
  std::unique_ptr<Presenter> presenter = MakePresenter(window.get(), choice);

  EventQueue queue;
  EventPump pump;
  EventTranslator translator;
  SdlClock clock;
  SDL_Point windowedSize{};  // the window's size before full screen

  ConsoleTerminal console;
  std::optional<Gamepads> gamepads;
  ScreenCopy shown;  // the last frame presented, for the screenshot key and the overlay
  HostOverlayView overlay{LanguageOfThisProcess()};
  // The X display when the window is on X11, else null: idling waits on its connection.
  void* x11Display = nullptr;

  Impl() {
    x11Display = X11DisplayOf(window.get());
    if (library.Gamepads()) gamepads.emplace();
    SDL_ShowCursor(SDL_DISABLE);  // hidden while over the window
    SDL_StartTextInput();
    presenter->Redraw();  // black until the first frame
  }

  void Screenshot() const {
    if (shown.Empty()) return;
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    ConsoleTerminal::Write(SaveScreenshot(shown.View(), PicturesFolder(), local));
  }

  void Act(HostAction action) {
    switch (action) {
      case HostAction::None:
        break;
      case HostAction::Redraw:
        presenter->Redraw();
        break;
      case HostAction::ShowAgain:
        presenter->ShowAgain();
        break;
      case HostAction::TargetsReset:
        presenter->TargetsReset();
        break;
      case HostAction::DeviceReset:
        presenter->DeviceReset();
        break;
      case HostAction::ToggleFullScreen:
        ToggleFullScreen(window.get(), windowedSize);
        presenter->Redraw();
        break;
      case HostAction::Screenshot:
        Screenshot();
        break;
    }
  }
};

SdlHost::SdlHost() : impl_(std::make_unique<Impl>()) {}

SdlHost::~SdlHost() = default;

std::int64_t SdlHost::NowMicros() { return impl_->clock.Now(); }

LocalTime SdlHost::LocalNow() { return impl_->clock.LocalNow(); }

bool SdlHost::NextEvent(HostEvent& event) {
  Impl& s = *impl_;
  while (s.queue.Empty()) {
    s.pump.PumpIfDue(s.clock.Now(), s.gamepads.has_value());
    SDL_Event e;
    if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) {
      return false;
    }
    s.Act(s.translator.Translate(e, s.gamepads ? &*s.gamepads : nullptr, s.queue));
  }
  return s.queue.Pop(event);
}

void SdlHost::IdleUntil(std::int64_t micros) {
  impl_->pump.SetDue();  // whatever came while idling is taken in by the next NextEvent
  vostek::IdleUntil(micros, impl_->clock, impl_->x11Display);
}

void SdlHost::Present(const FrameView& frame) {
  if (impl_->overlay.Active()) {
    impl_->overlay.Present(frame, *impl_->presenter);
  } else {
    impl_->presenter->Present(frame);
  }
  impl_->shown.Take(frame);
}

void SdlHost::ShowOverlay(const HostOverlay& overlay) { impl_->overlay.Show(overlay, impl_->shown, *impl_->presenter); }

bool SdlHost::Watched() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

void SdlHost::SetTextEntry(bool on) {
  if (impl_->gamepads) impl_->gamepads->SetTextEntry(on);
}

void SdlHost::HoldLastScreen() {
  // A window of the dummy or offscreen driver is seen by nobody.
  if (!Watched()) return;
  // Keys pressed before the last screen showed are no answer to it.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
  impl_->queue.Clear();
  // The hint that a key closes the window comes a moment into the wait, once the
  // screen has been read.
  const HostOverlay wanted = impl_->overlay.Shown();
  HostOverlay first = wanted;
  first.closeHint = false;
  ShowOverlay(first);
  const std::int64_t hintAt = impl_->clock.Now() + kCloseHintDelayMicros;
  // The game's own way of waiting: events translated as ever (the window is
  // redrawn, Alt+Enter still toggles full screen), idling between them.
  for (;;) {
    HostEvent event;
    while (NextEvent(event)) {
      if (event.type == HostEvent::Type::Quit || (event.type == HostEvent::Type::KeyDown && !event.repeat)) {
        return;
      }
    }
    const std::int64_t now = impl_->clock.Now();
    if (now >= hintAt) ShowOverlay(wanted);
    IdleUntil(now < hintAt ? std::min(hintAt, now + 200000) : now + 200000);
  }
}

void SdlHost::WriteConsole(std::string_view text) { ConsoleTerminal::Write(text); }

bool SdlHost::ConsoleInteractive() { return ConsoleTerminal::Interactive(); }

bool SdlHost::TakeConsoleKey() { return impl_->console.TakeKey(); }

}  // namespace vostek
