#pragma once
// Shows frames in an SDL window at the 4:3 shape of a VGA monitor, sharp and
// letterboxed: through a graphics renderer's textures, or drawn by the CPU
// straight into the window's surface.

#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "backends/pixels/change_tracker.h"
#include "backends/pixels/pixel_rect.h"
#include "backends/pixels/render.h"
#include "backends/pixels/sharp_scaler.h"
#include "backends/sdl/sdl_handles.h"
#include "platform/host/frame.h"

namespace vostek {

// How frames reach the window; chosen before the window is made, so that it is
// made once and a machine that draws only on the CPU never loads OpenGL.
struct PresentationChoice {
  bool onSurface = false;     // the CPU draws into the window's surface; no renderer
  bool openGlWindow = false;  // the window is made for OpenGL at once, as its renderer needs
  friend bool operator==(const PresentationChoice&, const PresentationChoice&) = default;
};

// One of SDL's render drivers, as SDL_GetRenderDriverInfo describes it.
struct RenderDriver {
  std::string_view name;
  bool accelerated = false;
};

// The choice from the driver the user named (SDL_RENDER_DRIVER; empty when
// none), whether the machine has a graphics device, and SDL's render drivers in
// SDL's order. A named driver is used as asked ("software" draws on the
// surface); otherwise the first accelerated driver where there is a device, and
// the surface where there is none.
PresentationChoice ChoosePresentation(std::string_view namedDriver, bool graphicsDevice,
                                      std::span<const RenderDriver> drivers);
// The same for this machine and SDL's current video driver. Needs SDL's video.
PresentationChoice ChoosePresentation();

class SdlPresenter {
 public:
  // Draws into `window`, which must outlive the presenter, as `choice` says;
  // a renderer that turns out to be OpenGL drawn by the CPU gives way to the
  // surface. Throws std::runtime_error carrying SDL's reason when no renderer
  // can be created.
  SdlPresenter(SDL_Window* window, PresentationChoice choice);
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
  void UseSurface();
  // The renderer of the choice, or the window surface.
  void CreateRenderer(PresentationChoice choice);
  // The part of a w x h output that the window really shows. Without a window
  // manager a full-screen request leaves the X window as it was, while SDL
  // takes on the screen's size.
  SDL_Point MeasureArea(int w, int h) const;
  std::span<const PixelRect> Differences(std::span<const PixelRect> parts);
  void Upload(std::span<const PixelRect> parts, bool all);
  void Draw();
  void DrawOnSurface();
  void FillBars(SDL_Surface& s, const SDL_Rect& picture) const;
  void Convert(SDL_Surface& s, const SDL_Rect& picture, const PixelRect& r);
  SDL_Texture* ScaledOnCpu(const SDL_Rect& picture);
  SDL_Texture* Prescaled(const SDL_Rect& picture);

  SDL_Window* window_;
  void* x11Display_ = nullptr;  // the window's X display and window, on X11
  unsigned long x11Window_ = 0;
  SDL_Point area_{};          // where the picture is laid out, from the top-left corner
  bool remeasure_ = true;     // area_ to be measured at the next renderer draw
  bool openGl_ = false;       // the renderer is OpenGL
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
  // rescales and sends to the window system only the parts that changed.
  bool windowSurface_ = false;
  SDL_Surface* surface_ = nullptr;  // the window's own, SDL's to free; replaced when the size changes
  SDL_Point surfaceSize_{};
  bool redrawWhole_ = true;  // first frame, new size or full screen, new frame size
  std::vector<std::uint32_t> shown_ = std::vector<std::uint32_t>(kMaxRenderPixels);  // the frame presented last
  std::vector<std::uint32_t> converted_;  // the picture, where the surface is not XRGB8888
  ChangeTracker tracker_;
  // Each part the display names gives at most this many bands that differ.
  static constexpr std::size_t kBandsPerPart = 4;
  std::array<PixelRect, ChangeTracker::kMaxParts * kBandsPerPart> bands_{};
  std::span<const PixelRect> parts_;  // where the frame being presented differs, until it is drawn
  std::array<SDL_Rect, ChangeTracker::kMaxParts * kBandsPerPart> updates_{};
};

}  // namespace vostek
