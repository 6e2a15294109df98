// RenderFrame per mode, on frames made by the real Display. The 320x200 frame is
// the one every round presents up to 18 times a second; it should take well under
// 0.2 ms.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "backends/pixels/render.h"
#include "platform/display.h"

namespace vostek {
namespace {

// The low byte of i * 7 alone would repeat every 256 pixels; the xor with i >> 9 shifts the values
// every 512. Pixel 0 gets 0, pixel 512 gets 3584 ^ 1 = 3585, cut to 1.
void FillPattern(Display& display) {
  auto pixels = display.Pixels256();
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 9));
  }
  display.MarkChanged();
}

void RenderLoop(benchmark::State& state, const Display& display) {
  const FrameView frame = display.View();
  const RenderSize size = FrameSize(frame);
  // One buffer of the largest size is allocated before the loop, so that it fits each mode and no
  // allocation is timed.
  std::vector<std::uint32_t> out(kMaxRenderPixels);
  for (auto _ : state) {
    RenderFrame(frame, out);
    // Nothing reads the output, so these two calls keep the compiler from dropping the pixel
    // writes as dead.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = static_cast<double>(size.width * size.height);
  // One item is one frame, so items per second reads as frames per second.
  state.SetItemsProcessed(state.iterations());
}

void BM_RenderMode256(benchmark::State& state) {
  Display display;
  display.SetScreenMode(DisplayMode::GraphicsMode256);
  FillPattern(display);
  RenderLoop(state, display);
}
BENCHMARK(BM_RenderMode256)->Unit(benchmark::kMicrosecond);

void BM_RenderMode16(benchmark::State& state) {
  Display display;
  display.SetScreenMode(DisplayMode::GraphicsMode16);
  display.PrintText("Resultater", true);
  RenderLoop(state, display);
}
BENCHMARK(BM_RenderMode16)->Unit(benchmark::kMicrosecond);

void BM_RenderText80x25(benchmark::State& state) {
  Display display;
  display.SetScreenMode(DisplayMode::GraphicsMode16);
  display.SetScreenMode(DisplayMode::TextMode);
  // Started in column 1, 79 characters end in column 79, one short of the 80 across.
  const std::string line(79, 'W');
  for (int row = 1; row <= 24; ++row) {
    display.SetTextColours(row % 16, row % 8);
    display.LocateCursor(row, 1);
    display.PrintText(line, false);
  }
  RenderLoop(state, display);
}
BENCHMARK(BM_RenderText80x25)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vostek

BENCHMARK_MAIN();
