#include "backends/sdl/window_identity.h"

#include <algorithm>
#include <array>
#include <cstdint>

// Last: Xlib's macros (None, Bool) would clash with names above.
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#endif

namespace vostek {

namespace {

// The icon: 64 x 64 pixels, 0xAARRGGBB, drawn at build time by make_icon.
constexpr int kIconSize = 64;
constexpr std::array<std::uint32_t, kIconSize* kIconSize> kIcon = {
#include "window_icon.inc"
};

}  // namespace

SDL_Rect FirstWindowPlace(const SDL_Rect& usable, SDL_Point frame) {
  int factor = 1;
  while (320 * (factor + 1) + frame.x <= usable.w && 240 * (factor + 1) + frame.y <= usable.h) ++factor;
  const int w = 320 * factor, h = 240 * factor;
  return {usable.x + std::max(0, (usable.w - w - frame.x) / 2), usable.y + std::max(0, (usable.h - h - frame.y) / 2), w,
          h};
}

void PlaceWindow(SDL_Window* window) {
  SDL_Point frame = kFrameRoom;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  const bool x11 = SDL_GetWindowWMInfo(window, &wm) == SDL_TRUE && wm.subsystem == SDL_SYSWM_X11;
  if (x11) {
    // A window manager says so on the root window; without one nothing frames the window.
    ::Display* display = wm.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* value = nullptr;
    const bool managed = check != 0 &&
                         XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType,
                                            &type, &format, &items, &after, &value) == Success &&
                         items > 0;
    if (value != nullptr) XFree(value);
    if (!managed) frame = {0, 0};
  }
#endif
  SDL_Rect area{};
  const int screen = 0;
  if (SDL_GetDisplayUsableBounds(screen, &area) == 0 && area.w > 0 && area.h > 0) {
  } else if (SDL_GetDisplayBounds(screen, &area) != 0 || area.w <= 0 || area.h <= 0) {
    area = {0, 0, 640 + frame.x, 480 + frame.y};
  }
  const SDL_Rect place = FirstWindowPlace(area, frame);
  SDL_SetWindowSize(window, place.w, place.h);
  SDL_SetWindowPosition(window, place.x, place.y);

  // SDL copies the pixels into the window's _NET_WM_ICON.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(kIcon.data()), kIconSize, kIconSize,
                                                         32, kIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
  if (icon != nullptr) {
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }
#if defined(SDL_VIDEO_DRIVER_X11)
  if (x11) {
    // Set before the window is first shown: a window manager reads it then.
    std::array<char, sizeof(VOSTEK_APP_ID)> name{}, kind{};
    std::copy_n(VOSTEK_APP_ID, sizeof(VOSTEK_APP_ID), name.begin());
    std::copy_n(VOSTEK_APP_ID, sizeof(VOSTEK_APP_ID), kind.begin());
    XClassHint hint{name.data(), kind.data()};
    XSetClassHint(wm.info.x11.display, wm.info.x11.window, &hint);
  }
#endif
}

}  // namespace vostek
