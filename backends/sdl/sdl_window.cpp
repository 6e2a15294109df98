// The window's opening, its full screen and its X display.

#include "backends/sdl/sdl_window.h"

#include "backends/sdl/window_identity.h"

// Last: Xlib's macros (None, Bool) would clash with names above.
#include <SDL_syswm.h>

namespace vostek {

// Made for OpenGL at once where its renderer will be OpenGL, since SDL would
// otherwise destroy the window and make it again for that renderer. Made
// hidden, and shown once it has its icon (window_identity.h).
WindowPtr OpenWindow(PresentationChoice& choice) {
  const SDL_Rect place = FirstWindowPlace();
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  WindowPtr opened;
  if (choice.openGlWindow) {
    opened.reset(SDL_CreateWindow("Vostek", place.x, place.y, place.w, place.h, flags | SDL_WINDOW_OPENGL));
    choice.openGlWindow = opened != nullptr;
  }
  if (!opened) {
    opened.reset(SDL_CreateWindow("Vostek", place.x, place.y, place.w, place.h, flags));
  }
  if (!opened) {
    ThrowSdlError("The window could not be opened");
  }
  SDL_SetWindowMinimumSize(opened.get(), 320, 240);
  GiveWindowIcon(opened.get());
  SDL_ShowWindow(opened.get());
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

void* X11DisplayOf(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (SDL_GetWindowWMInfo(window, &wm) == SDL_TRUE && wm.subsystem == SDL_SYSWM_X11) {
    return wm.info.x11.display;
  }
#else
  (void)window;
#endif
  return nullptr;
}

}  // namespace vostek
