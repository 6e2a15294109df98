#pragma once
// The window's pixels in memory shared with the X server (MIT-SHM), sent on a
// connection of our own and never waited for: each present is a ShmPutImage
// asking for a completion event, flushed at once. The completion comes back
// on our own connection, which idling does not wait on, so it wakes nobody;
// the next draw into the memory looks for it without waiting (it is there
// long since, as presents are milliseconds apart) and waits only when the
// server is still reading. So there is neither the round trip that SDL's
// window surface makes after every update (XSync) nor a second wake-up per
// picture, and the pixels are never copied through the socket.

#include <SDL.h>

#include <cstdint>
#include <memory>

#include "backends/sdl/window_pixels.h"

namespace vostek {

// The shared image for X window `window` (depth `depth`, a visual that takes
// XRGB8888 as it is) of `sdlWindow`, on the X server `displayName`; null where
// that server has no MIT-SHM or cannot attach our memory (another machine,
// another IPC namespace). `sdlWindow` must outlive it.
std::unique_ptr<WindowPixels> X11ShmImage(SDL_Window* sdlWindow, const char* displayName, std::uint32_t window,
                                          int depth);

}  // namespace vostek
