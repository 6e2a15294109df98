#pragma once
// Presentation with a graphics driver: the frame is converted into a streaming
// texture at its native size, enlarged by whole numbers with nearest filtering
// into a target texture at least as large as the picture on screen, and that is
// brought down to the 4:3 picture with linear filtering. Every source pixel so
// becomes an even, sharp block, without the uneven columns of a plain nearest
// stretch.

#include <SDL.h>

#include <span>

#include "backends/pixels/pixel_rect.h"
#include "backends/sdl/renderer_presenter.h"

namespace vostek {

// What the renderer can do, as SDL_GetRendererInfo says.
struct TextureLimits {
  bool targetTextures = false;  // without them the frame texture is stretched as it is
  int maxWidth = 4096, maxHeight = 4096;
};

class PrescaledPresenter final : public RendererPresenter {
 public:
  PrescaledPresenter(RendererPtr renderer, WindowArea area, bool openGl, TextureLimits limits);

  void DeviceReset() override;

 private:
  void Show(const FrameChange& change) override;
  SDL_Texture* Picture(const SDL_Rect& picture) override;
  // Sends the last rendered pixels to the frame texture: `parts` of them, or all.
  void Upload(std::span<const PixelRect> parts, bool all);
  // The frame enlarged by whole numbers to at least the picture's size, or null
  // when the renderer cannot draw into textures.
  SDL_Texture* Prescaled(const SDL_Rect& picture);

  TextureLimits limits_;
  TexturePtr frameTexture_;   // native size, streaming, nearest
  TexturePtr scaledTexture_;  // whole multiple of native, render target, linear
  SDL_Point scaledSize_{};
};

}  // namespace vostek
