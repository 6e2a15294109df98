// Which way frames reach the window: the rule, and this machine's facts for it.

#include "backends/sdl/presentation_choice.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace vostek {

namespace {

// True where a graphics device may draw: a DRM device node on Linux. Without
// one, OpenGL could only be Mesa's CPU renderer.
bool HasGraphicsDevice() {
#if defined(__linux__)
  std::error_code error;
  return std::ranges::any_of(std::filesystem::directory_iterator("/dev/dri", error), [](const auto& entry) {
    const std::string name = entry.path().filename().string();
    return name.starts_with("renderD") || name.starts_with("card");
  });
#else
  return true;
#endif
}

}  // namespace

PresentationChoice ChoosePresentation(std::string_view namedDriver, bool graphicsDevice,
                                      std::span<const RenderDriver> drivers) {
  const auto openGl = [](std::string_view name) { return name.starts_with("opengl"); };
  if (!namedDriver.empty()) {
    if (namedDriver == "software") {
      return {true, false};
    }
    return {false, openGl(namedDriver)};
  }
  if (graphicsDevice) {
    for (const RenderDriver& driver : drivers) {
      if (driver.accelerated) {
        return {false, openGl(driver.name)};
      }
    }
  }
  return {true, false};
}

PresentationChoice ChoosePresentation() {
  const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const std::string_view video = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
  const bool device = video != "dummy" && video != "offscreen" && HasGraphicsDevice();
  std::array<RenderDriver, 16> drivers{};
  std::size_t count = 0;
  const int n = SDL_GetNumRenderDrivers();
  for (int i = 0; i < n && count < drivers.size(); ++i) {
    SDL_RendererInfo info{};
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name != nullptr) {
      drivers[count++] = RenderDriver{info.name, (info.flags & SDL_RENDERER_ACCELERATED) != 0};
    }
  }
  std::string_view name = named != nullptr ? named : "";
  const bool known = name.empty() || name == "software" ||
                     std::any_of(drivers.begin(), drivers.begin() + static_cast<std::ptrdiff_t>(count),
                                 [&](const RenderDriver& d) { return d.name == name; });
  if (!known) {
    // SDL itself then takes the first driver that works; the choice is made as if
    // none had been named.
    std::fprintf(stderr, "vostek: SDL_RENDER_DRIVER=%s: no such render driver here; the usual one is used\n", named);
    name = {};
  }
  return ChoosePresentation(name, device, std::span(drivers.data(), count));
}

}  // namespace vostek
