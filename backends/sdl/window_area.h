#pragma once
// Where the picture goes in the window: the part of the window's output that the
// window really shows, and the 4:3 picture centred in it.

#include <SDL.h>

namespace vostek {

// The largest 4:3 rectangle centred in an area of w x h.
SDL_Rect PictureRect(int w, int h);

class WindowArea {
 public:
  // Finds the window's X display and window, on X11.
  explicit WindowArea(SDL_Window* window);
  // The part of a w x h output that the window really shows. Without a window
  // manager a full-screen request leaves the X window as it was, while SDL
  // takes on the screen's size.
  SDL_Point Measure(int w, int h) const;

 private:
  void* x11Display_ = nullptr;  // the window's X display and window, on X11
  unsigned long x11Window_ = 0;
};

}  // namespace vostek
