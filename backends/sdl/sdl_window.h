#pragma once
// The game's window: opened once at a size that suits the desktop, made for
// OpenGL at once where its renderer will need it; desktop full screen on and off.

#include <SDL.h>

#include "backends/sdl/presentation_choice.h"
#include "backends/sdl/sdl_handles.h"

namespace vostek {

// Opens the window "Vostek": the largest whole multiple of 320x240 that fits
// the usable area of the screen with its frame, centred there, with the game's
// icon and the desktop entry's class (window_identity.h); resizable, no
// smaller than 320x240.
// Clears `choice.openGlWindow` where an OpenGL window could not be made. Throws
// std::runtime_error carrying SDL's reason when no window can be opened.
WindowPtr OpenWindow(PresentationChoice& choice);

// Switches between desktop full screen and the window, which gets back the
// size it had (`windowedSize`, kept here while in full screen).
void ToggleFullScreen(SDL_Window* window, SDL_Point& windowedSize);

// The window's X display (an Xlib Display*) when it is on X11, else null.
void* X11DisplayOf(SDL_Window* window);

}  // namespace vostek
