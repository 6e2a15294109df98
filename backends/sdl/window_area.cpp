// Where the picture goes in the window; on X11 the window's real size is asked
// of the X server itself.

#include "backends/sdl/window_area.h"

#include <algorithm>
#include <cstdint>

// Last: Xlib's macros (None, Bool) would clash with names above.
#include <SDL_syswm.h>

namespace vostek {

SDL_Rect PictureRect(int w, int h) {
  int pw = w, ph = h;
  if (static_cast<std::int64_t>(w) * 3 > static_cast<std::int64_t>(h) * 4) {
    pw = h * 4 / 3;
  } else {
    ph = w * 3 / 4;
  }
  return {(w - pw) / 2, (h - ph) / 2, pw, ph};
}

WindowArea::WindowArea(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (SDL_GetWindowWMInfo(window, &wm) == SDL_TRUE && wm.subsystem == SDL_SYSWM_X11) {
    x11Display_ = wm.info.x11.display;
    x11Window_ = wm.info.x11.window;
  }
#else
  (void)window;
#endif
}

SDL_Point WindowArea::Measure(int w, int h) const {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (x11Display_ != nullptr) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(static_cast<::Display*>(x11Display_), x11Window_, &attributes) != 0) {
      return {std::clamp(attributes.width, 0, w), std::clamp(attributes.height, 0, h)};
    }
  }
#endif
  return {w, h};
}

}  // namespace vostek
