#pragma once
// The window's pixels on X11 without a round trip: in memory shared with the
// X server where it can attach it (x11_shm_image.h), else an image in our own
// memory whose changed parts go to the server in XPutImage requests, then a
// flush: the pixels travel in the requests themselves, so the memory may be
// drawn into again at once and nothing comes back to wait for, but large
// changes fill the socket and wait for the server to read it.

#include <SDL.h>

#include <memory>

#include "backends/sdl/window_pixels.h"

namespace vostek {

// The image for `window`, which must outlive it; null where the window is not
// on X11, or its server does not take 32-bit XRGB pixels in this machine's byte
// order as they are (a 24-bit TrueColor visual), where SDL's surface serves.
std::unique_ptr<WindowPixels> X11WindowImage(SDL_Window* window);

}  // namespace vostek
