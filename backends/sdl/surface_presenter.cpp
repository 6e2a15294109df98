// Presentation on the window's pixels: SharpScaler computes the 4:3 picture
// straight into them, whole after a change of size, else only the bands that
// the frame changed, which alone are sent on.

#include "backends/sdl/surface_presenter.h"

#include <cstddef>

namespace vostek {

SurfacePresenter::SurfacePresenter(SDL_Window* window, WindowArea area) : windowArea_(area) {
  // A window surface must be the window system's own, not one that SDL
  // emulates with a renderer (OpenGL, on X11).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  pixels_ = PixelsForWindow(window);
}

void SurfacePresenter::Show(const FrameChange& change) {
  if (change.resized) {
    redrawWhole_ = true;
  }
  parts_ = change.parts;
  Draw();
}

void SurfacePresenter::Redraw() {
  redrawWhole_ = true;
  Draw();
}

void SurfacePresenter::ShowAgain() {
  if (!redrawWhole_ && pixels_->Surface() == surface_ && surface_ != nullptr && surface_->w == surfaceSize_.x &&
      surface_->h == surfaceSize_.y) {
    pixels_->SendWhole();
    return;
  }
  redrawWhole_ = true;
  Draw();
}

// Brings the window's pixels up to the last frame: whole after a change of
// size, else only the parts the frame being presented changed.
void SurfacePresenter::Draw() {
  SDL_Surface* s = pixels_->Surface();
  if (s == nullptr || s->w <= 0 || s->h <= 0) {
    redrawWhole_ = true;
    return;
  }
  if (s != surface_ || s->w != surfaceSize_.x || s->h != surfaceSize_.y) {
    surface_ = s;
    surfaceSize_ = {s->w, s->h};
    redrawWhole_ = true;
  }
  const bool haveFrame = !frame_.Empty();
  const bool whole = redrawWhole_ || !haveFrame;
  if (whole) {
    area_ = windowArea_.Measure(s->w, s->h);
  }
  const SDL_Rect picture = PictureRect(area_.x, area_.y);
  if (whole) {
    FillBars(*s, picture);
  }
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) {
    redrawWhole_ = true;
    return;
  }
  const bool direct = s->format->format == SDL_PIXELFORMAT_XRGB8888;
  std::uint32_t* target = nullptr;
  int targetPitch = 0;  // in pixels
  if (direct) {
    target =
        static_cast<std::uint32_t*>(s->pixels) + static_cast<std::ptrdiff_t>(picture.y) * (s->pitch / 4) + picture.x;
    targetPitch = s->pitch / 4;
  } else {
    const std::size_t size = static_cast<std::size_t>(picture.w) * static_cast<std::size_t>(picture.h);
    if (converted_.size() != size) {
      converted_.assign(size, 0);
    }
    target = converted_.data();
    targetPitch = picture.w;
  }
  const RenderSize frameSize = frame_.Size();
  std::size_t count = 0;
  if (whole && haveFrame && picture.w > 0 && picture.h > 0) {
    scaler_.Scale(frame_.Pixels(), frameSize.width, frameSize.height, target, picture.w, picture.h, targetPitch);
    if (!direct) {
      Convert(*s, picture, PixelRect{0, 0, picture.w, picture.h});
    }
  } else if (!whole && picture.w > 0 && picture.h > 0) {
    for (const PixelRect& part : parts_) {
      const PixelRect r = scaler_.Rescale(frame_.Pixels(), frameSize.width, frameSize.height, target, picture.w,
                                          picture.h, targetPitch, part);
      if (!r.Empty()) {
        if (!direct) {
          Convert(*s, picture, r);
        }
        updates_[count++] = SDL_Rect{picture.x + r.x, picture.y + r.y, r.w, r.h};
      }
    }
  }
  parts_ = {};
  if (SDL_MUSTLOCK(s)) {
    SDL_UnlockSurface(s);
  }
  if (whole) {
    pixels_->SendWhole();
    redrawWhole_ = !haveFrame;
  } else if (count > 0) {
    pixels_->Send(std::span(updates_.data(), count));
  }
}

// Black around the picture, or everywhere before the first frame.
void SurfacePresenter::FillBars(SDL_Surface& s, const SDL_Rect& picture) const {
  const Uint32 black = SDL_MapRGB(s.format, 0, 0, 0);
  if (frame_.Empty()) {
    SDL_FillRect(&s, nullptr, black);
    return;
  }
  const int right = picture.x + picture.w, bottom = picture.y + picture.h;
  const std::array<SDL_Rect, 4> bars{{{0, 0, area_.x, picture.y},
                                      {0, bottom, area_.x, area_.y - bottom},
                                      {0, picture.y, picture.x, picture.h},
                                      {right, picture.y, area_.x - right, picture.h}}};
  for (const SDL_Rect& bar : bars) {
    if (bar.w > 0 && bar.h > 0) {
      SDL_FillRect(&s, &bar, black);
    }
  }
}

// Copies part `r` of the picture from `converted` into the surface's own format.
void SurfacePresenter::Convert(SDL_Surface& s, const SDL_Rect& picture, const PixelRect& r) {
  const std::uint32_t* from = converted_.data() + static_cast<std::size_t>(r.y) * static_cast<std::size_t>(picture.w) +
                              static_cast<std::size_t>(r.x);
  auto* to = static_cast<std::uint8_t*>(s.pixels) + static_cast<std::ptrdiff_t>(picture.y + r.y) * s.pitch +
             static_cast<std::ptrdiff_t>(picture.x + r.x) * s.format->BytesPerPixel;
  SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_XRGB8888, from, picture.w * 4, s.format->format, to, s.pitch);
}

}  // namespace vostek
