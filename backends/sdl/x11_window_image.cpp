// The window's pixels on X11: shared with the server where it can (MIT-SHM,
// x11_shm_image.h), else an image of our own sent with XPutImage and a flush;
// never a wait for the server.

#include "backends/sdl/x11_window_image.h"

#include <bit>
#include <span>

#include "backends/sdl/x11_shm_image.h"

// Last: Xlib's macros (None, Bool) would clash with names above.
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#endif

namespace vostek {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

// An XImage over memory it does not own.
struct ImageDeleter {
  void operator()(XImage* image) const {
    image->data = nullptr;  // the surface's, freed with it
    XDestroyImage(image);
  }
};

class X11Image final : public WindowPixels {
 public:
  X11Image(SDL_Window* window, ::Display* display, ::Window xwindow, Visual* visual, int depth)
      : window_(window),
        display_(display),
        xwindow_(xwindow),
        visual_(visual),
        depth_(depth),
        gc_(XCreateGC(display, xwindow, 0, nullptr)) {}
  ~X11Image() override {
    image_.reset();
    XFreeGC(display_, gc_);
  }
  X11Image(const X11Image&) = delete;
  X11Image& operator=(const X11Image&) = delete;

  SDL_Surface* Surface() override {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    if (w <= 0 || h <= 0) return nullptr;
    if (!surface_ || surface_->w != w || surface_->h != h) {
      image_.reset();
      surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_XRGB8888));
      if (!surface_) return nullptr;
      image_.reset(XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                                static_cast<char*>(surface_->pixels), static_cast<unsigned>(w),
                                static_cast<unsigned>(h), 32, surface_->pitch));
      if (!image_) {
        surface_.reset();
        return nullptr;
      }
    }
    return surface_.get();
  }

  void Send(std::span<const SDL_Rect> rects) override {
    if (!image_) return;
    for (const SDL_Rect& r : rects) {
      XPutImage(display_, xwindow_, gc_, image_.get(), r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
                static_cast<unsigned>(r.h));
    }
    XFlush(display_);
  }

  void SendWhole() override {
    if (!surface_) return;
    const SDL_Rect whole{0, 0, surface_->w, surface_->h};
    Send(std::span(&whole, 1));
  }

 private:
  SDL_Window* window_;
  ::Display* display_;
  ::Window xwindow_;
  Visual* visual_;
  int depth_;
  GC gc_;
  std::unique_ptr<SDL_Surface, SurfaceDeleter> surface_;
  std::unique_ptr<XImage, ImageDeleter> image_;
};

// True when an image of `visual` at `depth` holds XRGB8888 pixels of this
// machine as they are: 32 bits a pixel, red, green and blue bytes in order.
// SDL's own surface asks no more of the visual than its masks either: a
// DirectColor one (Xvfb's at depth 24) takes the same pixels as TrueColor.
bool TakesXrgb(::Display* display, Visual* visual, int depth) {
  if (std::endian::native != std::endian::little || ImageByteOrder(display) != LSBFirst) return false;
  if ((depth != 24 && depth != 32) || (visual->c_class != TrueColor && visual->c_class != DirectColor) ||
      visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF)
    return false;
  std::uint32_t pixel = 0;
  XImage* probe = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                               reinterpret_cast<char*>(&pixel), 1, 1, 32, 4);
  if (probe == nullptr) return false;
  const bool fits = probe->bits_per_pixel == 32 && probe->byte_order == LSBFirst;
  ImageDeleter()(probe);
  return fits;
}

}  // namespace

std::unique_ptr<WindowPixels> X11WindowImage(SDL_Window* window) {
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (SDL_GetWindowWMInfo(window, &wm) != SDL_TRUE || wm.subsystem != SDL_SYSWM_X11) return nullptr;
  ::Display* display = wm.info.x11.display;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, wm.info.x11.window, &attributes) == 0 || attributes.visual == nullptr ||
      !TakesXrgb(display, attributes.visual, attributes.depth))
    return nullptr;
  if (std::unique_ptr<WindowPixels> shared =
          X11ShmImage(window, DisplayString(display), static_cast<std::uint32_t>(wm.info.x11.window), attributes.depth))
    return shared;
  return std::make_unique<X11Image>(window, display, wm.info.x11.window, attributes.visual, attributes.depth);
}

#else

std::unique_ptr<WindowPixels> X11WindowImage(SDL_Window* /*window*/) { return nullptr; }

#endif

}  // namespace vostek
