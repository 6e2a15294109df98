#pragma once
// The window's place and identity on the desktop: its first size and place in
// the usable area of the screen (without panels), its icon drawn from the
// game's icon art, and its window class, the desktop entry's id, so that docks
// and task switchers match the window with the entry (StartupWMClass).

#include <SDL.h>

namespace vostek {

// Room a window manager's frame takes around the window, about: the title bar
// and the borders. Without a window manager there is none.
inline constexpr SDL_Point kFrameRoom{16, 40};

// The largest whole multiple of the 320x240 picture whose window, with `frame`
// around it, fits `usable`, centred there; 320x240 where even that does not fit.
// The place is the frame's top-left corner, where window managers put it.
SDL_Rect FirstWindowPlace(const SDL_Rect& usable, SDL_Point frame);

// Gives the window, made hidden, its first size and place on the first screen
// (in its usable area, or its whole area where that is not known), its icon and
// its window class; then it may be shown. Where the window system has no such
// thing, that part is left out.
void PlaceWindow(SDL_Window* window);

}  // namespace vostek
