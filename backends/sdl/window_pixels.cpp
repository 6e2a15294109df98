// SDL's window surface as the surface presenter's memory, and the choice of it
// or the X11 image.

#include "backends/sdl/window_pixels.h"

#include "backends/sdl/x11_window_image.h"

namespace vostek {

namespace {

class SdlSurfacePixels final : public WindowPixels {
 public:
  explicit SdlSurfacePixels(SDL_Window* window) : window_(window) {}
  SDL_Surface* Surface() override { return SDL_GetWindowSurface(window_); }
  void Send(std::span<const SDL_Rect> rects) override {
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
  }
  void SendWhole() override { SDL_UpdateWindowSurface(window_); }

 private:
  SDL_Window* window_;
};

}  // namespace

std::unique_ptr<WindowPixels> SdlWindowSurface(SDL_Window* window) {
  return std::make_unique<SdlSurfacePixels>(window);
}

std::unique_ptr<WindowPixels> PixelsForWindow(SDL_Window* window) {
  if (std::unique_ptr<WindowPixels> image = X11WindowImage(window)) return image;
  return SdlWindowSurface(window);
}

}  // namespace vostek
