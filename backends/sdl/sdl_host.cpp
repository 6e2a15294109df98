// The SDL2 backend: the window and its events, the wall clock and idling, with
// presentation and the terminal in their own parts.

#include "backends/sdl/sdl_host.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "backends/pixels/screen_copy.h"
#include "backends/sdl/console_terminal.h"
#include "backends/sdl/screenshot.h"
#include "backends/sdl/sdl_gamepad.h"
#include "backends/sdl/sdl_handles.h"
#include "backends/sdl/sdl_keys.h"
#include "backends/sdl/sdl_presenter.h"
#include "platform/host/utf8.h"

namespace vostek {

namespace {

bool Named(const char* variable) { return variable != nullptr && *variable != '\0'; }

[[noreturn]] void ThrowNoDisplay() {
  throw std::runtime_error(
      "The window could not be opened: no display (DISPLAY is not set, or no X server answers there)");
}

// A value as a D-Bus address writes it: bytes other than a few safe ones as %XX.
std::string DbusEscaped(std::string_view value) {
  std::string out;
  for (const char c : value) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
                       c == '_' || c == '/' || c == '.' || c == '*';
    if (plain) {
      out += c;
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02x", static_cast<unsigned char>(c));
      out += hex;
    }
  }
  return out;
}

// SDL talks to the session bus (the screen saver, input methods). With no bus
// address in the environment, the D-Bus library would start one by running
// dbus-launch, found through PATH: the game starts no programs. The user's own
// bus at $XDG_RUNTIME_DIR/bus is named instead where there is one, else an
// address that connects nowhere. An address the user set is left alone.
void KeepDbusFromLaunching() {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return;
  std::string address = "disabled:";
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime == '/') {
    const std::string bus = std::string(runtime) + "/bus";
    struct stat st {};
    if (::lstat(bus.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid())
      address = "unix:path=" + DbusEscaped(bus);
  }
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 0);
}

struct SdlLibrary {
  SdlLibrary() {
    // Without a display SDL falls back to a window nobody can see, which would
    // wait for ever for a key; only a video driver named by the user may be
    // such a one. With no display named at all SDL is not even asked.
    const bool driverNamed = SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr;
    if (!driverNamed && !Named(std::getenv("DISPLAY")) && !Named(std::getenv("WAYLAND_DISPLAY"))) {
      ThrowNoDisplay();
    }
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    KeepDbusFromLaunching();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      ThrowSdlError("SDL could not start");
    }
    const std::string_view driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
    if (!driverNamed && (driver == "offscreen" || driver == "dummy" || driver.empty())) {
      SDL_Quit();
      ThrowNoDisplay();
    }
    // Gamepads are welcome, not needed: without them the game plays on the keyboard.
    gamepads = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  }
  ~SdlLibrary() { SDL_Quit(); }
  SdlLibrary(const SdlLibrary&) = delete;
  SdlLibrary& operator=(const SdlLibrary&) = delete;
  bool gamepads = false;
};

// The default window: the largest of 2, 3 or 4 times 320x240 that fits the
// desktop's usable area, else 640x480.
SDL_Point DefaultWindowSize() {
  SDL_Rect usable{};
  int factor = 4;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    while (factor > 2 && (320 * factor > usable.w || 240 * factor > usable.h)) {
      --factor;
    }
  }
  return {320 * factor, 240 * factor};
}

constexpr std::size_t kQueueSize = 64;  // one text event gives at most 32 code points

// This thread's timer slack (how much later than asked the kernel may end a
// sleep) held at 50 us while the host lives, so that idling wakes promptly even
// where a parent process set it higher. Affects this thread alone.
class TimerSlack {
 public:
  TimerSlack() : saved_(prctl(PR_GET_TIMERSLACK, 0UL, 0UL, 0UL, 0UL)) {
    prctl(PR_SET_TIMERSLACK, kSlackNanos, 0UL, 0UL, 0UL);
  }
  ~TimerSlack() {
    if (saved_ > 0) {
      prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(saved_), 0UL, 0UL, 0UL);
    }
  }
  TimerSlack(const TimerSlack&) = delete;
  TimerSlack& operator=(const TimerSlack&) = delete;

 private:
  static constexpr unsigned long kSlackNanos = 50000;
  int saved_;
};

void SleepMicros(std::int64_t micros) {
  timespec rest{static_cast<std::time_t>(micros / 1000000), static_cast<long>(micros % 1000000) * 1000};
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

}  // namespace

struct SdlHost::Impl {
  TimerSlack timerSlack;
  SdlLibrary library;
  PresentationChoice choice = ChoosePresentation();
  WindowPtr window = OpenWindow(choice);
  SdlPresenter presenter{window.get(), choice};

  std::array<HostEvent, kQueueSize> queue{};
  std::size_t queueHead = 0, queueCount = 0;
  int swallowedScancode = -1;  // the Enter of an Alt+Enter, until it is released
  // SDL's text events carry no repeat flag; they follow the key-down that made
  // them, so they take its flag.
  bool keyDownRepeated = false;
  SDL_Point windowedSize{};  // the window's size before full screen

  // The game asks for events several times on each wake-up, microseconds apart;
  // taking in the window system's news costs system calls each time, so it is
  // taken in once on waking and then at most once a millisecond. Idling takes
  // it all in before it waits, so no news is left waiting by this. Plugged-in
  // pads are still read on every call: idling waits on the window system alone.
  static constexpr std::int64_t kPumpMicros = 1000;
  bool pumpDue = true;
  std::int64_t lastPumpMicros = 0;

  std::uint64_t counterOrigin = SDL_GetPerformanceCounter();
  std::uint64_t counterHz = SDL_GetPerformanceFrequency();

  ConsoleTerminal console;
  std::optional<Gamepads> gamepads;
  ScreenCopy shown;  // the last frame presented, for the screenshot key
  // The X server connection when the window is on X11, else -1. Idling waits on
  // it directly: SDL's own event wait wakes itself by sending an X event to the
  // window from a second connection, and one still on its way when the window is
  // destroyed (as after a close) makes Xlib end the program with exit code 1.
  int x11Connection = -1;

  // Made for OpenGL at once where its renderer will be OpenGL, since SDL would
  // otherwise destroy the window and make it again for that renderer.
  static WindowPtr OpenWindow(PresentationChoice& choice) {
    const SDL_Point size = DefaultWindowSize();
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    WindowPtr opened;
    if (choice.openGlWindow) {
      opened.reset(SDL_CreateWindow("Vostek", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
                                    flags | SDL_WINDOW_OPENGL));
      choice.openGlWindow = opened != nullptr;
    }
    if (!opened) {
      opened.reset(SDL_CreateWindow("Vostek", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y, flags));
    }
    if (!opened) {
      ThrowSdlError("The window could not be opened");
    }
    SDL_SetWindowMinimumSize(opened.get(), 320, 240);
    return opened;
  }

  Impl() {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (SDL_GetWindowWMInfo(window.get(), &wm) == SDL_TRUE && wm.subsystem == SDL_SYSWM_X11) {
      x11Connection = ConnectionNumber(wm.info.x11.display);
    }
#endif
    if (library.gamepads) gamepads.emplace();
    SDL_ShowCursor(SDL_DISABLE);  // hidden while over the window
    SDL_StartTextInput();
    presenter.Redraw();  // black until the first frame
  }

  std::int64_t Now() const {
    const std::uint64_t ticks = SDL_GetPerformanceCounter() - counterOrigin;
    const std::uint64_t seconds = ticks / counterHz;
    const std::uint64_t rest = ticks % counterHz;
    return static_cast<std::int64_t>(seconds * 1000000u + rest * 1000000u / counterHz);
  }

  void PumpIfDue() {
    const std::int64_t now = Now();
    if (pumpDue || now - lastPumpMicros >= kPumpMicros) {
      SDL_PumpEvents();
      pumpDue = false;
      lastPumpMicros = now;
    } else if (gamepads && SDL_NumJoysticks() > 0) {
      SDL_GameControllerUpdate();
    }
  }

  void Push(const HostEvent& event) {
    if (queueCount == queue.size()) {
      return;  // cannot happen: the queue is drained before the next SDL event is read
    }
    queue[(queueHead + queueCount) % queue.size()] = event;
    ++queueCount;
  }

  void ToggleFullScreen() {
    const Uint32 flags = SDL_GetWindowFlags(window.get());
    const bool full = (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (full) {
      SDL_SetWindowFullscreen(window.get(), 0);
      // Asked again: without a window manager the size would stay the desktop's.
      SDL_SetWindowSize(window.get(), windowedSize.x, windowedSize.y);
    } else {
      SDL_GetWindowSize(window.get(), &windowedSize.x, &windowedSize.y);
      SDL_SetWindowFullscreen(window.get(), SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    presenter.Redraw();
  }

  void Screenshot() {
    if (shown.Empty()) return;
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    console.Write(SaveScreenshot(shown.View(), PicturesFolder(), local));
  }

  void Translate(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT: {
        HostEvent event;
        event.type = HostEvent::Type::Quit;
        Push(event);
        break;
      }
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          presenter.Redraw();
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
          presenter.ShowAgain();
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
        presenter.TargetsReset();
        break;
      case SDL_RENDER_DEVICE_RESET:
        presenter.DeviceReset();
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const SDL_Keysym& key = e.key.keysym;
        const bool down = e.type == SDL_KEYDOWN;
        if (down && (key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER) &&
            (key.mod & KMOD_ALT) != 0) {
          if (e.key.repeat == 0) {
            ToggleFullScreen();
          }
          swallowedScancode = key.scancode;
          break;
        }
        if (!down && key.scancode == swallowedScancode) {
          swallowedScancode = -1;
          break;
        }
        if (key.scancode == SDL_SCANCODE_PRINTSCREEN) {  // the host's own key: the game never sees it
          if (down && e.key.repeat == 0) Screenshot();
          break;
        }
        HostEvent event;
        event.type = down ? HostEvent::Type::KeyDown : HostEvent::Type::KeyUp;
        event.key = HostKeyOfSdlKey(key.scancode, key.sym, (key.mod & KMOD_NUM) != 0, (key.mod & KMOD_SHIFT) != 0);
        event.physical = key.scancode;
        event.repeat = e.key.repeat != 0;
        keyDownRepeated = down && event.repeat;
        Push(event);
        break;
      }
      case SDL_TEXTINPUT: {
        std::array<char32_t, SDL_TEXTINPUTEVENT_TEXT_SIZE> characters{};
        const std::size_t n = DecodeUtf8(std::string_view(e.text.text), characters);
        for (std::size_t i = 0; i < n; ++i) {
          HostEvent event;
          event.type = HostEvent::Type::Text;
          event.character = characters[i];
          event.repeat = keyDownRepeated;
          Push(event);
        }
        break;
      }
      default:
        if (gamepads) {
          std::array<HostEvent, Gamepads::kMaxEvents> keys;
          const std::size_t n = gamepads->Translate(e, keys);
          for (std::size_t i = 0; i < n; ++i) Push(keys[i]);
        }
        break;
    }
  }
};

SdlHost::SdlHost() : impl_(std::make_unique<Impl>()) {}

SdlHost::~SdlHost() = default;

std::int64_t SdlHost::NowMicros() { return impl_->Now(); }

LocalTime SdlHost::LocalNow() {
  using namespace std::chrono;
  const auto wall = system_clock::now();
  LocalTime result;
  result.atMicros = impl_->Now();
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

bool SdlHost::NextEvent(HostEvent& event) {
  Impl& s = *impl_;
  while (s.queueCount == 0) {
    s.PumpIfDue();
    SDL_Event e;
    if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) {
      return false;
    }
    s.Translate(e);
  }
  event = s.queue[s.queueHead];
  s.queueHead = (s.queueHead + 1) % s.queue.size();
  --s.queueCount;
  return true;
}

void SdlHost::IdleUntil(std::int64_t micros) {
  impl_->pumpDue = true;  // whatever came while idling is taken in by the next NextEvent
  if (micros <= impl_->Now()) {
    return;
  }
  // Everything the window system holds is taken in first, so that news already
  // there ends the idling at once; the time left is reckoned only after that,
  // as taking it in may itself take a while.
  SDL_PumpEvents();
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE) {
    return;
  }
  const std::int64_t remaining = micros - impl_->Now();
  if (remaining <= 0) {
    return;
  }
  if (impl_->x11Connection < 0) {
    // SDL waits in whole milliseconds: it takes those, a precise sleep the rest.
    const std::int64_t wholeMs = std::min<std::int64_t>(remaining / 1000, std::numeric_limits<int>::max());
    if (wholeMs > 0 && SDL_WaitEventTimeout(nullptr, static_cast<int>(wholeMs)) == 1) {
      return;
    }
    const std::int64_t rest = micros - impl_->Now();
    if (rest > 0) {
      SleepMicros(rest);
    }
    return;
  }
  // The connection's news is all taken in, so a readable socket is the only
  // news there can be. To the microsecond: the kernel ends the wait at most the
  // timer slack late.
  const timespec timeout{static_cast<std::time_t>(remaining / 1000000), static_cast<long>(remaining % 1000000) * 1000};
  pollfd connection{impl_->x11Connection, POLLIN, 0};
  ppoll(&connection, 1, &timeout, nullptr);
}

void SdlHost::Present(const FrameView& frame) {
  impl_->presenter.Present(frame);
  impl_->shown.Take(frame);
}

void SdlHost::SetTextEntry(bool on) {
  if (impl_->gamepads) impl_->gamepads->SetTextEntry(on);
}

void SdlHost::HoldLastScreen() {
  // A window of the dummy or offscreen driver is seen by nobody.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0) {
    return;
  }
  // Keys pressed before the last screen showed are no answer to it.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
  impl_->queueCount = 0;
  // The game's own way of waiting: events translated as ever (the window is
  // redrawn, Alt+Enter still toggles full screen), idling between them.
  for (;;) {
    HostEvent event;
    while (NextEvent(event)) {
      if (event.type == HostEvent::Type::Quit || (event.type == HostEvent::Type::KeyDown && !event.repeat)) {
        return;
      }
    }
    IdleUntil(impl_->Now() + 200000);
  }
}

void SdlHost::WriteConsole(std::string_view text) { impl_->console.Write(text); }

bool SdlHost::ConsoleInteractive() { return impl_->console.Interactive(); }

bool SdlHost::TakeConsoleKey() { return impl_->console.TakeKey(); }

}  // namespace vostek
