// The SDL backend under the game's busy-waiting: a Machine on an SdlHost polled
// in a tight loop for a number of seconds (the benchmark's argument), reporting
// the process's CPU time (all threads) against the wall time, and how late the
// game saw each tick. An idle game should cost under 3% of one core. Needs a
// display: run under xvfb-run.
//   xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bench/idle_bench --benchmark_filter='/1$'

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

#include "backends/sdl/sdl_host.h"
#include "platform/display.h"
#include "platform/machine.h"

namespace vostek {
namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The SDL host with a note, for every idle that ran to its deadline, of how
// late it returned: a frame's start after its tick is that and the little the
// game does after waking.
class WakeTimingHost : public Host {
 public:
  WakeTimingHost() { lateness_.reserve(1 << 20); }
  std::int64_t NowMicros() override { return host_.NowMicros(); }
  LocalTime LocalNow() override { return host_.LocalNow(); }
  bool NextEvent(HostEvent& event) override { return host_.NextEvent(event); }
  void IdleUntil(std::int64_t micros) override {
    host_.IdleUntil(micros);
    const std::int64_t late = host_.NowMicros() - micros;
    if (late >= 0 && lateness_.size() < lateness_.capacity()) lateness_.push_back(late);
  }
  void Present(const FrameView& frame) override { host_.Present(frame); }
  void WriteConsole(std::string_view text) override { host_.WriteConsole(text); }
  bool ConsoleInteractive() override { return host_.ConsoleInteractive(); }
  bool TakeConsoleKey() override { return host_.TakeConsoleKey(); }
  void HoldLastScreen() override {}

  // The fraction q (0 to 1) of the wakes were at most this late, in ms.
  double LateMs(double q) {
    if (lateness_.empty()) return 0;
    const auto k = static_cast<std::size_t>(q * static_cast<double>(lateness_.size() - 1));
    std::nth_element(lateness_.begin(), lateness_.begin() + static_cast<std::ptrdiff_t>(k), lateness_.end());
    return static_cast<double>(lateness_[k]) / 1000.0;
  }

 private:
  SdlHost host_;
  std::vector<std::int64_t> lateness_;
};

void FillScreen(Display& display) {
  auto pixels = display.Pixels256();
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = static_cast<std::uint8_t>(32 + (i / 320 + i % 320) % 216);
  }
  display.MarkChanged();
}

// Runs `pass` until `seconds` of wall time have gone, and reports the cost.
template <typename Pass>
void Measure(benchmark::State& state, Host& host, Machine& machine, Pass pass) {
  const std::int64_t seconds = state.range(0);
  for (auto _ : state) {
    const double cpu0 = CpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    const std::int64_t end = host.NowMicros() + seconds * 1000000;
    std::int64_t passes = 0;
    try {
      while (host.NowMicros() < end) {
        pass();
        ++passes;
      }
    } catch (const ProgramEnd&) {
      state.SkipWithError("the window was closed");
      return;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double cpu = CpuSeconds() - cpu0;
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    state.counters["passes_per_s"] = static_cast<double>(passes) / wall;
  }
  const TickTiming& timing = machine.Timing();
  state.counters["ticks"] = static_cast<double>(timing.ticks);
  state.counters["tick_max_late_ms"] = static_cast<double>(timing.maxLateMicros) / 1000.0;
  state.counters["ticks_late_over_2ms"] = static_cast<double>(timing.lateOver2ms);
}

// The title's and the results' waits: PollKey and ReadTickCount in a loop, the
// screen unchanged.
void BM_IdlePolling(benchmark::State& state) {
  SdlHost host;
  Display display;
  display.SetScreenMode(DisplayMode::GraphicsMode256);
  FillScreen(display);
  Machine machine(host, display);
  machine.Present();
  Measure(state, host, machine, [&] {
    benchmark::DoNotOptimize(machine.PollKey());
    benchmark::DoNotOptimize(machine.ReadTickCount());
  });
}
BENCHMARK(BM_IdlePolling)->Arg(1)->Arg(10)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// A round's frame loop: draw, then poll keys until the tick count moves on, so
// the screen changes and is presented on every tick. Also how late the idles
// woke: median and 99th percentile.
void BM_FrameLoop(benchmark::State& state) {
  WakeTimingHost host;
  Display display;
  display.SetScreenMode(DisplayMode::GraphicsMode256);
  FillScreen(display);
  Machine machine(host, display);
  int frame = 0;
  Measure(state, host, machine, [&] {
    const std::uint16_t start = machine.ReadTickCount();
    auto pixels = display.Pixels256();
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 40; ++x) {
        pixels[static_cast<std::size_t>((80 + y) * 320 + (frame * 3) % 280 + x)] ^= 0x55;
      }
    }
    display.MarkChanged((frame * 3) % 280, 80, 40, 40);
    ++frame;
    while (machine.TicksSince(start) == 0) {
      benchmark::DoNotOptimize(machine.PollKey());
    }
  });
  state.counters["frames"] = frame;
  state.counters["wake_late_p50_ms"] = host.LateMs(0.5);
  state.counters["wake_late_p99_ms"] = host.LateMs(0.99);
}
BENCHMARK(BM_FrameLoop)->Arg(1)->Arg(10)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// One presentation of a 320x200 frame: the parts the display recorded as
// changed are rendered, rescaled and shown. Argument 0: a 40x40 block moved, as in a
// round's frame; 1: a palette entry changed, which recolours every row; 2:
// nothing changed.
void BM_SdlPresent(benchmark::State& state) {
  SdlHost host;
  Display display;
  display.SetScreenMode(DisplayMode::GraphicsMode256);
  FillScreen(display);
  host.Present(display.View());
  auto pixels = display.Pixels256();
  int frame = 0;
  for (auto _ : state) {
    if (state.range(0) == 0) {
      for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
          pixels[static_cast<std::size_t>((80 + y) * 320 + (frame * 3) % 280 + x)] ^= 0x55;
        }
      }
      display.MarkChanged((frame * 3) % 280, 80, 40, 40);
    } else if (state.range(0) == 1) {
      display.SetPaletteEntry(100, (frame % 64) | ((63 - frame % 64) << 8));
    }
    host.Present(display.View());
    ++frame;
  }
}
BENCHMARK(BM_SdlPresent)->ArgName("change")->Arg(0)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vostek

BENCHMARK_MAIN();
