// Every presenter's pictures, pinned: each path (the window surface, the
// prescaled texture with and without target textures, the CPU-scaled texture)
// is given the same run of frames, window sizes and resets on SDL's dummy video
// driver, with SDL's software renderer for the texture paths, and the window's
// pixels after each step must hash as they always did. A change to how frames
// are kept or sent on that alters one pixel fails here; a change meant to alter
// the pictures prints the new table with VOSTEK_PRINT_PRESENTER_HASHES=1. And a
// frame that changes nothing draws nothing, on every path.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "backends/pixels/render.h"
#include "backends/sdl/cpu_scaled_presenter.h"
#include "backends/sdl/prescaled_presenter.h"
#include "backends/sdl/presenter.h"
#include "backends/sdl/sdl_handles.h"
#include "backends/sdl/surface_presenter.h"
#include "backends/sdl/window_area.h"
#include "platform/display.h"
#include "platform/host/fnv1a.h"

namespace vostek {
namespace {

enum class Path { Surface, Prescaled, Stretched, CpuScaled };

struct PathCase {
  const char* name;
  Path path;
  // The window's picture hash after each step of Steps(), in order.
  std::array<std::uint64_t, 20> hashes;
};

// FNV-1a over the size and the 0xRRGGBB of every pixel of the window surface.
std::uint64_t SurfaceHash(SDL_Window* window) {
  SDL_Surface* s = SDL_GetWindowSurface(window);
  if (s == nullptr || s->format->format != SDL_PIXELFORMAT_XRGB8888) return 0;
  std::uint64_t hash = kFnvOffset;
  const std::array<std::uint8_t, 8> size{static_cast<std::uint8_t>(s->w), static_cast<std::uint8_t>(s->w >> 8),
                                         static_cast<std::uint8_t>(s->h), static_cast<std::uint8_t>(s->h >> 8)};
  hash = Fnv1a(size, hash);
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) +
                                                             static_cast<std::ptrdiff_t>(y) * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      const std::uint32_t p = row[x] & 0xFFFFFFu;
      const std::array<std::uint8_t, 3> bytes{static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 8),
                                              static_cast<std::uint8_t>(p >> 16)};
      hash = Fnv1a(bytes, hash);
    }
  }
  return hash;
}

class PresenterPictures : public ::testing::TestWithParam<PathCase> {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no dummy video: " << SDL_GetError();
    window_.reset(SDL_CreateWindow("Vostek", 0, 0, 640, 480, SDL_WINDOW_RESIZABLE));
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    const Path path = GetParam().path;
    if (path == Path::Surface) {
      presenter_ = std::make_unique<SurfacePresenter>(window_.get(), WindowArea(window_.get()));
      return;
    }
    RendererPtr renderer(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE));
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    const WindowArea area(window_.get());
    if (path == Path::CpuScaled) {
      presenter_ = std::make_unique<CpuScaledPresenter>(std::move(renderer), area, false);
    } else {
      TextureLimits limits;
      limits.targetTextures = path == Path::Prescaled;
      presenter_ = std::make_unique<PrescaledPresenter>(std::move(renderer), area, false, limits);
    }
  }
  void TearDown() override {
    presenter_.reset();
    window_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void Resize(int w, int h) {
    SDL_SetWindowSize(window_.get(), w, h);
    SDL_PumpEvents();  // the renderer takes in its new size
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    presenter_->Redraw();
  }
  void Show() { presenter_->Present(display_.View()); }
  void FlipBlock(int x0, int y0) {
    auto pixels = display_.Pixels256();
    for (int y = y0; y < y0 + 20; ++y) {
      for (int x = x0; x < x0 + 20; ++x) pixels[static_cast<std::size_t>(y * 320 + x)] ^= 0x5A;
    }
    display_.MarkChanged(x0, y0, 20, 20);
  }
  void EnterGraphics() {
    display_.SetScreenMode(DisplayMode::GraphicsMode256);
    auto pixels = display_.Pixels256();
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 % 251);
    for (int i = 0; i < 256; ++i) display_.SetPaletteEntry(i, (i % 64) | (i / 4) << 8 | (63 - i % 64) << 16);
  }

  // The run every path is given: one step per hash.
  std::vector<std::function<void()>> Steps() {
    return {
        [this] { presenter_->Redraw(); },  // black before the first frame
        [this] { EnterGraphics(), Show(); },
        [this] { FlipBlock(150, 90), FlipBlock(0, 0), FlipBlock(300, 180), Show(); },
        [this] { Show(); },  // nothing changed
        [this] { display_.SetPaletteEntry(display_.Pixel(5, 100), 0x003F3F), Show(); },
        [this] { display_.LocateCursor(3, 5), display_.PrintText("Point 10", false), Show(); },
        [this] {
          display_.SetScreenMode(DisplayMode::TextMode);
          display_.SetTextColours(15, 4);
          display_.PrintText("Vil du spille igen ?", true);
          Show();
        },
        [this] { Resize(1000, 600), Show(); },
        [this] { EnterGraphics(), FlipBlock(40, 40), Show(); },
        [this] { Resize(700, 900), FlipBlock(150, 90), Show(); },
        [this] {
          std::vector<std::uint32_t> picture(640 * 400);
          for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint32_t>(i * 2654435761u);
          presenter_->PresentPixels(picture, RenderSize{640, 400});
        },
        [this] { FlipBlock(100, 100), Show(); },  // after ready pixels: drawn whole
        [this] { presenter_->ShowAgain(); },
        [this] { presenter_->TargetsReset(); },
        [this] { presenter_->DeviceReset(); },
        [this] { Resize(320, 240), display_.SetScreenMode(DisplayMode::GraphicsMode16), Show(); },
        // Ready pixels of the frame's own size, as the host's picture over the
        // text screen is, and the frames either side of them.
        [this] {
          Resize(800, 600);
          display_.SetScreenMode(DisplayMode::TextMode);
          display_.PrintText("Vil du spille igen ?", true);
          Show();
        },
        [this] {
          std::vector<std::uint32_t> picture(640 * 400);
          RenderFrame(display_.View(), picture);
          for (std::size_t i = 0; i < 640 * 40; ++i) picture[i + 640 * 100] = 0x204060u;
          presenter_->PresentPixels(picture, RenderSize{640, 400});
        },
        [this] {
          std::vector<std::uint32_t> picture(640 * 400);
          RenderFrame(display_.View(), picture);
          for (std::size_t i = 0; i < 640 * 40; ++i) picture[i + 640 * 300] = 0x604020u;
          presenter_->PresentPixels(picture, RenderSize{640, 400});
        },
        [this] { display_.LocateCursor(20, 1), display_.PrintText("Nej", false), Show(); },
    };
  }

  WindowPtr window_;
  std::unique_ptr<Presenter> presenter_;
  Display display_;
};

TEST_P(PresenterPictures, EveryStepShowsThePictureItAlwaysShowed) {
  const PathCase& c = GetParam();
  const auto steps = Steps();
  ASSERT_EQ(steps.size(), c.hashes.size());
  const bool print = std::getenv("VOSTEK_PRINT_PRESENTER_HASHES") != nullptr;
  std::string table;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    steps[i]();
    const std::uint64_t got = SurfaceHash(window_.get());
    char text[32];
    std::snprintf(text, sizeof text, "0x%016llXULL,", static_cast<unsigned long long>(got));
    table += text;
    if (!print) {
      EXPECT_EQ(got, c.hashes[i]) << c.name << ", step " << i;
    }
  }
  if (print) std::printf("%s: {%s}\n", c.name, table.c_str());
}

// A frame the game drew again the same sends nothing: the window's memory,
// painted grey behind the presenter's back, stays grey.
TEST_P(PresenterPictures, AFrameThatChangesNothingDrawsNothing) {
  EnterGraphics();
  Show();
  SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
  ASSERT_NE(surface, nullptr);
  SDL_FillRect(surface, nullptr, 0x808080u);
  const std::uint64_t grey = SurfaceHash(window_.get());
  display_.MarkChanged(10, 10, 100, 50);  // drawn again, the same pixels
  Show();
  EXPECT_EQ(SurfaceHash(window_.get()), grey);
  FlipBlock(150, 90);
  Show();
  EXPECT_NE(SurfaceHash(window_.get()), grey) << "a real change is drawn";
}

constexpr PathCase kPaths[] = {
    {"surface",
     Path::Surface,
     {0x2B9C5DDE4CB8AC0CULL, 0xEA67BEB7768FE914ULL, 0x6779004764FB1C74ULL, 0x6779004764FB1C74ULL,
      0x211C24B4AD624F06ULL, 0x29D56984D22A31FAULL, 0xECCFBD8E932E20A4ULL, 0x52A69299DA1B3C5DULL,
      0x5470D4B0C957C69FULL, 0xC0B87D0B3666B568ULL, 0x835AFD5BD1226C49ULL, 0x9D9501FC57EC3AF6ULL,
      0x9D9501FC57EC3AF6ULL, 0x9D9501FC57EC3AF6ULL, 0x9D9501FC57EC3AF6ULL, 0xF68B0EECF6F4F2BAULL,
      0xEE4EF385AEF5A1A6ULL, 0x22F141382F54A1A6ULL, 0x887ABBEEDA6DA1A6ULL, 0x96EB29E452244E99ULL}},
    {"prescaled",
     Path::Prescaled,
     {0x2B9C5DDE4CB8AC0CULL, 0xEA67BEB7768FE914ULL, 0x6779004764FB1C74ULL, 0x6779004764FB1C74ULL,
      0x211C24B4AD624F06ULL, 0x29D56984D22A31FAULL, 0x9DFE6BFB7290D422ULL, 0x6F19BF22829EB532ULL,
      0x381731C7742E9EFAULL, 0x4516707524A61F88ULL, 0xCAAA4AEF9BCCF1FFULL, 0x857E29DC5EA71961ULL,
      0x857E29DC5EA71961ULL, 0x857E29DC5EA71961ULL, 0x857E29DC5EA71961ULL, 0xF68B0EECF6F4F2BAULL,
      0x7503BA82092968D8ULL, 0x245E6EE497A9E8D8ULL, 0xDEC0B296006CE8D8ULL, 0x8AFEC1E7160593B8ULL}},
    {"stretched",
     Path::Stretched,
     {0x2B9C5DDE4CB8AC0CULL, 0xFB2F70EF40411638ULL, 0x68D490258E5A4874ULL, 0x68D490258E5A4874ULL,
      0x8867E79C1056B696ULL, 0xBFB06B79EE18CC24ULL, 0x30864F5BBB8FF612ULL, 0xEB3CE21BD45DD9C2ULL,
      0xE7FD4FDEC9F9CB71ULL, 0xD16FC0DAAC2DA8E8ULL, 0xC63DD81A013C845AULL, 0xE0D2FDC445EF4FC3ULL,
      0xE0D2FDC445EF4FC3ULL, 0xE0D2FDC445EF4FC3ULL, 0xE0D2FDC445EF4FC3ULL, 0xF68B0EECF6F4F2BAULL,
      0x6AA3B5375698B234ULL, 0x3BFD9971CA383234ULL, 0x12C371EFC0823234ULL, 0x7BB933A19BCD00CAULL}},
    {"cpu_scaled",
     Path::CpuScaled,
     {0x2B9C5DDE4CB8AC0CULL, 0xEA67BEB7768FE914ULL, 0x6779004764FB1C74ULL, 0x6779004764FB1C74ULL,
      0x211C24B4AD624F06ULL, 0x29D56984D22A31FAULL, 0xECCFBD8E932E20A4ULL, 0x52A69299DA1B3C5DULL,
      0x5470D4B0C957C69FULL, 0xC0B87D0B3666B568ULL, 0x835AFD5BD1226C49ULL, 0x9D9501FC57EC3AF6ULL,
      0x9D9501FC57EC3AF6ULL, 0x9D9501FC57EC3AF6ULL, 0x9D9501FC57EC3AF6ULL, 0xF68B0EECF6F4F2BAULL,
      0xEE4EF385AEF5A1A6ULL, 0x22F141382F54A1A6ULL, 0x887ABBEEDA6DA1A6ULL, 0x96EB29E452244E99ULL}},
};

INSTANTIATE_TEST_SUITE_P(Paths, PresenterPictures, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<PathCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace vostek
