// The floor the game's window is measured against: the least an SDL program
// does to keep a picture on the screen at a given rate. It opens a window of
// the game's size, and at each present changes one pixel of the window surface
// and sends that pixel on (SDL_UpdateWindowSurfaceRects), sleeping in between
// (SDL_Delay); events are taken and dropped, and a close ends it.
// It prints how many pictures it presented.
//   minimal_present PRESENTS_PER_SECOND SECONDS [WIDTHxHEIGHT]
//   (bench/wake_ups.sh runs it beside the game under Xvfb)

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Arguments {
  double rate = 0;
  double seconds = 0;
  int width = 1280, height = 960;
};

bool Read(int argc, char** argv, Arguments& a) {
  if (argc < 3) return false;
  a.rate = std::strtod(argv[1], nullptr);
  a.seconds = std::strtod(argv[2], nullptr);
  if (argc > 3 && std::sscanf(argv[3], "%dx%d", &a.width, &a.height) != 2) return false;
  return a.rate > 0 && a.rate <= 1000 && a.seconds > 0 && a.width > 0 && a.height > 0;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments a;
  if (!Read(argc, argv, a)) {
    std::fprintf(stderr, "usage: minimal_present PRESENTS_PER_SECOND SECONDS [WIDTHxHEIGHT]\n");
    return 2;
  }
  // The window system's own surface (on X11 shared memory and a sync), as the
  // game's surface path uses, not one SDL emulates with OpenGL.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "minimal_present: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("Minimal", 0, 0, a.width, a.height, 0);
  SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
  if (surface == nullptr) {
    std::fprintf(stderr, "minimal_present: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  const std::uint64_t hz = SDL_GetPerformanceFrequency();
  const std::uint64_t start = SDL_GetPerformanceCounter();
  const auto period = static_cast<std::uint64_t>(static_cast<double>(hz) / a.rate);
  const auto end = start + static_cast<std::uint64_t>(a.seconds * static_cast<double>(hz));
  std::uint64_t next = start, presents = 0;
  bool open = true;
  while (open && next < end) {
    const std::uint64_t now = SDL_GetPerformanceCounter();
    if (now < next) SDL_Delay(static_cast<Uint32>((next - now) * 1000 / hz));
    SDL_Event e;
    while (SDL_PollEvent(&e) == 1) {
      if (e.type == SDL_QUIT) open = false;
    }
    surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) break;
    auto* pixel = static_cast<std::uint32_t*>(surface->pixels);
    *pixel = static_cast<std::uint32_t>(presents * 0x010203u) & 0xFFFFFFu;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_UpdateWindowSurfaceRects(window, &one, 1);
    ++presents;
    next += period;
  }
  std::printf("presents %llu\n", static_cast<unsigned long long>(presents));
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
