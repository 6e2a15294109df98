// SDL's start and end; without a display the window would be one nobody sees.

#include "backends/sdl/sdl_library.h"

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "backends/sdl/sdl_handles.h"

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

}  // namespace

SdlLibrary::SdlLibrary() {
  // Without a display SDL falls back to a window nobody can see, which would
  // wait for ever for a key; only a video driver named by the user may be
  // such a one. With no display named at all SDL is not even asked.
  const bool driverNamed = SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr;
  if (!driverNamed && !Named(std::getenv("DISPLAY")) && !Named(std::getenv("WAYLAND_DISPLAY"))) {
    ThrowNoDisplay();
  }
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  KeepDbusFromLaunching();
  // The window class of every window SDL makes (also of one made again for a
  // renderer) is the desktop entry's id, so that docks match the window with
  // the entry's StartupWMClass; SDL reads it from the environment when it
  // starts, and a class the user set is kept.
  setenv("SDL_VIDEO_X11_WMCLASS", VOSTEK_APP_ID, 0);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    ThrowSdlError("SDL could not start");
  }
  const std::string_view driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
  if (!driverNamed && (driver == "offscreen" || driver == "dummy" || driver.empty())) {
    SDL_Quit();
    ThrowNoDisplay();
  }
  gamepads_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

SdlLibrary::~SdlLibrary() { SDL_Quit(); }

}  // namespace vostek
