// Presentation with a graphics driver: the frame is converted into a streaming
// texture at its native size, enlarged by whole numbers with nearest filtering
// into a target texture at least as large as the picture on screen, and that is
// brought down to the 4:3 picture with linear filtering. Every source pixel so
// becomes an even, sharp block, without the uneven columns of a plain nearest
// stretch. Where only the CPU draws (no graphics driver, Xvfb), SharpScaler
// computes the same picture straight into the window's surface, and each frame
// redraws and sends on only the parts that the display recorded as changed.

#include "backends/sdl/sdl_presenter.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "backends/pixels/changed_bands.h"

// Last: Xlib's macros (None, Bool) would clash with names above.
#include <SDL_syswm.h>

namespace vostek {

namespace {

// The largest 4:3 rectangle centred in an area of w x h.
SDL_Rect PictureRect(int w, int h) {
  int pw = w, ph = h;
  if (static_cast<std::int64_t>(w) * 3 > static_cast<std::int64_t>(h) * 4) {
    pw = h * 4 / 3;
  } else {
    ph = w * 3 / 4;
  }
  return {(w - pw) / 2, (h - ph) / 2, pw, ph};
}

int CeilDiv(int a, int b) { return (a + b - 1) / b; }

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
  for (std::string_view cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
    if (renderer.find(cpu) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

// True where a graphics device may draw: a DRM device node on Linux. Without
// one, OpenGL could only be Mesa's CPU renderer.
bool HasGraphicsDevice() {
#if defined(__linux__)
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("renderD") || name.starts_with("card")) {
      return true;
    }
  }
  return false;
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

SdlPresenter::SdlPresenter(SDL_Window* window, PresentationChoice choice) : window_(window) {
  CreateRenderer(choice);
  // Only now: creating a renderer of another kind than the window was made for
  // makes SDL replace the window system's window with a new one.
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (SDL_GetWindowWMInfo(window_, &wm) == SDL_TRUE && wm.subsystem == SDL_SYSWM_X11) {
    x11Display_ = wm.info.x11.display;
    x11Window_ = wm.info.x11.window;
  }
#endif
}

void SdlPresenter::CreateRenderer(PresentationChoice choice) {
  if (choice.onSurface) {
    UseSurface();
    return;
  }
  renderer_.reset(SDL_CreateRenderer(window_, -1, SDL_RENDERER_TARGETTEXTURE));
  if (!renderer_) {
    renderer_.reset(SDL_CreateRenderer(window_, -1, 0));
  }
  if (!renderer_) {
    ThrowSdlError("The window's renderer could not be created");
  }
  SDL_RendererInfo info{};
  const bool haveInfo = SDL_GetRendererInfo(renderer_.get(), &info) == 0;
  const bool cpuOpenGl = haveInfo && IsSoftwareOpenGl(info) && SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr;
  // SDL's software renderer draws into the window surface anyway.
  if (cpuOpenGl || (haveInfo && (info.flags & SDL_RENDERER_SOFTWARE) != 0)) {
    renderer_.reset();  // the window surface and a renderer exclude each other
    UseSurface();
  } else if (haveInfo) {
    openGl_ = std::string_view(info.name).starts_with("opengl");
    targetTextures_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    if (info.max_texture_width > 0) maxTextureWidth_ = info.max_texture_width;
    if (info.max_texture_height > 0) maxTextureHeight_ = info.max_texture_height;
    cpuScaling_ = !targetTextures_;
  }
}

void SdlPresenter::UseSurface() {
  // The window surface must be the window system's own, not one that SDL
  // emulates with a renderer (OpenGL, on X11).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  windowSurface_ = true;
}

void SdlPresenter::Redraw() {
  redrawWhole_ = true;
  remeasure_ = true;
  Draw();
}

SDL_Point SdlPresenter::MeasureArea(int w, int h) const {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (x11Display_ != nullptr) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(static_cast<::Display*>(x11Display_), x11Window_, &attributes) != 0) {
      return {std::clamp(attributes.width, 0, w), std::clamp(attributes.height, 0, h)};
    }
  }
#endif
  return {w, h};
}

void SdlPresenter::TargetsReset() { Draw(); }

void SdlPresenter::DeviceReset() {
  frameTexture_.reset();
  scaledTexture_.reset();
  pictureTexture_.reset();
  if (haveFrame_) {
    Upload({}, true);
  }
  Draw();
}

// Sends the last rendered pixels to the frame texture: `parts` of them, or all.
void SdlPresenter::Upload(std::span<const PixelRect> parts, bool all) {
  if (cpuScaling_ || windowSurface_) {
    return;  // Draw scales the pixels themselves
  }
  if (!frameTexture_) {
    frameTexture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                          frameSize_.width, frameSize_.height));
    if (!frameTexture_) {
      return;
    }
    SDL_SetTextureScaleMode(frameTexture_.get(), SDL_ScaleModeNearest);
    all = true;
  }
  const int pitch = frameSize_.width * 4;
  if (all) {
    SDL_UpdateTexture(frameTexture_.get(), nullptr, pixels_.data(), pitch);
    return;
  }
  for (const PixelRect& part : parts) {
    const SDL_Rect rect{part.x, part.y, part.w, part.h};
    const std::size_t first = static_cast<std::size_t>(part.y) * static_cast<std::size_t>(frameSize_.width) +
                              static_cast<std::size_t>(part.x);
    SDL_UpdateTexture(frameTexture_.get(), &rect, pixels_.data() + first, pitch);
  }
}

// The window lost its picture: shown again as it is, where it is still whole.
void SdlPresenter::ShowAgain() {
  if (windowSurface_ && !redrawWhole_ && SDL_GetWindowSurface(window_) == surface_ && surface_ != nullptr &&
      surface_->w == surfaceSize_.x && surface_->h == surfaceSize_.y) {
    SDL_UpdateWindowSurface(window_);
    return;
  }
  redrawWhole_ = true;
  Draw();
}

// Shows the last frame letterboxed at 4:3.
void SdlPresenter::Draw() {
  if (windowSurface_) {
    DrawOnSurface();
    return;
  }
  SDL_Renderer* r = renderer_.get();
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(r, &outW, &outH);
  SDL_SetRenderTarget(r, nullptr);
  if (remeasure_) {
    area_ = openGl_ ? MeasureArea(outW, outH) : SDL_Point{outW, outH};
    remeasure_ = false;
  }
  const int areaW = std::min(outW, area_.x), areaH = std::min(outH, area_.y);
  // OpenGL counts rows from the bottom of the drawable: a smaller real window
  // shows the renderer's bottom rows, so the picture is laid out there.
  const SDL_Rect viewport{0, outH - areaH, areaW, areaH};
  SDL_RenderSetViewport(r, areaW < outW || areaH < outH ? &viewport : nullptr);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  if (haveFrame_ && cpuScaling_ && areaW > 0 && areaH > 0) {
    const SDL_Rect picture = PictureRect(areaW, areaH);
    if (SDL_Texture* texture = ScaledOnCpu(picture)) {
      SDL_RenderCopy(r, texture, nullptr, &picture);
    }
  } else if (haveFrame_ && frameTexture_ && areaW > 0 && areaH > 0) {
    const SDL_Rect picture = PictureRect(areaW, areaH);
    SDL_Texture* source = Prescaled(picture);
    SDL_RenderCopy(r, source != nullptr ? source : frameTexture_.get(), nullptr, &picture);
  }
  SDL_RenderPresent(r);
}

// Brings the window surface up to the last frame: whole after a change of
// size, else only the parts the frame being presented changed.
void SdlPresenter::DrawOnSurface() {
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (s == nullptr || s->w <= 0 || s->h <= 0) {
    redrawWhole_ = true;
    return;
  }
  if (s != surface_ || s->w != surfaceSize_.x || s->h != surfaceSize_.y) {
    surface_ = s;
    surfaceSize_ = {s->w, s->h};
    redrawWhole_ = true;
  }
  const bool whole = redrawWhole_ || !haveFrame_;
  if (whole) {
    area_ = MeasureArea(s->w, s->h);
  }
  const SDL_Rect picture = PictureRect(area_.x, area_.y);
  if (whole) {
    FillBars(*s, picture);
  }
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) {
    redrawWhole_ = true;
    return;
  }
  const bool direct = s->format->format == SDL_PIXELFORMAT_XRGB8888;
  std::uint32_t* target = nullptr;
  int targetPitch = 0;  // in pixels
  if (direct) {
    target =
        static_cast<std::uint32_t*>(s->pixels) + static_cast<std::ptrdiff_t>(picture.y) * (s->pitch / 4) + picture.x;
    targetPitch = s->pitch / 4;
  } else {
    const std::size_t size = static_cast<std::size_t>(picture.w) * static_cast<std::size_t>(picture.h);
    if (converted_.size() != size) {
      converted_.assign(size, 0);
    }
    target = converted_.data();
    targetPitch = picture.w;
  }
  std::size_t count = 0;
  if (whole && haveFrame_ && picture.w > 0 && picture.h > 0) {
    scaler_.Scale(pixels_.data(), frameSize_.width, frameSize_.height, target, picture.w, picture.h, targetPitch);
    if (!direct) {
      Convert(*s, picture, PixelRect{0, 0, picture.w, picture.h});
    }
  } else if (!whole && picture.w > 0 && picture.h > 0) {
    for (const PixelRect& part : parts_) {
      const PixelRect r = scaler_.Rescale(pixels_.data(), frameSize_.width, frameSize_.height, target, picture.w,
                                          picture.h, targetPitch, part);
      if (!r.Empty()) {
        if (!direct) {
          Convert(*s, picture, r);
        }
        updates_[count++] = SDL_Rect{picture.x + r.x, picture.y + r.y, r.w, r.h};
      }
    }
  }
  parts_ = {};
  if (SDL_MUSTLOCK(s)) {
    SDL_UnlockSurface(s);
  }
  if (whole) {
    SDL_UpdateWindowSurface(window_);
    redrawWhole_ = !haveFrame_;
  } else if (count > 0) {
    SDL_UpdateWindowSurfaceRects(window_, updates_.data(), static_cast<int>(count));
  }
}

// Black around the picture, or everywhere before the first frame.
void SdlPresenter::FillBars(SDL_Surface& s, const SDL_Rect& picture) const {
  const Uint32 black = SDL_MapRGB(s.format, 0, 0, 0);
  if (!haveFrame_) {
    SDL_FillRect(&s, nullptr, black);
    return;
  }
  const int right = picture.x + picture.w, bottom = picture.y + picture.h;
  const std::array<SDL_Rect, 4> bars{{{0, 0, area_.x, picture.y},
                                      {0, bottom, area_.x, area_.y - bottom},
                                      {0, picture.y, picture.x, picture.h},
                                      {right, picture.y, area_.x - right, picture.h}}};
  for (const SDL_Rect& bar : bars) {
    if (bar.w > 0 && bar.h > 0) {
      SDL_FillRect(&s, &bar, black);
    }
  }
}

// Copies part `r` of the picture from `converted` into the surface's own format.
void SdlPresenter::Convert(SDL_Surface& s, const SDL_Rect& picture, const PixelRect& r) {
  const std::uint32_t* from = converted_.data() + static_cast<std::size_t>(r.y) * static_cast<std::size_t>(picture.w) +
                              static_cast<std::size_t>(r.x);
  auto* to = static_cast<std::uint8_t*>(s.pixels) + static_cast<std::ptrdiff_t>(picture.y + r.y) * s.pitch +
             static_cast<std::ptrdiff_t>(picture.x + r.x) * s.format->BytesPerPixel;
  SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_XRGB8888, from, picture.w * 4, s.format->format, to, s.pitch);
}

// The frame at the picture's size, scaled by the CPU.
SDL_Texture* SdlPresenter::ScaledOnCpu(const SDL_Rect& picture) {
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
  scaler_.Scale(pixels_.data(), frameSize_.width, frameSize_.height, static_cast<std::uint32_t*>(memory), picture.w,
                picture.h, pitch / 4);
  SDL_UnlockTexture(pictureTexture_.get());
  return pictureTexture_.get();
}

// The frame enlarged by whole numbers to at least the picture's size, or null
// when the renderer cannot draw into textures.
SDL_Texture* SdlPresenter::Prescaled(const SDL_Rect& picture) {
  if (!targetTextures_) {
    return nullptr;
  }
  const int kx = std::clamp(CeilDiv(picture.w, frameSize_.width), 1, std::max(1, maxTextureWidth_ / frameSize_.width));
  const int ky =
      std::clamp(CeilDiv(picture.h, frameSize_.height), 1, std::max(1, maxTextureHeight_ / frameSize_.height));
  const SDL_Point size{frameSize_.width * kx, frameSize_.height * ky};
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
  SDL_SetRenderTarget(r, nullptr);
  return scaledTexture_.get();
}

void SdlPresenter::Present(const FrameView& frame) {
  const RenderSize size = FrameSize(frame);
  if (size.width <= 0 || size.height <= 0 || static_cast<std::int64_t>(size.width) * size.height > kMaxRenderPixels) {
    return;
  }
  bool all = false;
  const std::span<const PixelRect> parts = tracker_.Since(frame, all);
  // A new size is drawn whole; a change of everything at the same size (a
  // palette entry, a new mode) is rendered whole but compared with the frame
  // before, since such a change often recolours only a little.
  const bool resized = !haveFrame_ || size.width != frameSize_.width || size.height != frameSize_.height;
  if (resized) {
    frameTexture_.reset();
    scaledTexture_.reset();
    frameSize_ = size;
  }
  haveFrame_ = true;
  const PixelRect everything{0, 0, size.width, size.height};
  if (resized) {
    RenderFrame(frame, pixels_);
    std::copy_n(pixels_.begin(), static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height),
                shown_.begin());
    redrawWhole_ = true;
    parts_ = {};
  } else if (all) {
    RenderFrame(frame, pixels_);
    parts_ = Differences(std::span(&everything, 1));
  } else {
    RenderParts(frame, parts, pixels_);
    parts_ = Differences(parts);
  }
  Upload(parts_, resized);
  Draw();
}

// Games draw the same thing again in the same place often (the scenery, the
// score), so the parts the display names are narrowed down to the bands whose
// pixels really differ from the frame before; shown_ then takes them in.
std::span<const PixelRect> SdlPresenter::Differences(std::span<const PixelRect> parts) {
  std::size_t count = 0;
  const int stride = frameSize_.width;
  for (const PixelRect& part : parts) {
    const std::size_t room = parts.size() == 1 ? bands_.size() : std::min(kBandsPerPart, bands_.size() - count);
    const std::size_t n =
        ChangedBands(shown_.data(), pixels_.data(), stride, part, std::span(bands_.data() + count, room));
    for (std::size_t i = count; i < count + n; ++i) {
      const PixelRect& band = bands_[i];
      for (int y = band.y; y < band.y + band.h; ++y) {
        const std::size_t first =
            static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) + static_cast<std::size_t>(band.x);
        std::copy_n(pixels_.begin() + static_cast<std::ptrdiff_t>(first), band.w,
                    shown_.begin() + static_cast<std::ptrdiff_t>(first));
      }
    }
    count += n;
  }
  return std::span<const PixelRect>(bands_.data(), count);
}

}  // namespace vostek
