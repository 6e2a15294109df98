// The window's first place on the screen, with room for a frame where a window
// manager runs, and its icon from the pixels drawn at build time.

#include "backends/sdl/window_identity.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace vostek {

namespace {

// The icon: 64 x 64 pixels, 0xAARRGGBB, drawn at build time by make_icon.
constexpr int kIconSize = 64;
constexpr std::array<std::uint32_t, kIconSize* kIconSize> kIcon = {
#include "window_icon.inc"
};

// False on X11 without a window manager, which says so on the root window;
// true elsewhere, where the desktop frames its windows.
bool WindowManagerRuns() {
#if defined(SDL_VIDEO_DRIVER_X11)
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::string_view(driver) != "x11") return true;
  ::Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return true;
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
  XCloseDisplay(display);
  return managed;
#else
  return true;
#endif
}

}  // namespace

SDL_Rect FirstWindowPlace(const SDL_Rect& usable, SDL_Point frame) {
  int factor = 1;
  while (320 * (factor + 1) + frame.x <= usable.w && 240 * (factor + 1) + frame.y <= usable.h) ++factor;
  const int w = 320 * factor, h = 240 * factor;
  return {usable.x + std::max(0, (usable.w - w - frame.x) / 2), usable.y + std::max(0, (usable.h - h - frame.y) / 2), w,
          h};
}

SDL_Rect FirstWindowPlace() {
  const SDL_Point frame = WindowManagerRuns() ? kFrameRoom : SDL_Point{0, 0};
  SDL_Rect area{};
  const int screen = 0;
  if (SDL_GetDisplayUsableBounds(screen, &area) != 0 || area.w <= 0 || area.h <= 0) {
    if (SDL_GetDisplayBounds(screen, &area) != 0 || area.w <= 0 || area.h <= 0) {
      return {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480};
    }
  }
  return FirstWindowPlace(area, frame);
}

void GiveWindowIcon(SDL_Window* window) {
  // SDL copies the pixels into the window's _NET_WM_ICON.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(kIcon.data()), kIconSize, kIconSize,
                                                         32, kIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
  if (icon != nullptr) {
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }
}

}  // namespace vostek
