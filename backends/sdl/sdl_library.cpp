// SDL's start and end; without a display the window would be one nobody sees.

#include "backends/sdl/sdl_library.h"

#include <SDL.h>

#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "backends/sdl/sdl_handles.h"

namespace vostek {

namespace {

bool Named(const char* variable) { return variable != nullptr && *variable != '\0'; }

[[noreturn]] void ThrowNoDisplay() {
  throw std::runtime_error(
      "The window could not be opened: no display (DISPLAY is not set, or no X server answers there)");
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
