#pragma once
// Which way frames reach the window, decided before the window is made from the
// driver the user named, the machine's graphics device and SDL's render drivers.

#include <span>
#include <string_view>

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

}  // namespace vostek
