#pragma once
// Where the surface presenter draws: memory of the window's size, and the way
// parts of it reach the window system. On X11 that is an image of our own,
// sent without waiting for the X server (x11_window_image.h); elsewhere it is
// SDL's window surface.

#include <SDL.h>

#include <memory>
#include <span>

namespace vostek {

class WindowPixels {
 public:
  virtual ~WindowPixels() = default;
  // The memory for the window at its size now, or null where there is none (a
  // window of no size). A surface other than the one returned before is new
  // memory, to be drawn whole.
  virtual SDL_Surface* Surface() = 0;
  // Sends `rects` of the surface on to the window.
  virtual void Send(std::span<const SDL_Rect> rects) = 0;
  // Sends the whole surface on to the window.
  virtual void SendWhole() = 0;
};

// SDL's window surface, sent with SDL_UpdateWindowSurface(Rects).
std::unique_ptr<WindowPixels> SdlWindowSurface(SDL_Window* window);

// The best way for `window`: our own image where it is on X11 and the X server
// takes XRGB8888 pixels as they are, else SDL's window surface. The window must
// outlive what this returns.
std::unique_ptr<WindowPixels> PixelsForWindow(SDL_Window* window);

}  // namespace vostek
