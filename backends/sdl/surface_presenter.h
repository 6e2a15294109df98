#pragma once
// Presentation where only the CPU draws (no graphics driver, Xvfb): no renderer;
// the picture is scaled straight into the window's pixels (window_pixels.h), and
// each frame rescales and sends to the window system only the parts that changed.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "backends/pixels/pixel_rect.h"
#include "backends/pixels/sharp_scaler.h"
#include "backends/sdl/presenter.h"
#include "backends/sdl/window_area.h"
#include "backends/sdl/window_pixels.h"

namespace vostek {

class SurfacePresenter final : public Presenter {
 public:
  // Draws into `window`'s pixels; the window must have no renderer.
  SurfacePresenter(SDL_Window* window, WindowArea area);
  SurfacePresenter(const SurfacePresenter&) = delete;
  SurfacePresenter& operator=(const SurfacePresenter&) = delete;

  void Redraw() override;
  void ShowAgain() override;
  void TargetsReset() override { Draw(); }
  void DeviceReset() override { Draw(); }

 private:
  void Show(const FrameChange& change) override;
  bool Behind() const override { return redrawWhole_; }
  void Draw();
  void FillBars(SDL_Surface& s, const SDL_Rect& picture) const;
  void Convert(SDL_Surface& s, const SDL_Rect& picture, const PixelRect& r);

  std::unique_ptr<WindowPixels> pixels_;
  WindowArea windowArea_;
  SharpScaler scaler_;
  SDL_Point area_{};                // where the picture is laid out, from the top-left corner
  SDL_Surface* surface_ = nullptr;  // pixels_'s, replaced when the size changes
  SDL_Point surfaceSize_{};
  bool redrawWhole_ = true;               // first frame, new size or full screen, new frame size
  std::vector<std::uint32_t> converted_;  // the picture, where the surface is not XRGB8888
  std::span<const PixelRect> parts_;      // where the frame being presented differs, until it is drawn
  std::array<SDL_Rect, FrameKeeper::kMaxBands> updates_{};
};

}  // namespace vostek
