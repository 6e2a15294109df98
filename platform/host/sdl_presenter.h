#pragma once
// Shows frames in an SDL window at the 4:3 shape of a VGA monitor, sharp and
// letterboxed: through a graphics renderer's textures, or drawn by the CPU
// straight into the window's surface.

#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/frame.h"
#include "platform/host/pixel_rect.h"
#include "platform/host/render.h"
#include "platform/host/sdl_handles.h"
#include "platform/host/sharp_scaler.h"

namespace vostek {

class SdlPresenter {
 public:
  // Chooses how to draw into `window`, which must outlive the presenter. Throws
  // std::runtime_error carrying SDL's reason when no renderer can be created.
  explicit SdlPresenter(SDL_Window* window);
  SdlPresenter(const SdlPresenter&) = delete;
  SdlPresenter& operator=(const SdlPresenter&) = delete;

  // Converts and shows the frame at once (no wait for vertical sync). Drawn on
  // the CPU, only the part of the picture that changed since the last frame is
  // redrawn and sent to the window system.
  void Present(const FrameView& frame);
  // Draws the whole window again: at the start, after a change of size or of
  // full screen.
  void Redraw();
  // The window lost its picture: shown again as it is, where it is still whole.
  void ShowAgain();
  // The renderer lost its target textures, or all of its textures.
  void TargetsReset();
  void DeviceReset();

 private:
  // Changed bands redrawn one by one; beyond these the last takes in the rest.
  static constexpr std::size_t kMaxBands = 32;

  void Upload();
  void Draw();
  void DrawOnSurface();
  void FillBars(SDL_Surface& s, const SDL_Rect& picture) const;
  void Convert(SDL_Surface& s, const SDL_Rect& picture, const PixelRect& r);
  SDL_Texture* ScaledOnCpu(const SDL_Rect& picture);
  SDL_Texture* Prescaled(const SDL_Rect& picture);

  SDL_Window* window_;
  RendererPtr renderer_;      // none while drawing into the window surface
  TexturePtr frameTexture_;   // native size, streaming, nearest
  TexturePtr scaledTexture_;  // whole multiple of native, render target, linear
  // A graphics renderer that cannot draw into textures: the picture is scaled by
  // the CPU into a streaming texture of the picture's own size.
  bool cpuScaling_ = false;
  TexturePtr pictureTexture_;
  SDL_Point pictureSize_{};
  SharpScaler scaler_;
  RenderSize frameSize_{};
  SDL_Point scaledSize_{};
  bool targetTextures_ = false;
  int maxTextureWidth_ = 4096, maxTextureHeight_ = 4096;
  bool haveFrame_ = false;
  std::vector<std::uint32_t> pixels_ = std::vector<std::uint32_t>(kMaxRenderPixels);  // the last frame

  // Where only the CPU draws (no graphics driver, Xvfb), there is no renderer:
  // the picture is scaled straight into the window's own surface, and each frame
  // rescales and sends to the window system only the bands that changed.
  bool windowSurface_ = false;
  SDL_Surface* surface_ = nullptr;  // the window's own, SDL's to free; replaced when the size changes
  SDL_Point surfaceSize_{};
  bool redrawWhole_ = true;  // first frame, new size or full screen, new frame size
  std::vector<std::uint32_t> shown_ = std::vector<std::uint32_t>(kMaxRenderPixels);  // the frame on the surface
  RenderSize shownSize_{};
  std::vector<std::uint32_t> converted_;  // the picture, where the surface is not XRGB8888
  std::array<PixelRect, kMaxBands> bands_{};
  std::array<SDL_Rect, kMaxBands> updates_{};
};

}  // namespace vostek
