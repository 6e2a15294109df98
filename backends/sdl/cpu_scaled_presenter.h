#pragma once
// Presentation through a graphics renderer that cannot draw into textures: the
// CPU scales the whole picture (SharpScaler) into a streaming texture of the
// picture's own size, which the renderer copies as it is.

#include <SDL.h>

#include "backends/pixels/sharp_scaler.h"
#include "backends/sdl/renderer_presenter.h"

namespace vostek {

class CpuScaledPresenter final : public RendererPresenter {
 public:
  CpuScaledPresenter(RendererPtr renderer, WindowArea area, bool openGl);

  void DeviceReset() override;

 private:
  // The picture is scaled whole from the frame, whatever changed.
  void Show(const FrameChange& /*change*/) override { Draw(); }
  // The frame at the picture's size, scaled by the CPU.
  SDL_Texture* Picture(const SDL_Rect& picture) override;

  SharpScaler scaler_;
  TexturePtr pictureTexture_;
  SDL_Point pictureSize_{};
};

}  // namespace vostek
