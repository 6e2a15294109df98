// The present loop every presenter shares, and the choice of presenter, made
// once: the renderer is made and asked what it is, and where it would only cost
// more than the window surface (OpenGL drawn by the CPU, SDL's software
// renderer) it gives way to the surface.

#include "backends/sdl/presenter.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "backends/sdl/cpu_scaled_presenter.h"
#include "backends/sdl/prescaled_presenter.h"
#include "backends/sdl/sdl_handles.h"
#include "backends/sdl/surface_presenter.h"
#include "backends/sdl/window_area.h"

namespace vostek {

namespace {

// True when the renderer is OpenGL drawn by the CPU (Mesa's llvmpipe and the
// like, as on a machine without a graphics driver or under Xvfb). There SDL's own
// software renderer is several times cheaper per frame.
bool IsSoftwareOpenGl(const SDL_RendererInfo& info) {
  if (std::string_view(info.name).substr(0, 6) != "opengl" || SDL_GL_GetCurrentContext() == nullptr) {
    return false;
  }
  using GetString = const unsigned char* (*)(unsigned int);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) {
    return false;
  }
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* name = getString(kGlRenderer);
  if (name == nullptr) {
    return false;
  }
  const std::string_view renderer(reinterpret_cast<const char*>(name));
  constexpr std::array<std::string_view, 4> kCpuRenderers{"llvmpipe", "softpipe", "Software Rasterizer", "SWR"};
  return std::ranges::any_of(kCpuRenderers,
                             [&](std::string_view cpu) { return renderer.find(cpu) != std::string_view::npos; });
}

}  // namespace

// The one present loop of every path: the frame keeper says what changed, the
// path shows it.
void Presenter::Present(const FrameView& frame) {
  FrameChange change;
  if (frame_.Take(frame, change) && (!change.Nothing() || Behind())) Show(change);
}

void Presenter::PresentPixels(std::span<const std::uint32_t> pixels, RenderSize size) {
  FrameChange change;
  if (frame_.TakePixels(pixels, size, change)) Show(change);
}

std::unique_ptr<Presenter> MakePresenter(SDL_Window* window, PresentationChoice choice) {
  if (choice.onSurface) {
    return std::make_unique<SurfacePresenter>(window, WindowArea(window));
  }
  RendererPtr renderer(SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE));
  if (!renderer) {
    renderer.reset(SDL_CreateRenderer(window, -1, 0));
  }
  if (!renderer) {
    ThrowSdlError("The window's renderer could not be created");
  }
  // Asked only now: making the renderer may make the window again (SDL does so
  // for OpenGL ES), and a new X window with it.
  const WindowArea area(window);
  SDL_RendererInfo info{};
  const bool haveInfo = SDL_GetRendererInfo(renderer.get(), &info) == 0;
  const bool cpuOpenGl = haveInfo && IsSoftwareOpenGl(info) && SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr;
  // SDL's software renderer draws into the window surface anyway.
  if (cpuOpenGl || (haveInfo && (info.flags & SDL_RENDERER_SOFTWARE) != 0)) {
    renderer.reset();  // the window surface and a renderer exclude each other
    return std::make_unique<SurfacePresenter>(window, area);
  }
  if (!haveInfo) {
    return std::make_unique<PrescaledPresenter>(std::move(renderer), area, false, TextureLimits{});
  }
  const bool openGl = std::string_view(info.name).starts_with("opengl");
  TextureLimits limits;
  limits.targetTextures = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
  if (info.max_texture_width > 0) limits.maxWidth = info.max_texture_width;
  if (info.max_texture_height > 0) limits.maxHeight = info.max_texture_height;
  if (!limits.targetTextures) {
    return std::make_unique<CpuScaledPresenter>(std::move(renderer), area, openGl);
  }
  return std::make_unique<PrescaledPresenter>(std::move(renderer), area, openGl, limits);
}

}  // namespace vostek
