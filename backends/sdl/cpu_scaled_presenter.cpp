// The picture scaled by the CPU into a texture of its own size, every frame.

#include "backends/sdl/cpu_scaled_presenter.h"

#include <cstdint>
#include <utility>

namespace vostek {

// Rescales the whole of frame_ on the CPU whenever Picture is called, so no changed regions are
// tracked here. The texture is kept between calls and replaced when the picture's size differs or
// DeviceReset has dropped it. Picture returns null when the texture cannot be created or locked.
CpuScaledPresenter::CpuScaledPresenter(RendererPtr renderer, WindowArea area, bool openGl)
    : RendererPresenter(std::move(renderer), area, openGl) {}

void CpuScaledPresenter::DeviceReset() {
  pictureTexture_.reset();
  Draw();
}

SDL_Texture* CpuScaledPresenter::Picture(const SDL_Rect& picture) {
  if (!pictureTexture_ || picture.w != pictureSize_.x || picture.h != pictureSize_.y) {
    pictureTexture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                            picture.w, picture.h));
    pictureSize_ = {picture.w, picture.h};
    if (!pictureTexture_) {
      return nullptr;
    }
    SDL_SetTextureScaleMode(pictureTexture_.get(), SDL_ScaleModeNearest);
  }
  void* memory = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(pictureTexture_.get(), nullptr, &memory, &pitch) != 0) {
    return nullptr;
  }
  const RenderSize size = frame_.Size();
  // SDL gives the pitch in bytes, the scaler takes it in 32-bit pixels: 2560 becomes 640.
  scaler_.Scale(frame_.Pixels(), size.width, size.height, static_cast<std::uint32_t*>(memory), picture.w, picture.h,
                pitch / 4);
  SDL_UnlockTexture(pictureTexture_.get());
  return pictureTexture_.get();
}

}  // namespace vostek
