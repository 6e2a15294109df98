#pragma once
// The window's pixels on X11 without a round trip: an image in our own memory
// of the window's size, whose changed parts go to the X server in XPutImage
// requests, then a flush. The pixels travel in the requests themselves, so the
// memory may be drawn into again at once and nothing comes back to wait for.
// (SDL's window surface uses MIT-SHM, where the server reads the client's
// memory later: SDL waits for the server's reply after every update, and the
// completion event that could replace that wait would wake the program a
// second time for every picture.)

#include <SDL.h>

#include <memory>

#include "backends/sdl/window_pixels.h"

namespace vostek {

// The image for `window`, which must outlive it; null where the window is not
// on X11, or its server does not take 32-bit XRGB pixels in this machine's byte
// order as they are (a 24-bit TrueColor visual), where SDL's surface serves.
std::unique_ptr<WindowPixels> X11WindowImage(SDL_Window* window);

}  // namespace vostek
