// The window's opening, its full screen and its X connection.

#include "backends/sdl/sdl_window.h"

// Last: Xlib's macros (None, Bool) would clash with names above.
#include <SDL_syswm.h>

namespace vostek {

namespace {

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

}  // namespace

// Made for OpenGL at once where its renderer will be OpenGL, since SDL would
// otherwise destroy the window and make it again for that renderer.
WindowPtr OpenWindow(PresentationChoice& choice) {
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

void ToggleFullScreen(SDL_Window* window, SDL_Point& windowedSize) {
  const Uint32 flags = SDL_GetWindowFlags(window);
  const bool full = (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (full) {
    SDL_SetWindowFullscreen(window, 0);
    // Asked again: without a window manager the size would stay the desktop's.
    SDL_SetWindowSize(window, windowedSize.x, windowedSize.y);
  } else {
    SDL_GetWindowSize(window, &windowedSize.x, &windowedSize.y);
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
}

int X11Connection(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (SDL_GetWindowWMInfo(window, &wm) == SDL_TRUE && wm.subsystem == SDL_SYSWM_X11) {
    return ConnectionNumber(wm.info.x11.display);
  }
#else
  (void)window;
#endif
  return -1;
}

}  // namespace vostek
