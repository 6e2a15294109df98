// The frame texture, updated in the bands that changed, prescaled on the
// graphics device and brought down to the picture.

#include "backends/sdl/prescaled_presenter.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace vostek {

namespace {

// Keeps the frame in one device texture and enlarges it into a second. Show and DeviceReset first
// bring frameTexture_ up to date through Upload, then call Draw; Picture supplies the enlarged
// texture, or the frame texture where enlarging fails. Both textures are made when first needed
// and dropped when the frame's size changes or the device is reset.
int CeilDiv(int a, int b) { return (a + b - 1) / b; }

}  // namespace

PrescaledPresenter::PrescaledPresenter(RendererPtr renderer, WindowArea area, bool openGl, TextureLimits limits)
    : RendererPresenter(std::move(renderer), area, openGl), limits_(limits) {}

void PrescaledPresenter::Show(const FrameChange& change) {
  if (change.resized) {
    frameTexture_.reset();
    scaledTexture_.reset();
  }
  Upload(change.parts, change.resized);
  Draw();
}

void PrescaledPresenter::DeviceReset() {
  frameTexture_.reset();
  scaledTexture_.reset();
  if (!frame_.Empty()) {
    Upload({}, true);
  }
  Draw();
}

void PrescaledPresenter::Upload(std::span<const PixelRect> parts, bool all) {
  const RenderSize size = frame_.Size();
  if (!frameTexture_) {
    frameTexture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                          size.width, size.height));
    if (!frameTexture_) {
      return;
    }
    SDL_SetTextureScaleMode(frameTexture_.get(), SDL_ScaleModeNearest);
    // A new texture has undefined contents, so the changed parts alone would not fill it.
    all = true;
  }
  const int pitch = size.width * 4;
  if (all) {
    SDL_UpdateTexture(frameTexture_.get(), nullptr, frame_.Pixels(), pitch);
    return;
  }
  for (const PixelRect& part : parts) {
    const SDL_Rect rect{part.x, part.y, part.w, part.h};
    // Index of the part's first pixel: at x 8, y 2 in a 640-wide frame it is 1288. The pitch stays
    // that of the whole frame, since the part's rows lie that far apart.
    const std::size_t first =
        static_cast<std::size_t>(part.y) * static_cast<std::size_t>(size.width) + static_cast<std::size_t>(part.x);
    SDL_UpdateTexture(frameTexture_.get(), &rect, frame_.Pixels() + first, pitch);
  }
}

SDL_Texture* PrescaledPresenter::Picture(const SDL_Rect& picture) {
  if (!frameTexture_) {
    return nullptr;
  }
  SDL_Texture* source = Prescaled(picture);
  return source != nullptr ? source : frameTexture_.get();
}

SDL_Texture* PrescaledPresenter::Prescaled(const SDL_Rect& picture) {
  if (!limits_.targetTextures) {
    return nullptr;
  }
  const RenderSize frameSize = frame_.Size();
  // A 640-wide frame for a 1000-wide picture gives factor 2, so 1280 pixels. The device's limit
  // can hold the factor below what the picture needs; the inner max keeps clamp's upper bound from
  // falling below 1.
  const int kx = std::clamp(CeilDiv(picture.w, frameSize.width), 1, std::max(1, limits_.maxWidth / frameSize.width));
  const int ky = std::clamp(CeilDiv(picture.h, frameSize.height), 1, std::max(1, limits_.maxHeight / frameSize.height));
  const SDL_Point size{frameSize.width * kx, frameSize.height * ky};
  if (!scaledTexture_ || size.x != scaledSize_.x || size.y != scaledSize_.y) {
    scaledTexture_.reset(
        SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_TARGET, size.x, size.y));
    scaledSize_ = size;
    if (!scaledTexture_) {
      return nullptr;
    }
    SDL_SetTextureScaleMode(scaledTexture_.get(), SDL_ScaleModeLinear);
  }
  SDL_Renderer* r = renderer_.get();
  if (SDL_SetRenderTarget(r, scaledTexture_.get()) != 0) {
    return nullptr;
  }
  SDL_RenderCopy(r, frameTexture_.get(), nullptr, nullptr);
  // Gives drawing back to the window; otherwise later copies would still land in scaledTexture_.
  SDL_SetRenderTarget(r, nullptr);
  return scaledTexture_.get();
}

}  // namespace vostek
