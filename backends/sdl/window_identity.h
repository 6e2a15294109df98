#pragma once
// The window's place and identity on the desktop: its first size and place in
// the usable area of the screen (without panels), and its icon drawn from the
// game's icon art. Its window class, the desktop entry's id, is given to SDL
// when it starts (sdl_library.cpp), so that docks and task switchers match the
// window with the entry (StartupWMClass).

#include <SDL.h>

namespace vostek {

// Room a window manager's frame takes around the window, about: the title bar
// and the borders. Without a window manager there is none.
inline constexpr SDL_Point kFrameRoom{16, 40};

// The largest whole multiple of the 320x240 picture whose window, with `frame`
// around it, fits `usable`, centred there; 320x240 where even that does not fit.
// The place is the frame's top-left corner, where window managers put it.
SDL_Rect FirstWindowPlace(const SDL_Rect& usable, SDL_Point frame);

// The same on the first screen: in its usable area (its whole area where that
// is not known), with room for a frame where a window manager runs. Asked
// before the window is made, since SDL may make it again for its renderer at
// the place it was first asked for. Needs SDL's video.
SDL_Rect FirstWindowPlace();

// Gives the window its icon (SDL keeps it for a window made again).
void GiveWindowIcon(SDL_Window* window);

}  // namespace vostek
